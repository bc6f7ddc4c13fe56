#!/usr/bin/env python3
"""Makes the archives the link check reads that our own code does not
write: two files (one in a folder) packed with -lh5- by Debian's jlha and
with LZMA2 by Debian's 7z, written out as a C header (archive_fixtures.h).
The contents follow archive_link.cpp's Pattern(size, step).
usage: make_archives.py OUT.h"""
import os
import subprocess
import sys
import tempfile


def pattern(size, step):
    return bytes((i * step) % 251 for i in range(size))


def main():
    out = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        os.mkdir(os.path.join(work, "SUB"))
        files = {"PICTURE.ECG": pattern(4096, 7), "SUB/PALETTE.EPL": pattern(1024, 1)}
        for name, data in files.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        subprocess.run(["jlha", "ao5", "fixture.lzh", *files], cwd=work, check=True,
                       stdout=subprocess.DEVNULL, timeout=120)
        subprocess.run(["7z", "a", "-bd", "-m0=lzma2", "fixture.7z", *files], cwd=work, check=True,
                       stdout=subprocess.DEVNULL, timeout=120)
        archives = {}
        for name in ("lzh", "7z"):
            with open(os.path.join(work, "fixture." + name), "rb") as f:
                archives[name] = f.read()
    # Every member packed with the method asked for, not stored.
    if archives["lzh"].count(b"-lh5-") != len(files):
        sys.exit("make_archives.py: jlha did not pack every file with -lh5-")
    with open(out, "w") as f:
        f.write("// Made by make_archives.py: PICTURE.ECG and SUB/PALETTE.EPL packed by\n")
        f.write("// jlha with -lh5- and by 7z with LZMA2.\n")
        for name, symbol in (("lzh", "lzh_fixture"), ("7z", "sevenzip_fixture")):
            data = archives[name]
            body = ",\n".join(", ".join(str(b) for b in data[i:i + 16]) for i in range(0, len(data), 16))
            f.write(f"static const unsigned char {symbol}[] = {{\n{body}\n}};\n")


main()

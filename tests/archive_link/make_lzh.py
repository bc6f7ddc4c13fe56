#!/usr/bin/env python3
"""Makes the LZH the link check reads: two files (one in a folder) packed
with -lh5- by Debian's jlha, written out as a C header (lzh_fixture.h).
The contents follow archive_link.cpp's Pattern(size, step).
usage: make_lzh.py OUT.h"""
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
        with open(os.path.join(work, "fixture.lzh"), "rb") as f:
            lzh = f.read()
    # Every member packed with the method asked for, not stored.
    if lzh.count(b"-lh5-") != len(files):
        sys.exit(f"make_lzh.py: jlha did not pack every file with -lh5-")
    body = ",\n".join(", ".join(str(b) for b in lzh[i:i + 16]) for i in range(0, len(lzh), 16))
    with open(out, "w") as f:
        f.write("// Made by make_lzh.py with jlha: -lh5-, PICTURE.ECG and SUB/PALETTE.EPL.\n")
        f.write(f"static const unsigned char lzh_fixture[] = {{\n{body}\n}};\n")


main()

#!/usr/bin/env python3
"""How much the converter reads, watched through the system's own calls
(strace): an archive's bytes are read once whatever the order of its
entries, a palette stored after its picture or a default.epl before them;
a folder of pictures sharing one palette is listed once a run, not once
for each picture's any-case palette search.

usage: converter_reads.py ECGCONV

Linux only (strace follows the converter's calls); exits 77, skipped, when
strace cannot trace here.
"""
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

from fixture_recipes import eel_palette, noise_picture, picture
from report import report

CONVERTER = os.path.abspath(sys.argv[1])
TIMEOUT = 120
SKIPPED = 77


def traced(args, cwd, calls):
    """Runs the converter under strace -y (each descriptor shown with its
    file); returns its exit status and the trace's lines."""
    log = pathlib.Path(cwd) / "trace.log"
    done = subprocess.run(["strace", "-f", "-y", "-e", f"trace={calls}", "-o", str(log), CONVERTER] + args,
                          cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=TIMEOUT)
    lines = log.read_text(errors="replace").splitlines()
    log.unlink()
    return done.returncode, done.stderr.decode(errors="replace"), lines


def bytes_read_of(lines, name):
    """The bytes read and pread from descriptors on the file `name`."""
    pattern = re.compile(r"\b(?:read|pread64)\(\d+<[^>]*/" + re.escape(name) + r">.*\)\s+=\s+(\d+)")
    return sum(int(m.group(1)) for m in map(pattern.search, lines) if m)


# --- archives: read once, whatever the order ------------------------------

def entries(order):
    """Pictures of 256 x 256 that do not compress alike (noise, and flat ones),
    each with its palette, and a default.epl for the one without."""
    pictures = {f"P{i:02}.ECG": noise_picture(256, 256, seed=40 + i) if i % 2 else picture(256, 256, seed=i)
                for i in range(12)}
    palettes = {f"P{i:02}.EPL": eel_palette(i) for i in range(11)}
    palettes["default.epl"] = eel_palette(30)
    if order == "palettes after":
        return [item for name in pictures for item in
                [(name, pictures[name])] + ([(name[:-3] + "EPL", palettes[name[:-3] + "EPL"])]
                                           if name[:-3] + "EPL" in palettes else [])] + \
            [("default.epl", palettes["default.epl"])]
    if order == "default first":
        return [("default.epl", palettes["default.epl"])] + list(pictures.items()) + \
            [(n, d) for n, d in palettes.items() if n != "default.epl"]
    return list(palettes.items()) + list(pictures.items())  # palettes before


def write_zip(path, items):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for name, data in items:
            out.writestr(name, data)


def write_tar_gz(path, items):
    with tarfile.open(path, "w:gz") as out:
        for name, data in items:
            info = tarfile.TarInfo(name)
            info.size = len(data)
            out.addfile(info, io.BytesIO(data))


def write_7z(path, items):
    """A solid 7z, by the 7z program, of the files in this order."""
    staging = path.parent / (path.name + ".files")
    for name, data in items:
        (staging / name).parent.mkdir(parents=True, exist_ok=True)
        (staging / name).write_bytes(data)
    listing = path.parent / (path.name + ".list")
    listing.write_text("".join(name + "\n" for name, _ in items))
    subprocess.run(["7z", "a", "-ms=on", "-bd", "-y", str(path.resolve()), "@" + str(listing.resolve())],
                   cwd=staging, check=True, stdout=subprocess.DEVNULL, timeout=TIMEOUT)
    shutil.rmtree(staging)
    listing.unlink()


WRITERS = {"A.ZIP": write_zip, "A.TGZ": write_tar_gz, "A.7Z": write_7z}
ORDERS = ["palettes after", "palettes before", "default first"]


def check_archive(name, order):
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        archive = root / name
        WRITERS[name](archive, entries(order))
        status, stderr, lines = traced(["-q", "-o", "out", name], root, "openat,read,pread64")
        written = sorted(p.name for p in (root / "out").glob("*.png"))
        if status != 0 or len(written) != 12:
            problems.append(f"{name} ({order}): exit {status}, {len(written)} of 12 written: {stderr!r}")
        size = archive.stat().st_size
        read = bytes_read_of(lines, name)
        # Its first header looked at twice, while the inputs are gathered
        # and as it is converted (a look for a ZIP's end in the last 64 KiB,
        # the library's first blocks; a 7z's header at its end), at most
        # 120 KiB each, and one pass: together less than the smallest
        # archive here (400 KiB), so one pass more shows.
        if read > size + 2 * 120 * 1024:
            problems.append(f"{name} ({order}): {read} bytes read of {size}")
    return problems


# --- folders: listed once ---------------------------------------------------

def check_folder():
    """200 pictures sharing DEFAULT.EPL, none with a companion: each
    picture's search matches in any case, which lists the folder."""
    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        (root / "many").mkdir()
        for i in range(200):
            (root / "many" / f"P{i:03}.ECG").write_bytes(picture(8, 8, seed=i % 7))
        (root / "many" / "DEFAULT.EPL").write_bytes(eel_palette(5))
        status, stderr, lines = traced(["-q", "-o", "out", "many"], root, "openat")
        opened = [line for line in lines if "O_DIRECTORY" in line and re.search(r'"[^"]*many/?"', line)]
        written = len(list((root / "out").glob("*.png")))
        problems = [] if status == 0 and written == 200 else [f"folder: exit {status}, {written} written: {stderr!r}"]
        # Once to gather its pictures, once for the palettes' names.
        if len(opened) > 2:
            problems.append(f"the folder was listed {len(opened)} times for 200 pictures")
        return problems


def main():
    probe = subprocess.run(["strace", "-o", os.devnull, "true"], capture_output=True, timeout=TIMEOUT)
    if shutil.which("strace") is None or probe.returncode != 0:
        print("strace cannot trace here: skipped")
        return SKIPPED
    problems = check_folder()
    cases = 1
    for name in WRITERS:
        if name == "A.7Z" and shutil.which("7z") is None:
            continue
        for order in ORDERS:
            problems += check_archive(name, order)
            cases += 1
    return report(problems, f"{cases} cases")


if __name__ == "__main__":
    sys.exit(main())

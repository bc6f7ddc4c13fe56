#!/usr/bin/env python3
"""The converter on archives against the same files extracted, in one run.

usage: archive_bench.py ECGCONV WORK_FOLDER

Makes PICTURES pictures of 128 x 128 (every other one noise, the rest
flat rows, so they do not all compress alike), each with its palette, and
a default.epl, then packs them as a deflated ZIP, a solid 7z, a tar.gz and
an LZH (jlha), each with the palettes stored after their pictures and
before them. Each archive is converted by `ecgconv -q -o OUT ARCHIVE`, and
the extracted folder by `ecgconv -q -o OUT FOLDER`, in turn, five times;
the table gives the medians and each archive's ratio to the folder, and
`ecgconv --info ARCHIVE` beside them: the archive read through once with
nothing written, what decompressing it costs. Then
how the cost grows: a folder of 2,500 and of 10,000 pictures sharing one
DEFAULT.EPL, and a ZIP of 10,000 small text files and one picture. Prints
a Markdown table; asserts nothing.
"""
import io
import os
import pathlib
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tarfile
import time
import zipfile

CONVERTER = os.path.abspath(sys.argv[1])
WORK = pathlib.Path(sys.argv[2]).resolve()
PICTURES = 600
SIDE = 128
RUNS = 5


def tail(width, height, kind):
    """The 32-byte tail after a picture's or palette's data."""
    return bytes(4) + struct.pack(">HH", width, height) + bytes(8) + b"EEL " + kind + bytes(8)


def picture(seed):
    rows = random.Random(seed)
    if seed % 2:
        pixels = rows.randbytes(SIDE * SIDE)
    else:
        pixels = b"".join(bytes([rows.randrange(256)]) * SIDE for _ in range(SIDE))
    return pixels + tail(SIDE, SIDE, b".ECG")


def palette(seed):
    return random.Random(1000 + seed).randbytes(512) + tail(16, 16, b".EPL")


def files(order):
    pictures = [(f"P{i:04}.ECG", picture(i)) for i in range(PICTURES)]
    palettes = [(f"P{i:04}.EPL", palette(i)) for i in range(PICTURES - 1)] + [("default.epl", palette(9999))]
    if order == "after":
        return pictures + palettes
    return palettes + pictures


def write_folder(path, items):
    path.mkdir(parents=True)
    for name, data in items:
        (path / name).write_bytes(data)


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


def listed(path, items, command):
    """An archive made by `command` (a list, the archive's path and the
    names appended), from a folder of the files, in their order."""
    source = path.parent / (path.name + ".files")
    write_folder(source, items)
    names = [name for name, _ in items]
    subprocess.run(command + [str(path)] + names, cwd=source, check=True, stdout=subprocess.DEVNULL)
    shutil.rmtree(source)


def write_7z(path, items):
    listed(path, items, ["7z", "a", "-ms=on", "-bd", "-y"])


def write_lzh(path, items):
    listed(path, items, ["jlha", "a"])


KINDS = [("ZIP deflated", "A.ZIP", write_zip), ("7z solid", "A.7Z", write_7z),
         ("tar.gz", "A.TGZ", write_tar_gz), ("LZH (jlha)", "A.LZH", write_lzh)]


def seconds(args):
    out = WORK / "out"
    shutil.rmtree(out, ignore_errors=True)
    start = time.perf_counter()
    command = [CONVERTER] + args if args[0] == "--info" else [CONVERTER, "-q", "-o", str(out)] + args
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    took = time.perf_counter() - start
    shutil.rmtree(out, ignore_errors=True)
    return took


def medians(inputs):
    """Each input's median time, the runs taken in turn."""
    times = {key: [] for key in inputs}
    for _ in range(RUNS):
        for key, args in inputs.items():
            times[key].append(seconds(args))
    return {key: statistics.median(values) for key, values in times.items()}


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    WORK.mkdir(parents=True)
    inputs = {}
    for order in ("after", "before"):
        write_folder(WORK / f"folder-{order}", files(order))
        inputs[("folder", order)] = [str(WORK / f"folder-{order}")]
        for label, name, write in KINDS:
            path = WORK / f"{order}-{name}"
            write(path, files(order))
            inputs[(label, order)] = [str(path)]
            # The archive read, its pictures' tails and palettes, nothing
            # written: what decompressing it costs the converter.
            inputs[(label + ", --info", order)] = ["--info", str(path)]
    times = medians(inputs)
    print(f"| {PICTURES} pictures of {SIDE} x {SIDE}, each with its palette | palettes | seconds | ratio to the folder |")
    print("|------------------------------------------|----------|---------|---------------------|")
    for order in ("after", "before"):
        folder = times[("folder", order)]
        print(f"| the files extracted, a folder            | {order:8} | {folder:7.3f} |               1.000 |")
        for label, _, _ in KINDS:
            took = times[(label, order)]
            print(f"| {label:40} | {order:8} | {took:7.3f} | {took / folder:19.3f} |")
        for label, _, _ in KINDS:
            took = times[(label + ", --info", order)]
            print(f"| {label + ', read alone (--info)':40} | {order:8} | {took:7.3f} | {took / folder:19.3f} |")

    # How the cost grows: with the pictures, not with their square.
    growth = {}
    for count in (2500, 10000):
        folder = WORK / f"shared-{count}"
        folder.mkdir()
        small = picture(2)[: 16 * 16] + tail(16, 16, b".ECG")
        for i in range(count):
            (folder / f"P{i:05}.ECG").write_bytes(small)
        (folder / "DEFAULT.EPL").write_bytes(palette(1))
        growth[f"folder of {count} pictures sharing DEFAULT.EPL"] = [str(folder)]
    texts = WORK / "TEXTS.ZIP"
    with zipfile.ZipFile(texts, "w", zipfile.ZIP_DEFLATED) as out:
        for i in range(10000):
            out.writestr(f"T{i:05}.TXT", f"note {i}\n")
        out.writestr("ONE.ECG", picture(2))
    growth["ZIP of 10000 text files and one picture"] = [str(texts)]
    grown = medians(growth)
    print()
    print("| how the cost grows                           | seconds |")
    print("|----------------------------------------------|---------|")
    for key, took in grown.items():
        print(f"| {key:44} | {took:7.3f} |")
    print()
    print(f"Medians of {RUNS} runs each, taken in turn; ecgconv -q -o OUT INPUT.")


if __name__ == "__main__":
    main()

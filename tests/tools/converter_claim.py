#!/usr/bin/env python3
"""A kept output costs no decode: the converter claims each output from the
picture's tail and palette alone, and reads the pixels only for an output
it is to write.

usage: converter_claim.py ECGCONV DISK_TOOL

The observable is the memory the converter's process ever held (its peak
resident size, from wait4): a picture whose tail says 32768 x 32768 needs
1 GiB of pixels once it is decoded, whatever its file holds (rows past its
end are index 0). Its output already there, a run with -n, or without
--force, must stay far below that, and so must a batch rerun with -n over
outputs it wrote before; a run with --force must decode it, which shows
that the measure sees a decode at all. The same holds for the pictures of
a disk image (made by DISK_TOOL): a kept output reads only tails there too.
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import threading

from converter_run import TIMEOUT, as_a_user_starts_it
from fixture_recipes import picture, tail, write_files
from report import report

CONVERTER = os.path.abspath(sys.argv[1])
DISK_TOOL = os.path.abspath(sys.argv[2])
DECODED = 1 << 30        # the big picture's pixels, decoded
FAR_BELOW = 256 << 20    # a run that reads tails only (sanitizers included)


def run(command, root):
    """Exit status and peak resident bytes (ru_maxrss is in KiB on Linux)."""
    child = subprocess.Popen(command, cwd=root, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             preexec_fn=as_a_user_starts_it)
    # Bounded in time: a hang is ended, and shows as a failing status.
    timer = threading.Timer(TIMEOUT, child.kill)
    timer.start()
    try:
        _, status, usage = os.wait4(child.pid, 0)
    finally:
        timer.cancel()
    child.returncode = os.waitstatus_to_exitcode(status)
    return child.returncode, usage.ru_maxrss * 1024


def disk_image_cases(root, small):
    """The batch on a disk image: a rerun with -n over its outputs, and one
    without --force, read tails only; with --force the big one is decoded."""
    manifest = [f"f\t{pathlib.PurePath(name).name}\t{root / name}" for name in small] + \
        [f"f\tBIG.ECG\t{root / 'batch/BIG.ECG'}"]
    (root / "disk.list").write_text("\n".join(manifest) + "\n")
    subprocess.run([DISK_TOOL, "pack", root / "PICS.XDF", root / "disk.list"], check=True, timeout=TIMEOUT)
    (root / "dout").mkdir()
    (root / "dout" / "BIG.png").write_bytes(b"kept as it is")
    problems = []
    cases = [
        ("the first run over a disk image, its big picture's output there", ["-q", "-n", "-o", "dout", "PICS.XDF"], 0),
        ("a rerun with -n over a disk image's outputs", ["-q", "-n", "-o", "dout", "PICS.XDF"], 0),
        ("a disk image's outputs there without --force", ["-q", "-o", "dout", "PICS.XDF"], 3),
    ]
    for what, args, expected in cases:
        status, peak = run([CONVERTER] + args, root)
        if status != expected:
            problems.append(f"{what}: exit {status}, expected {expected}")
        if peak >= FAR_BELOW:
            problems.append(f"{what}: peak {peak >> 20} MiB: the picture was decoded for a kept output")
    if not all((root / "dout" / f"P{i}.png").exists() for i in range(5)):
        problems.append("the disk image's small pictures were not written")
    status, peak = run([CONVERTER, "-q", "--force", "-s", "2:2", "-o", "dout", "PICS.XDF"], root)
    if status != 1 or peak < DECODED:
        problems.append(f"a disk image with --force -s 2:2: exit {status}, peak {peak >> 20} MiB; expected 1, after "
                        "a decode of 1 GiB")
    if (root / "dout" / "BIG.png").read_bytes() != b"kept as it is":
        problems.append("dout/BIG.png was written over")
    return problems


def main():
    problems = []
    with tempfile.TemporaryDirectory() as base:
        root = pathlib.Path(base)
        small = {f"batch/P{i}.ECG": picture(64, 48, seed=i) for i in range(5)}
        write_files(root, {**small, "batch/BIG.ECG": tail(32768, 32768, b".ECG")})
        # First run: the small ones are written; BIG is given an output of its own.
        (root / "out").mkdir()
        (root / "out" / "BIG.png").write_bytes(b"kept as it is")
        status, _ = run([CONVERTER, "-q", "-n", "-o", "out", "batch"], root)
        if status != 0 or not all((root / "out" / f"P{i}.png").exists() for i in range(5)):
            problems.append(f"the first run: exit {status}, expected 0 with five PNGs written")
        cases = [
            ("a rerun with -n over outputs that exist", ["-q", "-n", "-o", "out", "batch"], 0),
            ("an existing output without --force", ["-q", "-o", "out", "batch/BIG.ECG"], 3),
            ("-n for the one picture", ["-q", "-n", "-O", "out/BIG.png", "batch/BIG.ECG"], 0),
        ]
        for what, args, expected in cases:
            status, peak = run([CONVERTER] + args, root)
            if status != expected:
                problems.append(f"{what}: exit {status}, expected {expected}")
            if peak >= FAR_BELOW:
                problems.append(f"{what}: peak {peak >> 20} MiB: the picture was decoded for a kept output")
        if (root / "out" / "BIG.png").read_bytes() != b"kept as it is":
            problems.append("out/BIG.png was written over")
        problems += disk_image_cases(root, small)
        # The measure sees a decode: with --force the pixels are read (all
        # 1 GiB), then found too large to write when scaled 2:2.
        status, peak = run([CONVERTER, "-q", "--force", "-s", "2:2", "-O", "out/BIG.png", "batch/BIG.ECG"], root)
        if status != 1 or peak < DECODED:
            problems.append(f"--force -s 2:2: exit {status}, peak {peak >> 20} MiB; expected 1, after a decode of 1 GiB")
    sys.exit(report(problems, "a kept output is claimed from the tail alone; only an output written is decoded"))


if __name__ == "__main__":
    main()

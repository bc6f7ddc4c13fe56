#!/usr/bin/env python3
"""The sample writer's command line, one row of the table per case.

usage: sample_cli.py ECGSAMPLE

Each case runs ecgsample in a fresh temporary folder, after putting there
the files the case needs, and checks the exit status, that stderr begins
with exactly the expected lines (each holding the expected text, in order;
a bad call is one line), the text on stdout, which files appeared, and
the size each written picture's tail gives, or that a file there before
was left as it was.
"""
import pathlib
import subprocess
import sys
import tempfile

from image_readers import ReadError, ecg_tail
from report import report

SAMPLE = pathlib.Path(sys.argv[1]).resolve()
TIMEOUT = 60
THEIRS = b"the owner's own picture\n"


FULL_STDOUT = "(stdout on a full disk)"  # in a case's arguments: stdout is /dev/full


def theirs(*names):
    return lambda root: [(root / name).write_bytes(THEIRS) for name in names]


# name, files there before, arguments, exit status, stderr's first lines,
# stdout's text, the files that must appear ({name: "W H" of its tail}),
# and the files there before that must be left as they were.
CASES = [
    ("a new sample: both files written, named on stdout", None, ["--size", "3x4", "--name", "MINE"], 0, [],
     "./MINE.ECG\n./MINE.EPL\n", {"MINE.ECG": "3 4", "MINE.EPL": "16 16"}, []),
    ("the largest size on both sides and the smallest", None, ["--size", "65535x1", "--name", "WIDE", "f"], 0, [],
     "f/WIDE.ECG\n", {"f/WIDE.ECG": "65535 1", "f/WIDE.EPL": "16 16"}, []),
    ("an existing picture: refused, neither file written", theirs("MINE.ECG"), ["--name", "MINE"], 1,
     ["ecgsample: ./MINE.ECG: exists; left as it is (--force replaces it)"], "", {}, ["MINE.ECG"]),
    ("an existing palette alone: refused the same", theirs("MINE.EPL"), ["--name", "MINE"], 1,
     ["ecgsample: ./MINE.EPL: exists; left as it is (--force replaces it)"], "", {}, ["MINE.EPL"]),
    ("both exist: both named", theirs("MINE.ECG", "MINE.EPL"), ["--name", "MINE"], 1,
     ["ecgsample: ./MINE.ECG: exists", "ecgsample: ./MINE.EPL: exists"], "", {}, ["MINE.ECG", "MINE.EPL"]),
    ("--force replaces both", theirs("MINE.ECG", "MINE.EPL"), ["--force", "--size", "2x2", "--name", "MINE"], 0,
     [], "./MINE.ECG\n./MINE.EPL\n", {"MINE.ECG": "2 2", "MINE.EPL": "16 16"}, []),
    ("--version", None, ["--version"], 0, [], "ecgsample ", {}, []),
    ("-V", None, ["-V"], 0, [], "ecgsample ", {}, []),
    ("a zero width: says which side and why", None, ["--size", "0x5"], 2,
     ["ecgsample: bad size '0x5': the width 0 is not 1 to 65535 (see ecgsample --help)"], "", {}, []),
    ("an unknown option: one line naming it", None, ["--colour"], 2, ["ecgsample: unknown option '--colour' (see ecgsample --help)"],
     "", {}, []),
    ("a second folder: one line naming it", None, ["a", "b"], 2, ["ecgsample: bad argument 'b' (see ecgsample --help)"],
     "", {}, []),
    # The picture is written, the palette cannot be (a folder has its name):
    # the picture is removed again, and stdout names neither.
    ("the palette unwritable: the picture removed, nothing named", lambda root: (root / "MINE.EPL").mkdir(),
     ["--force", "--size", "2x2", "--name", "MINE"], 1, ["ecgsample: ./MINE.EPL: cannot write: Is a directory"], "",
     {}, []),
    ("a height past 65535", None, ["--size", "5x65536"], 2,
     ["ecgsample: bad size '5x65536': the height 65536 is not 1 to 65535"], "", {}, []),
    ("a side that is no number", None, ["--size", "5x-1"], 2,
     ["ecgsample: bad size '5x-1': the height '-1' is not a number"], "", {}, []),
    ("no x between the sides", None, ["--size", "64"], 2, ["ecgsample: bad size '64': not WxH"], "", {}, []),
    ("stdout on a full disk: both written, the names lost and said so, exit 4", None,
     [FULL_STDOUT, "--size", "3x2", "f"], 4, ["ecgsample: standard output: write error: No space left on device"],
     "", {"f/TESTCARD.ECG": "3 2", "f/TESTCARD.EPL": "16 16"}, []),
]


def run(command, root):
    """ecgsample with stdout and stderr read, or stdout /dev/full when the
    arguments hold FULL_STDOUT."""
    if FULL_STDOUT not in command:
        return subprocess.run(command, cwd=root, capture_output=True, text=True, timeout=TIMEOUT)
    with open("/dev/full", "wb") as full:
        result = subprocess.run([a for a in command if a != FULL_STDOUT], cwd=root, stdout=full,
                                stderr=subprocess.PIPE, text=True, timeout=TIMEOUT)
    result.stdout = ""
    return result


def files_under(root):
    return {str(p.relative_to(root)) for p in root.rglob("*") if p.is_file()}


def tail_size(path):
    try:
        width, height, _, _ = ecg_tail(path.read_bytes())
    except ReadError as error:
        return f"unreadable: {error}"
    return f"{width} {height}"


def check(case):
    name, setup, args, status, errors, stdout, written, kept = case
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        if setup:
            setup(root)
        before = files_under(root)
        try:
            result = run([SAMPLE] + args, root)
        except subprocess.TimeoutExpired:
            return [f"{name}: still running after {TIMEOUT} s"]
        if result.returncode != status:
            problems.append(f"exit status {result.returncode}, expected {status}")
        lines = result.stderr.splitlines()
        if len(lines) != len(errors) or any(want not in got for want, got in zip(errors, lines)):
            problems.append(f"stderr {lines!r}, expected exactly lines holding {errors!r}")
        if not result.stdout.startswith(stdout) or (stdout == "" and result.stdout):
            problems.append(f"stdout {result.stdout!r}, expected {stdout!r}")
        appeared = files_under(root) - before
        if appeared != set(written) - before:
            problems.append(f"new files {sorted(appeared)}, expected {sorted(written)}")
        for path, size in written.items():
            if (root / path).is_file() and tail_size(root / path) != size:
                problems.append(f"{path}: tail says {tail_size(root / path)}, expected {size}")
        problems += [f"{path} was changed" for path in kept if (root / path).read_bytes() != THEIRS]
    return [f"{name}: {p}" for p in problems]


def main():
    return report([p for case in CASES for p in check(case)], f"{len(CASES)} cases")


if __name__ == "__main__":
    sys.exit(main())

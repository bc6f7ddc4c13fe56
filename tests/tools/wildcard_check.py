#!/usr/bin/env python3
"""`*` and `?` in the Windows converter's arguments, expanded by the C
runtime at start-up (wildcard_windows.cpp), under Wine with code page 932:
one row per argument, in a folder this script makes, with what the program
must receive. Names with 0x5C as a second byte (ソ, 表) are passed through
untouched when they hold no wildcard, and expanded with their folder kept
when they do.

usage: wildcard_check.py WINE_RUN PREFIX WILDCARD_ARGS_EXE
"""
import pathlib
import subprocess
import sys
import tempfile

from fixture_recipes import write_files
from report import report

WINE_RUN, PREFIX, PROGRAM = sys.argv[1:4]

FILES = ["pics/A.ECG", "pics/B.ECG", "pics/c.txt", "pics/sp ace.ECG", "表/ソ.ECG", "表/表A.ECG", "ソ.ECG"]

# argument, what the program must receive (in any order: the runtime keeps
# the order the file system lists the folder in).
CASES = [
    ("pics\\*.ECG", ["pics\\A.ECG", "pics\\B.ECG", "pics\\sp ace.ECG"]),
    ("pics/*.ECG", ["pics/A.ECG", "pics/B.ECG", "pics/sp ace.ECG"]),
    ("pics\\?.ECG", ["pics\\A.ECG", "pics\\B.ECG"]),
    ("pics\\*.xyz", ["pics\\*.xyz"]),  # no match: passed on as typed
    ("p*\\A.ECG", ["p*\\A.ECG"]),      # only the last part is expanded
    ("plain", ["plain"]),
    ("a b", ["a b"]),
    ("ソ.ECG", ["ソ.ECG"]),
    ("表\\ソ.ECG", ["表\\ソ.ECG"]),
    ("表\\*", ["表\\ソ.ECG", "表\\表A.ECG"]),
    ("表\\表*", ["表\\表A.ECG"]),
    ("ソ*", ["ソ.ECG"]),
]

SEPARATOR = "--next--"


def escaped(text):
    """As the program prints it: code page 932 bytes, \\xNN beyond ASCII."""
    return "".join(chr(b) if 0x20 <= b < 0x7F and b != 0x5C else f"\\x{b:02X}" for b in text.encode("cp932"))


def main():
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        write_files(folder, {name: b"" for name in FILES})
        args = []
        for argument, _ in CASES:
            args += [argument, SEPARATOR]
        result = subprocess.run([WINE_RUN, PREFIX, PROGRAM] + args, cwd=folder, capture_output=True, text=True)
    received = result.stdout.split("\n")[:-1]
    groups, current = [], []
    for line in received:
        if line == SEPARATOR:
            groups.append(current)
            current = []
        else:
            current.append(line)
    problems = [] if result.returncode == 0 else [f"exit status {result.returncode}: {result.stderr}"]
    if len(groups) != len(CASES) or current:
        problems.append(f"{len(groups)} groups of arguments for {len(CASES)} cases: {received}")
    for (argument, expected), got in zip(CASES, groups):
        if sorted(got) != sorted(escaped(e) for e in expected):
            problems.append(f"{argument!r}: received {got}, expected {[escaped(e) for e in expected]}")
    return report(problems, f"{len(CASES)} arguments")


if __name__ == "__main__":
    sys.exit(main())

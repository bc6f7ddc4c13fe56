#!/usr/bin/env python3
"""`*` and `?` in the arguments of the Windows programs that ship,
ecgconv.exe and ecghost.exe, expanded by the C runtime at start-up
(wildcard_windows.cpp, which each links), under Wine with code page 932:
one row per argument, in a folder this script makes, with the names the
program must then work on. Every file is a picture, so each name the
program receives is named in its output: ecgconv --info describes it (or
says it cannot open it), ecghost decodes it into a folder outside (or says
it cannot). Names with 0x5C as a second byte (ソ, 表) are passed through
untouched when they hold no wildcard, and expanded with their folder kept
when they do. Both also get names code page 932 lacks: ecgconv.exe runs
in UTF-8, ecghost.exe reads its command line as Unicode. ecghost prints
names with '\\' between folders, whichever separator was typed.

usage: wildcard_check.py WINE_RUN PREFIX ECGCONV_EXE ECGHOST_EXE PLUGIN_DLL
"""
import concurrent.futures
import pathlib
import re
import subprocess
import sys
import tempfile

from fixture_recipes import picture, write_files
from report import report

WINE_RUN, PREFIX, CONVERTER, HOST, PLUGIN = sys.argv[1:6]

FILES = ["pics/A.ECG", "pics/B.ECG", "pics/c.txt", "pics/sp ace.ECG", "表/ソ.ECG", "表/表A.ECG", "ソ.ECG",
         "uu/ü.ECG", "uu/Ω-ü-é.ECG", "uu/漢字😀.ECG", "uu/表.ECG"]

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

# Names beyond code page 932 expanded as they are, never bent to the
# nearest letter ("u.ECG").
UNICODE_CASES = [
    ("uu\\*.ECG", ["uu\\ü.ECG", "uu\\Ω-ü-é.ECG", "uu\\漢字😀.ECG", "uu\\表.ECG"]),
    ("uu\\?.ECG", ["uu\\ü.ECG", "uu\\表.ECG"]),
    ("uu/漢*", ["uu/漢字😀.ECG"]),
    ("uu\\Ω-ü-é.ECG", ["uu\\Ω-ü-é.ECG"]),
]

# Each program's lines about one name, on stdout or stderr.
NAMED = {
    "ecgconv": (lambda args, out: [CONVERTER, "--info"] + args,
                re.compile(r"^(?:ecgconv: )?(.+?): (?:\d+ x \d+, |cannot open: |not an ECG picture)")),
    "ecghost": (lambda args, out: [HOST, "-o", "Z:" + out, PLUGIN] + args,
                re.compile(r"^(.+?): (?:decoded \d+ x \d+ -> |not an ECG picture)")),
}


def names_received(program, folder, argument, out):
    """The names `program` worked on, given `argument`; ecghost writes into
    `out`, a folder of the run's own."""
    command, named = NAMED[program]
    result = subprocess.run([WINE_RUN, PREFIX] + command([argument], out), cwd=folder, capture_output=True,
                            timeout=120)
    text = (result.stdout + result.stderr).decode("utf-8", "replace")
    return [m.group(1) for m in map(named.match, text.splitlines()) if m]


def main():
    with tempfile.TemporaryDirectory() as scratch, tempfile.TemporaryDirectory() as out:
        folder = pathlib.Path(scratch)
        write_files(folder, {name: picture(2, 1) for name in FILES})
        runs = [(program, argument, expected) for program in NAMED for argument, expected in CASES]
        runs += [(program, argument, expected) for program in NAMED for argument, expected in UNICODE_CASES]
        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            received = list(pool.map(lambda i: names_received(runs[i][0], folder, runs[i][1], f"{out}/{i}"),
                                     range(len(runs))))
    problems = []
    for (program, argument, expected), got in zip(runs, received):
        if program == "ecghost":
            expected = [name.replace("/", "\\") for name in expected]
        if sorted(got) != sorted(expected):
            problems.append(f"{program} {argument!r}: received {got}, expected {expected}")
    return report(problems, f"{len(CASES) + len(UNICODE_CASES)} arguments, {len(NAMED)} programs")


if __name__ == "__main__":
    sys.exit(main())

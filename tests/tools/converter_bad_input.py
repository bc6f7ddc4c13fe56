#!/usr/bin/env python3
"""The converter's answers to bad input, one row of the table per case.

usage: converter_bad_input.py ECGCONV TOOLS_FIXTURES [WINE_RUN PREFIX]

Each case runs in a fresh copy of the fixtures and checks the exit status,
that stderr holds exactly the expected lines (each naming its file), that
the good inputs of the same call were still converted into valid PNGs, and
that no other file appeared: no partial output, no temporary left behind.

With WINE_RUN and PREFIX both programs are the Windows build's, run through
scripts/wine-run in that prefix: each case that exists on Windows runs with
its names written with Windows separators, as its messages then read.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from converter_checks import lines_match, summary
from converter_run import TIMEOUT, Build, files_under, run_plain
from image_readers import ReadError, read_png
from report import report

BUILD = Build(sys.argv[1:2] + sys.argv[3:5])
FIXTURES = os.path.abspath(sys.argv[2])
GOOD = "odd/ODD.ECG"  # 5 x 3, with its palette


def setup_folder_output(root):
    (root / "out" / "FOUR.png").mkdir(parents=True)


def setup_blocker(root):
    (root / "blocker").write_text("a file where a folder is asked for\n")


def setup_copy(root):
    (root / "copy").mkdir()
    shutil.copy(root / GOOD, root / "copy" / "ODD.ECG")


def setup_self(root):
    shutil.copy(root / GOOD, root / "odd" / "SELF.png")


def setup_fifo(root):
    os.mkfifo(root / "pipe.epl")


def setup_blocked_mirror(root):
    (root / "tree").mkdir()
    shutil.copytree(root / "odd", root / "tree" / "odd")
    shutil.copytree(root / "four", root / "tree" / "four")
    (root / "out").mkdir()
    (root / "out" / "odd").write_text("a file where the mirrored folder goes\n")


# name, setup, arguments, exit status, stderr lines (substrings, in order),
# the files the call must write, and nothing else, with their PNG sizes
# (each read back as a whole by image_readers).
CASES = [
    ("missing input", None, ["-o", "out", "missing.ECG", GOOD], 1,
     ["ecgconv: missing.ECG: cannot open: No such file or directory", summary(1, 1)], {"out/ODD.png": "5 3"}),
    ("not an ECG picture", None, ["-o", "out", "bad/TEXT.ECG", GOOD], 1,
     ["ecgconv: bad/TEXT.ECG: not an ECG picture", summary(1, 1)], {"out/ODD.png": "5 3"}),
    ("a device as input", None, ["-o", "out", "/dev/null", GOOD], 1,
     ["ecgconv: /dev/null: not a regular file (a device); not read", summary(1, 1)], {"out/ODD.png": "5 3"}),
    ("a folder as the input of --output", None, ["-O", "x.png", "odd"], 2,
     ["ecgconv: odd: is a folder; --output names the output of one picture"], {}),
    ("too large to decode", None, ["-o", "out", GOOD, "bad/HUGE.ECG"], 1,
     ["ecgconv: bad/HUGE.ECG: 65535 x 65535 picture is too large to convert", summary(1, 1)], {"out/ODD.png": "5 3"}),
    ("no pixels", None, ["-o", "out", "bad/EMPTY.ECG", GOOD], 1,
     ["ecgconv: bad/EMPTY.ECG: 7 x 0 picture has no pixels to write", summary(1, 1)], {"out/ODD.png": "5 3"}),
    ("too wide after aspect correction", None, ["-a", "16:1", "-o", "out", "bad/WIDE.ECG", GOOD], 1,
     ["ecgconv: bad/WIDE.ECG: 1048560 x 1 is too large after pixel-aspect correction", summary(1, 1)],
     {"out/ODD.png": "80 3"}),
    ("too wide after scaling", None, ["-s", "16:2", "-o", "out", "bad/WIDE.ECG", GOOD], 1,
     ["ecgconv: bad/WIDE.ECG: 1048560 x 2 is too large after scaling", summary(1, 1)], {"out/ODD.png": "80 6"}),
    ("output name is a folder", setup_folder_output, ["-o", "out", "four/FOUR.ECG", GOOD], 1,
     ["ecgconv: out/FOUR.png: cannot write: Is a directory", summary(1, 1)], {"out/ODD.png": "5 3"}),
    ("same output twice", setup_copy, ["-o", "out", GOOD, "copy/ODD.ECG"], 1,
     ["ecgconv: out/ODD.png: already written from odd/ODD.ECG in this call; not overwritten with copy/ODD.ECG",
      summary(1, 1)],
     {"out/ODD.png": "5 3"}),
    ("output is the input", setup_self, ["odd/SELF.png", GOOD], 1,
     ["ecgconv: odd/SELF.png: is an input of this call; not overwritten", summary(1, 1)], {"odd/ODD.png": "5 3"}),
    ("output folder unusable", setup_blocker, ["-o", "blocker/sub", GOOD], 2,
     ["ecgconv: blocker/sub: cannot use as output folder: Not a directory"], {}),
    ("mirrored folder blocked by a file", setup_blocked_mirror, ["-r", "-o", "out", "tree"], 1,
     ["ecgconv: tree/four/FOUR.EPL: holds 4 of 256 colours; the rest are black",
      "ecgconv: out/odd: cannot use as output folder: Not a directory", summary(1, 1)], {"out/four/FOUR.png": "6 6"}),
    ("palette missing", None, ["-p", "none.epl", "-o", "out", GOOD], 2,
     ["ecgconv: none.epl: cannot open palette: No such file or directory"], {}),
    ("palette is a picture", None, ["-p", "four/FOUR.ECG", "-o", "out", GOOD], 2,
     ["ecgconv: four/FOUR.ECG: not a palette: it is an ECG picture"], {}),
    ("palette is a FIFO", setup_fifo, ["-p", "pipe.epl", "-o", "out", GOOD], 2,
     ["ecgconv: pipe.epl: cannot open palette: it is a FIFO"], {}),
    ("unknown option", None, ["--frobnicate", GOOD], 2, ["ecgconv: unknown option '--frobnicate'"], {}),
    ("no input files", None, ["-o", "out"], 2, ["ecgconv: no input files"], {}),
    ("bad pixel aspect", None, ["-a", "4:0", GOOD], 2, ["ecgconv: bad pixel aspect '4:0'"], {}),
    ("bad format", None, ["-f", "gif", GOOD], 2, ["ecgconv: unknown format 'gif'"], {}),
    ("an output ending neither in .png nor .bmp, no -f", None, ["-O", "x.jpg", GOOD], 2,
     ["ecgconv: --output x.jpg: ends neither in .png nor in .bmp (-f names the format)"], {}),
    ("... nor with no ending at all", None, ["-O", "odd/ODD", GOOD], 2,
     ["ecgconv: --output odd/ODD: ends neither in .png nor in .bmp (-f names the format)"], {}),
    ("--force with --no-clobber", None, ["--force", "-n", "-o", "out", GOOD], 2,
     ["ecgconv: --force and --no-clobber exclude each other"], {}),
    ("--utf8-names on ASCII names", None, ["--utf8-names", "-o", "out", GOOD], 0, [], {"out/ODD.png": "5 3"}),
]


# Under Windows: the cases that differ there (None: no such case there):
# arguments, exit status, stderr lines, and the files written when those
# differ too.
WINDOWS_CASES = {
    "a device as input": (["-o", "out", "NUL", GOOD], 1,
                          ["ecgconv: NUL: not a regular file (a device); not read", summary(1, 1)]),
    "palette is a FIFO": None,
    "--utf8-names on ASCII names": (["--utf8-names", "-o", "out", GOOD], 2,
                                    ["ecgconv: --utf8-names is not needed here: names are text already"], {}),
}


def for_this_build(case):
    """The case as this build runs it, or None."""
    if not BUILD.windows:
        return case
    name, setup, args, status, errors, written = case
    if name in WINDOWS_CASES:
        if WINDOWS_CASES[name] is None:
            return None
        args, status, errors, *files = WINDOWS_CASES[name]
        written = files[0] if files else written
    return name, setup, args, status, errors, written


def png_size(path):
    """"WIDTH HEIGHT" of a valid 8-bit palette PNG, or what is wrong with it."""
    try:
        image = read_png(path.read_bytes())
    except ReadError as error:
        return f"unreadable: {error}"
    return f"{image.width} {image.height}"


def check(base, case):
    name, setup, args, status, errors, written = case
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch) / "case"
        shutil.copytree(base, root)
        if setup:
            setup(root)
        before = files_under(root)
        try:
            returncode, _, stderr = run_plain(BUILD.command(args), root)
        except subprocess.TimeoutExpired:
            return [f"{name}: still running after {TIMEOUT} s"]
        if returncode != status:
            problems.append(f"exit status {returncode}, expected {status}")
        lines = stderr.decode(BUILD.encoding, "replace").splitlines()
        if not lines_match(BUILD, errors, lines):
            problems.append(f"stderr {lines!r}, expected lines holding {[BUILD.typed(e) for e in errors]!r}")
        appeared = files_under(root) - before
        if appeared != set(written):
            problems.append(f"new files {sorted(appeared)}, expected {sorted(written)}")
        for path in set(written) & appeared:
            if png_size(root / path) != written[path]:
                problems.append(f"{path}: {png_size(root / path)}, expected a {written[path]} PNG")
    return [f"{name}: {p}" for p in problems]


def main():
    with tempfile.TemporaryDirectory() as scratch:
        base = pathlib.Path(scratch) / "fixtures"
        subprocess.run(BUILD.wine + [FIXTURES, ("Z:" if BUILD.windows else "") + str(base)], check=True,
                       stdout=subprocess.DEVNULL)
        cases = [c for c in map(for_this_build, CASES) if c is not None]
        problems = [p for case in cases for p in check(base, case)]
    return report(problems, f"{len(cases)} cases")


if __name__ == "__main__":
    sys.exit(main())

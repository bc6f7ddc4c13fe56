#!/usr/bin/env python3
"""The host program's command line under Wine, one row per case: exit
status, what stdout and stderr must hold, the plug-in's information printed
as readable UTF-8 text, and, for the cases that write, the folder the case
made for itself before and after: which files are there (no temporary left
behind, nothing written over that must not be) and which picture each BMP
holds.

usage: host_cli.py WINE_RUN PREFIX ECGHOST_EXE PLUGIN_DLL VERSION

VERSION is the project's, as CMake has it: the one the host program's
--version must show. The plug-in's own version text is not the release's.
"""
import concurrent.futures
import fnmatch
import os
import pathlib
import subprocess
import sys
import tempfile

import fixture_recipes
from fixture_recipes import FOLDER, eel_palette, indices, write_files
from image_readers import BLACK, ReadError, palette_colours, read_bmp
from report import report

WINE_RUN, PREFIX, HOST, PLUGIN, VERSION = sys.argv[1:6]
PLUGIN_BYTES = pathlib.Path(PLUGIN).read_bytes()

INFO_LINES = [
    "  name:        X680x0 ECG loader",
    "  file type:   X680x0 ECG (*.ECG)",
    "  extension:   ECG",
    "  version:     0.20",
    "  description: X680x0 EELのECGﾌｧｲﾙをﾛｰﾄﾞ",
]


def picture(seed, width=5, height=3):
    """An ECG picture of the shared recipe: pixels `seed`, then the tail."""
    return fixture_recipes.picture(width, height, seed=seed)


class Bmp:
    """Expected in a file: a BMP holding picture `seed`; with `palette` (the
    bytes of an EPL file, or BLACK), in its colours."""

    def __init__(self, seed, width=5, height=3, palette=None):
        self.seed, self.width, self.height, self.palette = seed, width, height, palette

    def problem(self, data):
        try:
            image = read_bmp(data)
        except ReadError as error:
            return f"is not a BMP: {error}"
        if (image.width, image.height) != (self.width, self.height) or \
                image.indices != indices(self.width, self.height, self.seed):
            return f"does not hold picture {self.seed}"
        if self.palette is not None and \
                image.table != (BLACK if self.palette is BLACK else palette_colours(self.palette)):
            return f"does not have the colours of its palette"
        return None


FULL_STDOUT = "(stdout on a full disk)"  # in a case's arguments: stdout is /dev/full
LONG_NAME = "L" * 236  # with ".ECG" or ".bmp", a 240-character name
LONGER_NAME = "N" * 246  # 250 characters: a temporary named after it would pass the 255 the disk allows

# name, files made first (name: bytes, FOLDER or a Bmp written by an earlier
# run), arguments (PLUGIN stands for the DLL), exit status, parts of stdout,
# parts of stderr (an empty list: stderr must be empty), and the files after
# the run: exactly these, each with its content (None: any).
CASES = [
    ("help", {}, ["--help"], 0, ["usage: ecghost", "--force", "Exit status"], [], None),
    ("version", {}, ["--version"], 0, ["ecghost " + VERSION], [], None),
    ("no plug-in named", {}, [], 2, [], ["ecghost: no plug-in named"], None),
    ("unknown option", {}, ["--frob", PLUGIN], 2, [], ["ecghost: unknown option '--frob'"], None),
    # scripts/wine-run gives Wine's own texts in English, whatever the caller's language.
    ("missing DLL", {}, ["Z:\\nowhere\\none.dll"], 2, [], ["Z:\\nowhere\\none.dll: cannot load: Module not found."],
     None),
    # The system's text with the name in it (Wine's English "Bad EXE format for %1.").
    ("file that is not a DLL", {"bad.dll": b"hello"}, ["bad.dll"], 2, [],
     ["bad.dll: cannot load: Bad EXE format for bad.dll."], {"bad.dll": b"hello"}),
    ("DLL that is no plug-in", {}, ["C:\\windows\\system32\\version.dll"], 2, [],
     ["version.dll: not a plug-in: no export _DPGetInfo"], None),
    ("information only", {}, [PLUGIN], 0, INFO_LINES, [], None),
    # The pictures written, the lost lines told by exit status 4, as ecgconv.exe's.
    ("stdout on a full disk", {"CAT.ECG": picture(1)}, [FULL_STDOUT, PLUGIN, "CAT.ECG"], 4, [], [],
     {"CAT.ECG": None, "CAT.bmp": Bmp(1)}),
    ("file that is not there", {}, [PLUGIN, "Z:\\nowhere\\CAT.ECG"], 1, INFO_LINES,
     ["Z:\\nowhere\\CAT.ECG: not an ECG picture (or cannot be opened)"], None),

    ("beside the input", {"CAT.ECG": picture(1)}, [PLUGIN, "CAT.ECG"], 0,
     ["CAT.ECG: decoded 5 x 3 -> CAT.bmp"], [], {"CAT.ECG": None, "CAT.bmp": Bmp(1)}),
    ("same name from two folders into one", {"a/CAT.ECG": picture(1), "b/CAT.ECG": picture(2)},
     ["-o", "out", PLUGIN, "a\\CAT.ECG", "b\\CAT.ECG"], 1, ["a\\CAT.ECG: decoded 5 x 3 -> out\\CAT.bmp"],
     ["out\\CAT.bmp: already written from another input in this call; not overwritten"],
     {"a/CAT.ECG": None, "b/CAT.ECG": None, "out/CAT.bmp": Bmp(1)}),
    ("same name from two folders, --force", {"a/CAT.ECG": picture(1), "b/CAT.ECG": picture(2)},
     ["--force", "-o", "out", PLUGIN, "a\\CAT.ECG", "b\\CAT.ECG"], 1, [],
     ["out\\CAT.bmp: already written from another input in this call; not overwritten"],
     {"a/CAT.ECG": None, "b/CAT.ECG": None, "out/CAT.bmp": Bmp(1)}),
    ("-o two levels that do not exist", {"CAT.ECG": picture(1)}, ["-o", "new\\deeper", PLUGIN, "CAT.ECG"], 0,
     ["CAT.ECG: decoded 5 x 3 -> new\\deeper\\CAT.bmp"], [], {"CAT.ECG": None, "new/deeper/CAT.bmp": Bmp(1)}),
    ("-o inside a file", {"f.txt": b"text", "CAT.ECG": picture(1)}, ["-o", "f.txt\\out", PLUGIN, "CAT.ECG"], 2,
     [], ["f.txt\\out: cannot create the folder: f.txt is a file, not a folder"],
     {"f.txt": b"text", "CAT.ECG": None}),
    ("picture named X.bmp", {"X.bmp": picture(3)}, [PLUGIN, "X.bmp"], 1, [],
     ["X.bmp: is the input X.bmp; not overwritten"], {"X.bmp": picture(3)}),
    ("picture named X.bmp, --force", {"X.bmp": picture(3)}, ["--force", PLUGIN, "X.bmp"], 1, [],
     ["X.bmp: is the input X.bmp; not overwritten"], {"X.bmp": picture(3)}),
    # a.ecg's output a.bmp is the file A.bmp, an input decoded after it.
    ("output named like a later input", {"A.ECG": picture(4), "A.bmp": picture(5)},
     ["--force", PLUGIN, "a.ecg", "A.bmp"], 1, [],
     ["a.bmp: is the input A.bmp; not overwritten", "A.bmp: is the input A.bmp; not overwritten"],
     {"A.ECG": picture(4), "A.bmp": picture(5)}),
    ("output named like the plug-in", {"P.bmp": PLUGIN_BYTES, "P.ECG": picture(1)}, ["--force", "P.bmp", "P.ECG"],
     1, INFO_LINES, ["P.bmp: is the plug-in P.bmp; not overwritten"], {"P.bmp": PLUGIN_BYTES, "P.ECG": None}),
    # Left alone, exit status 3: as ecgconv.exe gives for an existing output.
    ("existing output", {"CAT.ECG": picture(1), "CAT.bmp": b"mine"}, [PLUGIN, "CAT.ECG"], 3, [],
     ["CAT.bmp: exists; not overwritten (--force replaces it)"], {"CAT.ECG": None, "CAT.bmp": b"mine"}),
    ("existing output and one written", {"CAT.ECG": picture(1), "CAT.bmp": b"mine", "DOG.ECG": picture(2)},
     [PLUGIN, "CAT.ECG", "DOG.ECG"], 3, ["DOG.ECG: decoded 5 x 3 -> DOG.bmp"],
     ["CAT.bmp: exists; not overwritten (--force replaces it)"],
     {"CAT.ECG": None, "CAT.bmp": b"mine", "DOG.ECG": None, "DOG.bmp": Bmp(2)}),
    ("existing output and a file that fails", {"CAT.ECG": picture(1), "CAT.bmp": b"mine", "BAD.ECG": b"no tail"},
     [PLUGIN, "CAT.ECG", "BAD.ECG"], 1, [],
     ["CAT.bmp: exists; not overwritten (--force replaces it)", "BAD.ECG: not an ECG picture"],
     {"CAT.ECG": None, "CAT.bmp": b"mine", "BAD.ECG": b"no tail"}),
    ("existing output, --force", {"CAT.ECG": picture(1), "CAT.bmp": b"mine"}, [PLUGIN, "--force", "CAT.ECG"], 0,
     ["CAT.ECG: decoded 5 x 3 -> CAT.bmp"], [], {"CAT.ECG": None, "CAT.bmp": Bmp(1)}),
    ("existing block", {"CAT.ECG": picture(1), "CAT.block": b"mine"}, ["--block", PLUGIN, "CAT.ECG"], 3, [],
     ["CAT.block: exists; not overwritten (--force replaces it)"],
     {"CAT.ECG": None, "CAT.bmp": Bmp(1), "CAT.block": b"mine"}),
    ("a folder holds the output's name, --force", {"CAT.ECG": picture(1), "CAT.bmp": FOLDER},
     ["--force", PLUGIN, "CAT.ECG"], 1, [], ["CAT.bmp: cannot write: "], {"CAT.ECG": None, "CAT.bmp": FOLDER}),
    # A BMP with no rows is one readers refuse: refused by name, as ecgconv does.
    ("16 x 0 picture", {"CAT.ECG": picture(1, 16, 0)}, [PLUGIN, "CAT.ECG"], 1, [],
     ["CAT.ECG: 16 x 0 picture has no pixels to write"], {"CAT.ECG": None}),
    ("0 x 3 picture, --block", {"CAT.ECG": picture(1, 0, 3)}, ["--block", PLUGIN, "CAT.ECG"], 1, [],
     ["CAT.ECG: 0 x 3 picture has no pixels to write"], {"CAT.ECG": None}),
    # The temporary's name is short, in the target's folder: a name as long
    # as ecgconv.exe writes is written too, and no temporary stays.
    ("240-character name", {LONG_NAME + ".ECG": picture(8)}, [PLUGIN, LONG_NAME + ".ECG"], 0,
     [f"{LONG_NAME}.ECG: decoded 5 x 3 -> {LONG_NAME}.bmp"], [],
     {LONG_NAME + ".ECG": None, LONG_NAME + ".bmp": Bmp(8)}),
    ("250-character name, as ecgconv.exe writes", {LONGER_NAME + ".ECG": picture(9)}, [PLUGIN, LONGER_NAME + ".ECG"],
     0, [f"{LONGER_NAME}.ECG: decoded 5 x 3 -> {LONGER_NAME}.bmp"], [],
     {LONGER_NAME + ".ECG": None, LONGER_NAME + ".bmp": Bmp(9)}),
    # The system's own text ("%1 is not a valid Win32 application.\r\n")
    # on the message's one line (every case: no '\r' anywhere).
    ("the system's text on one line", {"sub/bad.dll": b"MZ"}, ["sub\\bad.dll"], 2, [],
     ["sub\\bad.dll: cannot load: "], None),
    ("-- ends the options", {"-x.ECG": picture(6)}, [PLUGIN, "--", "-x.ECG"], 0,
     ["-x.ECG: decoded 5 x 3 -> -x.bmp"], [], {"-x.ECG": None, "-x.bmp": Bmp(6)}),
    ("a name like an option without --", {"-x.ECG": picture(6)}, [PLUGIN, "-x.ECG"], 2, [],
     ["ecghost: unknown option '-x.ECG'"], {"-x.ECG": None}),
    ("wildcards", {"pics/CAT.ECG": picture(1), "pics/DOG.ECG": picture(2), "pics/note.txt": b"x"},
     [PLUGIN, "pics\\*.ECG"], 0, ["pics\\CAT.ECG: decoded", "pics\\DOG.ECG: decoded"], [],
     {"pics/CAT.ECG": None, "pics/DOG.ECG": None, "pics/note.txt": b"x", "pics/CAT.bmp": Bmp(1),
      "pics/DOG.bmp": Bmp(2)}),
    # Code page 932 names whose second byte is 0x5C, in the folders too.
    # One separator in what it prints, Windows' own, whichever the user typed.
    ("'/' typed, '\\' printed", {"pics/CAT.ECG": picture(1)}, ["-o", "out/sub", PLUGIN, "pics/CAT.ECG"], 0,
     ["pics\\CAT.ECG: decoded 5 x 3 -> out\\sub\\CAT.bmp"], [], {"pics/CAT.ECG": None, "out/sub/CAT.bmp": Bmp(1)}),
    ("code page 932 names", {"表/ソ.ECG": picture(7)}, ["-o", "出力\\表", PLUGIN, "表\\ソ.ECG"], 0,
     ["表\\ソ.ECG: decoded 5 x 3 -> 出力\\表\\ソ.bmp"], [], {"表/ソ.ECG": None, "出力/表/ソ.bmp": Bmp(7)}),
]

SHORT = "*~*"  # in the names of the files after a run: a short name, as the volume (here Wine) makes it up

# Names the ANSI code page cannot spell, which the plug-in must never get
# as a lookalike: the code page the case runs in, then a case as above.
NAME_CASES = [
    (932, ("ü beside u: through its short name its palette is out of reach, so it is refused by its name",
           {"ü.ECG": picture(1), "ü.EPL": eel_palette(1), "u.ECG": picture(2)}, [PLUGIN, "ü.ECG", "u.ECG"], 1,
           ["u.ECG: decoded 5 x 3 -> u.bmp"],
           ["ü.ECG: not decoded: the plug-in takes the short name ", ", through which it would not find the palette ü.EPL"],
           {"ü.ECG": None, "ü.EPL": None, "u.ECG": None, "u.bmp": Bmp(2)})),
    (932, ("ü beside u, no palette: ü decoded through its short name, u as itself",
           {"ü.ECG": picture(1), "u.ECG": picture(2)}, ["-o", "out", PLUGIN, "ü.ECG", "u.ECG"], 0,
           ["ü.ECG: decoded 5 x 3 -> out\\", "u.ECG: decoded 5 x 3 -> out\\u.bmp"], [],
           {"ü.ECG": None, "u.ECG": None, "out/u.bmp": Bmp(2), f"out/{SHORT}.bmp": Bmp(1, palette=BLACK)})),
    (932, ("漢字😀: code page 932 spells the kanji, not the emoji",
           {"漢字😀.ECG": picture(5)}, [PLUGIN, "漢字😀.ECG"], 0, ["漢字😀.ECG: decoded 5 x 3 -> "], [],
           {"漢字😀.ECG": None, f"{SHORT}.bmp": Bmp(5)})),
    (1252, ("Ω-ü-é beside O-ü-é: code page 1252 spells ü and é, not Ω",
            {"Ω-ü-é.ECG": picture(3), "O-ü-é.ECG": picture(4), "default.epl": eel_palette(2)},
            [PLUGIN, "Ω-ü-é.ECG", "O-ü-é.ECG"], 0,
            ["Ω-ü-é.ECG: decoded 5 x 3 -> ", "O-ü-é.ECG: decoded 5 x 3 -> O-ü-é.bmp"], [],
            {"Ω-ü-é.ECG": None, "O-ü-é.ECG": None, "default.epl": None, "O-ü-é.bmp": Bmp(4, palette=eel_palette(2)),
             f"{SHORT}.bmp": Bmp(3, palette=eel_palette(2))})),
    (1252, ("a folder 1252 cannot spell: its short name, the palette and the BMP beside the picture",
            {"Ω/CAT.ECG": picture(6), "Ω/CAT.EPL": eel_palette(3)}, [PLUGIN, "Ω/CAT.ECG"], 0,
            ["Ω\\CAT.ECG: decoded 5 x 3 -> "], [],
            {"Ω/CAT.ECG": None, "Ω/CAT.EPL": None, "Ω/CAT.bmp": Bmp(6, palette=eel_palette(3))})),
    (1252, ("an -o folder 1252 cannot spell, not made yet: refused, no lookalike made",
            {"CAT.ECG": picture(1)}, ["-o", "Ωout", PLUGIN, "CAT.ECG"], 2, [],
            ["Ωout: cannot use as the output folder: the ANSI code page (1252) cannot spell the name, and it has no "
             "short name: "], {"CAT.ECG": None})),
    (1252, ("a name with no short name: refused by its name, the other files decoded",
            {"CAT.ECG": picture(1)}, [PLUGIN, "Ωnone.ECG", "CAT.ECG"], 1, ["CAT.ECG: decoded 5 x 3 -> CAT.bmp"],
            ["Ωnone.ECG: not decoded: the ANSI code page (1252) cannot spell the name, and it has no short name: "],
            {"CAT.ECG": None, "CAT.bmp": Bmp(1)})),
]


def check_files(folder, expected):
    """Exactly the `expected` files; a name holding SHORT stands for the one
    file it matches."""
    problems = []
    found = {str(p.relative_to(folder)): p for p in folder.rglob("*") if p.is_file() or not any(p.iterdir())}
    named = {}
    for name in expected:
        matches = fnmatch.filter(found, name) if SHORT in name else [name] if name in found else []
        if len(matches) == 1:
            named[name] = matches[0]
    if set(found) != set(named.values()) or len(named) != len(expected):
        problems.append(f"files {sorted(found)}, expected {sorted(expected)}")
    for name, content in expected.items():
        path = found.get(named.get(name))
        if path is None or content is None:
            continue
        if content == FOLDER:
            if not path.is_dir():
                problems.append(f"{name} is no longer a folder")
        elif isinstance(content, Bmp):
            problem = content.problem(path.read_bytes())
            if problem:
                problems.append(f"{name} {problem}")
        elif path.read_bytes() != content:
            problems.append(f"{name} was changed")
    return problems


def run_case(folder, files, args, status, out_parts, err_parts, after, code_page=932):
    write_files(folder, files)
    environment = dict(os.environ, ECG_WINE_CODE_PAGE=str(code_page))
    with open("/dev/full" if FULL_STDOUT in args else os.devnull, "wb") as full:
        result = subprocess.run([WINE_RUN, PREFIX, HOST] + [a for a in args if a != FULL_STDOUT], cwd=folder,
                                stdout=full if FULL_STDOUT in args else subprocess.PIPE, stderr=subprocess.PIPE,
                                env=environment, timeout=300)
    result.stdout = result.stdout or b""
    out = result.stdout.decode("utf-8", "replace")
    err = result.stderr.decode("utf-8", "replace")
    problems = []
    if result.returncode != status:
        problems.append(f"exit status {result.returncode}, expected {status}")
    problems += [f"stdout lacks {p!r}: {out!r}" for p in out_parts if p not in out]
    problems += [f"stderr lacks {p!r}: {err!r}" for p in err_parts if p not in err]
    if not err_parts and err:
        problems.append(f"unexpected stderr {err!r}")
    if "%1" in err:
        problems.append(f"an insert left in a message: {err!r}")
    if "\r" in out + err:
        problems.append(f"a '\\r' in the output: {out!r} {err!r}")
    if after is not None:
        problems += check_files(folder, after)
    return problems


def run_in_own_folder(case, code_page=932):
    name, files, args, status, out_parts, err_parts, after = case
    with tempfile.TemporaryDirectory() as scratch:
        return [f"{name}: {p}" for p in
                run_case(pathlib.Path(scratch), files, args, status, out_parts, err_parts, after, code_page)]


def main():
    # Each start of Wine takes seconds: the cases run side by side, each in
    # its own folder.
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        runs = [(case, 932) for case in CASES] + [(case, code_page) for code_page, case in NAME_CASES]
        problems = [p for found in pool.map(lambda run: run_in_own_folder(*run), runs) for p in found]
    return report(problems, f"{len(runs)} cases")


if __name__ == "__main__":
    sys.exit(main())

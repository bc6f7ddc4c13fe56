#!/usr/bin/env python3
"""The converter on names beyond ASCII, in every archive kind and on disk,
one row of the table per case.

usage: converter_names.py ECGCONV [WINE_RUN PREFIX]

Each archive holds the same pictures under Japanese names: 表 and ソ, whose
Shift-JIS bytes end in 0x5C, at the top and as a folder; 絵 (0x8A 0x47)
beside 拡.EPL (0x8A 0x67), which differ only in what would be the case of a
second byte; and where the kind keeps Unicode, café, all of whose
characters are Latin-1. The Unicode kinds (7z, a ZIP flagged UTF-8, pax and
a plain tar of UTF-8 bytes) are written by 7z and Python; the Shift-JIS
kinds (an unflagged ZIP, a tar of the bytes, and LZH at header levels 0, 1
and 2 by jlha in a Japanese locale) keep the X680x0's bytes. Every picture
must come out whole, under its own name, coloured from its own palette:
natively as the bytes stored, on Windows as text. With WINE_RUN and PREFIX,
ECGCONV is the Windows build's ecgconv.exe, run through scripts/wine-run.
"""
import io
import os
import subprocess
import sys
import tarfile
import zipfile

from converter_checks import Case, Out, check, summary
from converter_run import TIMEOUT, Build
from fixture_recipes import eel_palette, picture, write_files
from report import report

BUILD = Build(sys.argv[1:])

# name: (its bytes' seed, the palette that must colour it, or None for a palette)
FILES = {
    "表.ECG": (1, "表.epl"), "表.epl": (1, None),
    "ソ/表示.ECG": (2, "ソ/default.epl"), "ソ/default.epl": (2, None),
    "絵.ECG": (3, "default.epl"), "拡.EPL": (3, None), "default.epl": (4, None),
}
LATIN = {"café.ECG": (5, "café.EPL"), "café.EPL": (5, None)}
SJIS_HINT = "ecgconv: 3 names are Shift-JIS bytes, written as they are; --utf8-names writes them as UTF-8"


def data_of(name, files):
    seed, palette = files[name]
    return picture(4 + seed, 3, seed=seed) if palette else eel_palette(seed)


def made(name):
    """Where a case keeps the bytes of `name`: an ASCII name."""
    return "made/" + name.encode().hex()


def stage(root, files, source=None):
    """Each file under made/, and with `source` in that folder under its
    own name (UTF-8 on disk) for an archiver to pack."""
    for name in files:
        write_files(root, {made(name): data_of(name, files)})
        if source:
            write_files(root / source, {name: data_of(name, files)})


def zip_unicode(root, files):
    with zipfile.ZipFile(root / "A.ZIP", "w") as out:  # non-ASCII names: flagged UTF-8
        for name in files:
            out.writestr(name, data_of(name, files))


class ShiftJisInfo(zipfile.ZipInfo):
    """A ZIP entry named in Shift-JIS bytes, not flagged, as DOS and Windows
    archivers in Japan wrote them."""

    def _encodeFilenameFlags(self):
        return self.filename.encode("cp932"), self.flag_bits


def zip_shift_jis(root, files):
    with zipfile.ZipFile(root / "A.ZIP", "w") as out:
        for name in files:
            out.writestr(ShiftJisInfo(name), data_of(name, files))


def tar_of(encoding, form):
    def make(root, files):
        with tarfile.open(root / "A.TAR", "w", format=form, encoding=encoding) as out:
            for name in files:
                data = data_of(name, files)
                info = tarfile.TarInfo(name)
                info.size = len(data)
                out.addfile(info, io.BytesIO(data))
    return make


def seven_zip(root, files):
    stage(root, files, "src")
    subprocess.run(["7z", "a", "-bd", str(root / "A.7Z")] + list(files), cwd=root / "src", check=True,
                   timeout=TIMEOUT, stdout=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C.UTF-8"))


def lzh(command):
    def make(root, files):
        stage(root, files, "src")
        subprocess.run(["jlha", command, str(root / "A.LZH")] + list(files), cwd=root / "src", check=True,
                       timeout=TIMEOUT, stdout=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="ja_JP.UTF-8"))
    return make


def setup_of(maker, files):
    def setup(root):
        stage(root, files)
        maker(root, files)
    return setup


def written(name, shift_jis):
    """An output's path as the build writes it: natively a Shift-JIS name
    stays its bytes, on Windows every name is text."""
    stem = "out/" + name[:-4] + ".png"
    return BUILD.raw(stem.encode("cp932")) if shift_jis and not BUILD.windows else stem


def archive_case(kind, maker, archive, shift_jis):
    files = dict(FILES) if shift_jis else dict(FILES, **LATIN)
    pictures = [name for name, (_, palette) in files.items() if palette]
    outputs = {written(name, shift_jis): Out(made(name), made(files[name][1])) for name in pictures}
    errors = [summary(len(pictures))] + ([SJIS_HINT] if shift_jis and not BUILD.windows else [])
    return Case(f"{kind}: every name read whole, each picture coloured from its own palette",
                setup_of(maker, files), ["-r", "-o", "out", archive], 0, errors, outputs)


# A Linux name of Shift-JIS bytes (絵, no 0x5C), which Wine lists with
# U+FFFD for each byte it cannot read and still opens through its own
# matching: Windows refuses it by name rather than write the replacement.
RAW = b"\x8a\x47.ECG"


def raw_file_name(root):
    write_files(root, {os.fsdecode(b"raw/" + RAW): picture(3, 2, seed=6), "raw/default.epl": eel_palette(6),
                       "raw/OK.ECG": picture(2, 2, seed=7), "made/raw": picture(3, 2, seed=6)})


OK_OUTPUT = {"out/OK.png": Out("raw/OK.ECG", "raw/default.epl")}


def raw_palette_name(root):
    """拡.EPL as raw Shift-JIS bytes beside a picture it does not colour."""
    write_files(root, {os.fsdecode(b"raw/\x8a\x67.EPL"): eel_palette(8), "raw/default.epl": eel_palette(6),
                       "raw/OK.ECG": picture(2, 2, seed=7)})

CASES = [
    archive_case("7z", seven_zip, "A.7Z", False),
    archive_case("ZIP flagged UTF-8", zip_unicode, "A.ZIP", False),
    archive_case("pax tar", tar_of("utf-8", tarfile.PAX_FORMAT), "A.TAR", False),
    archive_case("tar of UTF-8 bytes", tar_of("utf-8", tarfile.GNU_FORMAT), "A.TAR", False),
    archive_case("ZIP of Shift-JIS bytes, unflagged", zip_shift_jis, "A.ZIP", True),
    archive_case("tar of Shift-JIS bytes", tar_of("cp932", tarfile.GNU_FORMAT), "A.TAR", True),
    archive_case("LZH level 0", lzh("az0"), "A.LZH", True),
    archive_case("LZH level 1", lzh("a1"), "A.LZH", True),
    archive_case("LZH level 2", lzh("a"), "A.LZH", True),
    Case("a raw Shift-JIS file name: written as its bytes", raw_file_name, ["-o", "out", "raw"], 0,
         [summary(2), SJIS_HINT.replace("3 names are", "1 name is")],
         dict(OK_OUTPUT, **{BUILD.raw(b"out/\x8a\x47.png"): Out("made/raw", "raw/default.epl")}), windows=False),
    Case("Windows: a raw Shift-JIS file name in a folder refused by name, not written with U+FFFD",
         raw_file_name, ["-o", "out", "raw"], 1,
         ["ecgconv: raw/\ufffdG.ECG: cannot open: the system's file calls cannot take its name",
          summary(1, failed=1)], OK_OUTPUT, native=False),
    Case("... and named by a wildcard", raw_file_name, ["-o", "out", "raw/*.ECG"], 1,
         ["ecgconv: raw/\ufffdG.ECG: cannot open: ", summary(1, failed=1)], OK_OUTPUT, native=False),
    Case("Windows: a raw Shift-JIS palette name passed over as a palette, no failure", raw_palette_name,
         ["-v", "-o", "out", "raw"], 0,
         ["ecgconv: raw/\ufffdg.EPL: passed over: cannot open: the system's file calls cannot take its name "
          "(named as a palette)"], OK_OUTPUT, native=False),
]


def main():
    cases = [case for case in CASES if case.runs_on(BUILD)]
    problems = [p for case in cases for p in check(case, BUILD)]
    return report(problems, f"{len(cases)} cases")


if __name__ == "__main__":
    sys.exit(main())

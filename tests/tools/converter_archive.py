#!/usr/bin/env python3
"""The converter on whole archives, one row of the table per case.

usage: converter_archive.py ECGCONV [WINE_RUN PREFIX]

With WINE_RUN and PREFIX, ECGCONV is the Windows build's ecgconv.exe, run
through scripts/wine-run in that prefix: the cases that exist on Windows
run with the arguments and the expected messages written with Windows
separators, names in code page 932, and the exit statuses Windows gives.
Each case builds its own files (from fixture_recipes) in a fresh temporary
folder, runs the converter there (converter_run) and checks what it did
(converter_checks): exit status, stderr, stdout, the files that appeared,
and each output's pixels and colours.
"""
import calendar
import os
import signal
import sys

from converter_checks import (GREY_RAMP, NO_PALETTE, Case, Out, Whole, check, mode_is, modified_at, nothing_at,
                              outputs_complete, progress_interrupted, progress_line, results_said, summary,
                              unchanged)
from converter_run import (Build, interrupted_by, run_closed_pipe, run_on_terminal, run_stdout_full,
                           under_file_size_limit, run_stdout_on_terminal, run_unprivileged)
from fixture_recipes import eel_palette, noise_picture, picture, raw_palette, tail, write_files
from report import report

BUILD = Build(sys.argv[1:])
raw = BUILD.raw


# --- building the cases' files -------------------------------------------

def put(root, path, data):
    """One file; a name in bytes is given as the command line's bytes."""
    write_files(root, {raw(path) if isinstance(path, bytes) else path: data})


def newline_rows(root):
    """A picture whose every row ends in index 10, a newline's byte, so
    that a line-buffered stdout writes each BMP row out as it gets it; its
    BMP is 60 KB. Beside it, a small one."""
    put(root, "n/LINES.ECG", b"".join(bytes([1 + y % 7]) * 299 + b"\n" for y in range(200)) + tail(300, 200, b".ECG"))
    put(root, "n/SMALL.ECG", picture(3, 3, seed=49))
    put(root, "n/default.epl", eel_palette(48))


def mixed_folder(root):
    """Pictures known by their tails, palettes in any case, other files."""
    put(root, "pics/CAT.ECG", picture(5, 3, seed=1))
    put(root, "pics/cat.epl", eel_palette(1))                  # companion in lower case
    put(root, "pics/DOG.PIC", picture(4, 4, seed=2))           # a picture by its tail only
    put(root, "pics/Default.EPL", raw_palette(2))              # default.epl in mixed case
    put(root, "pics/NOTES.ECG", b"not a picture at all, only text\n" * 3)
    put(root, "pics/tiny", b"short")
    put(root, "pics/SPARE.EPL", eel_palette(3))                # a palette nobody uses


def tree(root, top="tree"):
    put(root, f"{top}/A.ECG", picture(3, 2, seed=4))
    put(root, f"{top}/A.EPL", eel_palette(4))
    put(root, f"{top}/sub/B.ECG", picture(2, 5, seed=5))
    put(root, f"{top}/sub/b.epl", raw_palette(5))
    put(root, f"{top}/sub/deeper/C.ECG", picture(6, 1, seed=6))
    put(root, f"{top}/sub/deeper/DEFAULT.EPL", eel_palette(6))


def tree_outputs(prefix, top="tree"):
    return {f"{prefix}A.png": Out(f"{top}/A.ECG", f"{top}/A.EPL"),
            f"{prefix}sub/B.png": Out(f"{top}/sub/B.ECG", f"{top}/sub/b.epl"),
            f"{prefix}sub/deeper/C.png": Out(f"{top}/sub/deeper/C.ECG", f"{top}/sub/deeper/DEFAULT.EPL")}


def tree_with_links(root):
    tree(root)
    put(root, "other/D.ECG", picture(2, 2, seed=7))
    put(root, "other/D.EPL", eel_palette(7))
    os.symlink("..", root / "tree/sub/up")           # back up the tree
    for name in ["here", "again", "still"]:          # to itself: followed round, 3 ** 40 visits
        os.symlink(".", root / "tree/sub/deeper" / name)
    os.symlink("../other", root / "tree/outside")    # a folder elsewhere: followed once
    os.symlink("../A.ECG", root / "tree/sub/A-again.ECG")  # a file reached twice


def favourites(root, second_name):
    """A picture in DISK1 that BEST reaches by a second name (a symbolic or
    a hard link), and a picture no palette colours."""
    put(root, "fav/DISK1/CAT.ECG", picture(4, 3, seed=30))
    put(root, "fav/DISK1/CAT.EPL", eel_palette(30))
    put(root, "fav/DISK1/DOG.ECG", picture(3, 2, seed=31))
    (root / "fav/BEST").mkdir()
    second_name(root)


def favourites_linked(root):
    favourites(root, lambda r: os.symlink("../DISK1/CAT.ECG", r / "fav/BEST/cat-link.ECG"))


def favourites_hard_linked(root):
    favourites(root, lambda r: os.link(r / "fav/DISK1/CAT.ECG", r / "fav/BEST/CAT.ECG"))


def passed_over_kinds(root):
    """Beside a picture: what a folder's listing holds that is none."""
    put(root, "d/GOOD.ECG", picture(3, 3, seed=32))
    put(root, "d/GOOD.EPL", eel_palette(32))
    put(root, "d/NOTE.ECG", b"not a picture at all, only text\n")
    put(root, "d/LOCKED.ECG", picture(2, 2, seed=33))
    os.chmod(root / "d/LOCKED.ECG", 0)
    os.symlink("GONE.ECG", root / "d/LOST.ECG")
    put(root, "d/notes.txt", b"not named .ECG: no count\n")
    put(root, "d/LOCKED.EPL", eel_palette(33))  # a palette's name: not counted
    os.chmod(root / "d/LOCKED.EPL", 0)


def unreadable_palettes(root):
    """Pictures whose own palettes are there but cannot be read (one in
    another letter case), beside a default.epl; and one with neither."""
    put(root, "m/Mixed.ECG", picture(3, 3, seed=40))
    put(root, "m/Mixed.EPL", eel_palette(40))
    put(root, "m/CASE.ECG", picture(2, 3, seed=41))
    put(root, "m/case.epl", eel_palette(41))
    put(root, "m/Default.EPL", eel_palette(42))
    put(root, "n/ALONE.ECG", picture(2, 2, seed=43))
    put(root, "n/default.epl", eel_palette(43))
    for name in ["m/Mixed.EPL", "m/case.epl", "n/default.epl"]:
        os.chmod(root / name, 0)


def short_palettes(root):
    """Companions that give fewer than 256 colours: empty, 100 bytes (50
    colours), and an EEL palette of 16 entries, one shared by two pictures."""
    put(root, "b/BADPAL.ECG", picture(4, 4, seed=44))
    put(root, "b/BADPAL.EPL", b"")
    put(root, "b/Default.EPL", eel_palette(44))            # not used for an empty companion
    put(root, "b/SHORT.ECG", picture(4, 4, seed=45))
    put(root, "b/SHORT.EPL", raw_palette(45)[:100])
    put(root, "c/A.ECG", picture(3, 2, seed=46))
    put(root, "c/B.ECG", picture(2, 3, seed=47))
    put(root, "c/default.epl", raw_palette(46)[:32] + tail(16, 1, b".EPL"))


def not_pictures(root):
    put(root, "d/GOOD.ECG", picture(3, 3, seed=32))
    put(root, "d/GOOD.EPL", eel_palette(32))
    for name in ["EMPTY.ECG", "NOTE.ecg", "PAL.ECG"]:
        put(root, f"d/{name}", eel_palette(34) if name == "PAL.ECG" else b"only text\n" * (name != "EMPTY.ECG"))


def palette_linked_to_itself(root):
    put(root, "ff/DOG.ECG", picture(4, 4, seed=35))
    os.symlink("DOG.EPL", root / "ff/DOG.EPL")


def tree_and_palettes(root):
    tree(root)
    put(root, "palettes/ONLY.EPL", eel_palette(1))


def tree_only_subfolders(root):
    tree(root, "top/tree")
    put(root, "top/notes.txt", b"pictures are in tree/\n")


def output_inside(root):
    tree(root)
    put(root, "tree/png/OLD.ECG", picture(2, 2, seed=8))   # in the output folder: never read


SOLIDUS_FOLDER = b"\x83\x5c"          # ソ in code page 932: its second byte is a backslash
SOLIDUS_PICTURE = b"\x95\x5c.ECG"     # 表
SOLIDUS_OTHER = b"\x8b\x5c\x8b\x5c.ECG"


def solidus_names(root):
    folder = SOLIDUS_FOLDER + b"/"
    put(root, folder + SOLIDUS_PICTURE, picture(4, 3, seed=9))
    put(root, folder + b"\x95\x5c.epl", eel_palette(9))
    put(root, folder + SOLIDUS_OTHER, picture(3, 3, seed=10))
    put(root, folder + b"DEFAULT.EPL", raw_palette(10))


# Names NTFS holds that code page 932 cannot spell (ü, Ω, é, 😀 beyond
# U+FFFF), beside one it can whose second byte there is 0x5C (表).
WIDE_NAMES = ["ü", "Ω-ü-é", "漢字😀", "表"]


def wide_names(root):
    for i, name in enumerate(WIDE_NAMES):
        put(root, f"uu/{name}.ECG", picture(3 + i, 2, seed=30 + i))
    put(root, "uu/ü.EPL", eel_palette(30))
    put(root, "uu/default.epl", eel_palette(31))


def wide_outputs(folder):
    return {f"{folder}/{n}.png": Out(f"uu/{n}.ECG", "uu/ü.EPL" if n == "ü" else "uu/default.epl")
            for n in WIDE_NAMES}


def wide_results(folder):
    return [f"uu/{n}.ECG -> {folder}/{n}.png" for n in WIDE_NAMES]


def unusable_name(root):
    """A Linux name of code page 932 bytes (表 as copied off a disk), which
    Wine shows as U+FFFD and a backslash: no Windows call can open it."""
    wide_names(root)
    write_files(root, {os.fsdecode(b"uu/\x95\x5c.ECG"): picture(2, 2, seed=35)})


# Names Windows takes for a device, whatever their extension or trailing
# spaces; on a Linux disk they are files like any other. Beside them names
# that are none (COM0: the rule's digits are 1 to 9, and Wine opens it as a file).
DEVICE_NAMES = ["Aux.txt.ECG", "COM1.ECG", "CON.ECG", "CONIN$.ECG", "LPT9.ECG", "PRN .ECG", "nul.ECG"]
NO_DEVICE_NAMES = ["COM0.ECG", "CONSOLE.ECG", "LPT10.ECG", "NULL.ECG"]


def device_names(root):
    for i, name in enumerate(DEVICE_NAMES + NO_DEVICE_NAMES):
        put(root, f"dv/{name}", picture(2 + i, 2, seed=50 + i))
    put(root, "dv/default.epl", eel_palette(50))


def device_outputs(names):
    return {f"out/{n[:-4]}.png": Out(f"dv/{n}", "dv/default.epl") for n in names}


# 275 bytes in UTF-8 but 95 characters: a path Windows takes.
WIDE_FOLDER, WIDE_PICTURE = "表" * 80, "表" * 10


def wide_long_path(root):
    put(root, f"{WIDE_FOLDER}/{WIDE_PICTURE}.ECG", picture(3, 3, seed=36))
    put(root, f"{WIDE_FOLDER}/{WIDE_PICTURE}.EPL", eel_palette(36))


LONG = "a" * 100 + "/" + "b" * 100 + "/" + "c" * 100
NEAR_LIMIT = "N" * 246 + ".ECG"  # a 250-byte name: the output's is 250 bytes too


def long_names(root):
    put(root, f"long/{LONG}/PIC.ECG", picture(3, 3, seed=11))
    put(root, f"long/{LONG}/pic.EPL", eel_palette(11))
    put(root, f"long/{NEAR_LIMIT}", picture(2, 3, seed=12))
    put(root, f"long/{NEAR_LIMIT[:-4]}.EPL", eel_palette(12))


def linked_picture(root):
    put(root, "real/REAL.ECG", picture(4, 2, seed=13))
    put(root, "real/REAL.EPL", eel_palette(13))
    (root / "links").mkdir()
    os.symlink("../real/REAL.ECG", root / "links/SHOWN.ECG")


def folder_named_like_palette(root):
    put(root, "p/CAT.ECG", picture(3, 3, seed=14))
    (root / "p/CAT.EPL").mkdir()
    (root / "p/CAT.EPL/inside").write_bytes(eel_palette(1))
    put(root, "p/default.epl", eel_palette(14))


def fifo_default(root):
    put(root, "p/CAT.ECG", picture(3, 3, seed=15))
    os.mkfifo(root / "p/default.epl")


def fifo_inputs(root):
    put(root, "p/CAT.ECG", picture(3, 3, seed=15))
    put(root, "p/CAT.EPL", eel_palette(15))
    os.mkfifo(root / "p/PIPE.ECG")
    os.mkfifo(root / "pipe.ECG")


def existing_output(root):
    mixed_folder(root)
    put(root, "out/CAT.png", b"the owner's own file\n")


def output_named_like_input(root):
    put(root, "q/X.ECG", picture(3, 3, seed=16))
    put(root, "q/X.png", picture(2, 2, seed=17))  # an ECG picture named like X.ECG's output
    put(root, "q/X.EPL", eel_palette(16))


def no_palette(root):
    put(root, "dark/DARK.ECG", picture(4, 4, seed=18))


def short_pictures(root):
    put(root, "s/HALF.ECG", picture(7, 4, rows=2, seed=19))    # 14 bytes short: all filled by the tail
    put(root, "s/LITTLE.ECG", picture(7, 10, rows=2, seed=20))  # 56 short: 32 from the tail, 24 zero
    put(root, "s/ONE.ECG", picture(5, 5, seed=21)[1:])          # 1 byte short
    put(root, "s/default.epl", eel_palette(19))


def many_large(root):
    for i in range(30):
        # Noise, so that each takes the encoder a while: the signal comes
        # while one is being written.
        put(root, f"big/P{i:02}.ECG", noise_picture(1600, 1600, seed=22 + i))
        put(root, f"big/P{i:02}.EPL", eel_palette(i))


def dash_folder(root):
    tree(root, "-tree")


def palette_named_like_output(root):
    put(root, "q/X.ECG", picture(3, 3, seed=16))
    put(root, "q/X.png", raw_palette(16))  # the palette given, where X.ECG's output goes


def no_palette_and_one_given(root):
    put(root, "dark/DARK.ECG", picture(4, 4, seed=18))
    put(root, "dark/DIM.ECG", picture(3, 2, seed=23))
    put(root, "palettes/ONLY.EPL", eel_palette(23))


def warnings_of_each_kind(root):
    put(root, "dark/DARK.ECG", picture(4, 4, seed=18))           # no palette
    put(root, "dark/HALF.ECG", picture(7, 4, rows=2, seed=19))   # no palette, short
    put(root, "dark/SKIP.ECG", picture(2, 2, seed=24))
    put(root, "out/SKIP.png", b"the owner's own file\n")       # exists


def wide_picture(root):
    put(root, "w/WIDE.ECG", picture(512, 2, seed=25))
    put(root, "w/WIDE.EPL", eel_palette(25))


def companion_with_a_longer_name(root):
    put(root, "p/CAT.ECG", picture(3, 3, seed=26))
    put(root, "p/cat.epl.bak", eel_palette(26))  # no companion: its name goes on
    put(root, "p/default.epl", eel_palette(27))


CAT_TIME = calendar.timegm((1992, 3, 14, 12, 0, 0))  # a picture from 1992
DOG_TIME = calendar.timegm((1989, 11, 2, 8, 30, 15))


def dated_pictures(root):
    mixed_folder(root)
    os.utime(root / "pics/CAT.ECG", (CAT_TIME, CAT_TIME))
    os.utime(root / "pics/DOG.PIC", (DOG_TIME, DOG_TIME))


def largest_picture(root):
    put(root, "h/HUGE.ECG", picture(65535, 65535, rows=0))  # the tail alone: no data at all
    put(root, "h/HUGE.EPL", eel_palette(28))
    put(root, "h/A0.ECG", picture(0, 16))
    put(root, "h/LIMIT.ECG", picture(32768, 32768, rows=0))  # 2 ** 30 pixels: the most converted


# Names a Linux file system holds with control characters in them.
CONTROL_NAMES = {"a\nb": "a\\nb", "tab\there": "tab\\there", "\x1b[31mred": "\\033[31mred", "back\\sl\x7f": "back\\\\sl\\177"}


def control_names(root):
    for i, name in enumerate(CONTROL_NAMES):
        put(root, f"cc/{name}.ECG", picture(2, 2, seed=50 + i))
    put(root, "cc/plain\\name.ECG", picture(2, 2, seed=49))  # a backslash alone: as it is
    put(root, "cc/default.epl", eel_palette(49))


def palettes_as_outputs(root):
    put(root, "fz/A.ECG", picture(3, 3, seed=29))
    put(root, "fz/A.EPL", eel_palette(29))
    put(root, "fz/sub/B.ECG", picture(2, 2, seed=30))
    put(root, "fz/sub/default.epl", eel_palette(30))


def blocked_subfolder(root):
    tree(root)
    put(root, "tree/sub/B2.ECG", picture(3, 3, seed=31))
    put(root, "tree/sub/B2.EPL", eel_palette(31))
    put(root, "out/sub", b"a file where the mirrored folder goes\n")


SJIS_FOLDER = "\u30bd".encode("cp932")  # ソ, second byte 0x5C
SJIS_PICTURE = "\u8868".encode("cp932")  # 表
UTF8_PICTURE = "\u732b".encode("utf-8")  # 猫, already UTF-8


def shift_jis_names(root):
    put(root, b"sj/" + SJIS_FOLDER + b"/" + SJIS_PICTURE + b".ECG", picture(4, 3, seed=32))
    put(root, b"sj/" + SJIS_FOLDER + b"/" + SJIS_PICTURE + b".epl", eel_palette(32))
    put(root, b"sj/" + UTF8_PICTURE + b".ECG", picture(3, 2, seed=33))
    put(root, "sj/CAT.ECG", picture(2, 2, seed=34))
    put(root, "sj/default.epl", eel_palette(33))


SJ_IN = "sj/" + raw(SJIS_FOLDER) + "/" + raw(SJIS_PICTURE)
SJ_OTHERS = {"out/" + raw(UTF8_PICTURE) + ".png": Out("sj/" + raw(UTF8_PICTURE) + ".ECG", "sj/default.epl"),
             "out/CAT.png": Out("sj/CAT.ECG", "sj/default.epl")}
SJIS_HINT = "ecgconv: 1 name is Shift-JIS bytes, written as they are; --utf8-names writes them as UTF-8"


# --- the table ---------------------------------------------------------------

S = raw(SOLIDUS_FOLDER)
MIXED_SUMMARY = summary(2, passed=["1 passed over: not an ECG picture"])  # NOTES.ECG
MIXED_OUT = {"out/CAT.png": Out("pics/CAT.ECG", "pics/cat.epl"), "out/DOG.png": Out("pics/DOG.PIC", "pics/Default.EPL")}

CASES = [
    Case("a folder: pictures by their tails, palettes in any case, others passed over", mixed_folder,
         ["-o", "out", "pics"], 0, [MIXED_SUMMARY], MIXED_OUT),
    Case("a file named is converted whatever its extension", mixed_folder, ["pics/DOG.PIC"], 0, [],
         {"pics/DOG.png": Out("pics/DOG.PIC", "pics/Default.EPL")}),
    Case("without -r a folder's subfolders are passed over", tree, ["-o", "out", "tree"], 0, [],
         {"out/A.png": Out("tree/A.ECG", "tree/A.EPL")}),
    Case("-r mirrors the tree under -o", tree, ["-r", "-o", "out", "tree"], 0, [summary(3)], tree_outputs("out/")),
    Case("-o two levels deep that does not exist: made with its parents", tree,
         ["-r", "-o", "new/deeper/out", "tree"], 0, [summary(3)], tree_outputs("new/deeper/out/")),
    Case("-r without -o writes beside each picture", tree, ["--recursive", "tree"], 0, [summary(3)],
         tree_outputs("tree/")),
    Case("-r goes through no link to a folder; a link to a file is a name of its own", tree_with_links,
         ["-r", "-o", "out", "tree"], 0, [summary(4, passed=["5 passed over: links to folders (-L follows links)"])],
         dict(tree_outputs("out/"), **{"out/sub/A-again.png": Out("tree/A.ECG", "tree/A.EPL")}), windows=False),
    Case("-L follows links to folders, each folder once, none followed round", tree_with_links,
         ["-r", "-L", "-o", "out", "tree"], 0, [summary(5, passed=["4 passed over: folders met before"])],
         dict(tree_outputs("out/"), **{"out/sub/A-again.png": Out("tree/A.ECG", "tree/A.EPL"),
                                       "out/outside/D.png": Out("other/D.ECG", "other/D.EPL")}), windows=False),
    Case("-v names each folder link passed over", tree_with_links, ["-v", "-r", "-o", "out", "tree/sub"], 0,
         ["ecgconv: tree/sub/deeper/again: passed over: a link to a folder; not followed (-L follows links)",
          "tree/sub/deeper/here: passed over: a link to a folder", "tree/sub/deeper/still: passed over: a link",
          "ecgconv: tree/sub/up: passed over: a link to a folder",
          summary(3, passed=["4 passed over: links to folders (-L follows links)"])],
         {"out/B.png": Out("tree/sub/B.ECG", "tree/sub/b.epl"), "out/A-again.png": Out("tree/A.ECG", "tree/A.EPL"),
          "out/deeper/C.png": Out("tree/sub/deeper/C.ECG", "tree/sub/deeper/DEFAULT.EPL")}, windows=False),
    Case("a picture a link also reaches keeps its own output, coloured by its own name's rules", favourites_linked,
         ["-r", "-o", "favo", "fav"], 0, ["fav/DISK1/DOG.ECG: no palette found", summary(3, without=1)],
         {"favo/BEST/cat-link.png": Out("fav/DISK1/CAT.ECG", "fav/DISK1/CAT.EPL"),
          "favo/DISK1/CAT.png": Out("fav/DISK1/CAT.ECG", "fav/DISK1/CAT.EPL"),
          "favo/DISK1/DOG.png": Out("fav/DISK1/DOG.ECG", NO_PALETTE)}, windows=False),
    Case("a link and its target named: each its own output", favourites_linked,
         ["-o", "out", "fav/BEST/cat-link.ECG", "fav/DISK1/CAT.ECG"], 0, [summary(2)],
         {"out/cat-link.png": Out("fav/DISK1/CAT.ECG", "fav/DISK1/CAT.EPL"),
          "out/CAT.png": Out("fav/DISK1/CAT.ECG", "fav/DISK1/CAT.EPL")}, windows=False),
    Case("a second hard link keeps its own output; its own name finds no palette", favourites_hard_linked,
         ["-r", "-o", "favo", "fav"], 0,
         ["fav/BEST/CAT.ECG: no palette found", "fav/DISK1/DOG.ECG: no palette found", summary(3, without=2)],
         {"favo/BEST/CAT.png": Out("fav/BEST/CAT.ECG", NO_PALETTE),
          "favo/DISK1/CAT.png": Out("fav/DISK1/CAT.ECG", "fav/DISK1/CAT.EPL"),
          "favo/DISK1/DOG.png": Out("fav/DISK1/DOG.ECG", NO_PALETTE)}),
    Case("two names of one file bound for one output: the second refused, naming both", favourites_hard_linked,
         ["-o", "out", "fav/DISK1/CAT.ECG", "fav/BEST/CAT.ECG"], 1,
         ["ecgconv: out/CAT.png: already written from fav/DISK1/CAT.ECG in this call; not overwritten with "
          "fav/BEST/CAT.ECG", summary(1, failed=1)], {"out/CAT.png": Out("fav/DISK1/CAT.ECG", "fav/DISK1/CAT.EPL")}),
    Case("passed over in a folder: each kind counted; an unreadable file named, a failure", passed_over_kinds,
         ["-o", "out", "d"], 1,
         ["ecgconv: d/LOCKED.ECG: cannot open: Permission denied",
          summary(1, failed=1, passed=["1 passed over: not an ECG picture", "1 passed over: a dangling link"])],
         {"out/GOOD.png": Out("d/GOOD.ECG", "d/GOOD.EPL")}, runner=run_unprivileged, windows=False),
    Case("... and with -v each named, with why, the palette uncounted", passed_over_kinds, ["-v", "-o", "out", "d"], 1,
         ["ecgconv: d/LOCKED.ECG: cannot open: Permission denied",
          "ecgconv: d/LOCKED.EPL: passed over: cannot open: Permission denied (named as a palette)",
          "ecgconv: d/LOST.ECG: passed over: a dangling link (No such file or directory)",
          "ecgconv: d/NOTE.ECG: passed over: not an ECG picture",
          summary(1, failed=1, passed=["1 passed over: not an ECG picture", "1 passed over: a dangling link"])],
         {"out/GOOD.png": Out("d/GOOD.ECG", "d/GOOD.EPL")}, runner=run_unprivileged, windows=False),
    Case("... and with -q the unreadable file is still named", passed_over_kinds, ["-q", "-o", "out", "d"], 1,
         ["ecgconv: d/LOCKED.ECG: cannot open: Permission denied"],
         {"out/GOOD.png": Out("d/GOOD.ECG", "d/GOOD.EPL")}, runner=run_unprivileged, windows=False),
    Case("a picture's own palette unreadable, in any case: named, and what coloured it instead",
         unreadable_palettes, ["-o", "out", "m", "n"], 0,
         ["ecgconv: m/case.epl: cannot read palette: Permission denied; m/CASE.ECG is coloured from m/Default.EPL "
          "instead",
          "ecgconv: m/Mixed.EPL: cannot read palette: Permission denied; m/Mixed.ECG is coloured from m/Default.EPL "
          "instead",
          "ecgconv: n/default.epl: cannot read palette: Permission denied; n/ALONE.ECG has no other",
          "ecgconv: n/ALONE.ECG: no palette found: colours are black", summary(3, without=1)],
         {"out/CASE.png": Out("m/CASE.ECG", "m/Default.EPL"), "out/Mixed.png": Out("m/Mixed.ECG", "m/Default.EPL"),
          "out/ALONE.png": Out("n/ALONE.ECG", NO_PALETTE)}, runner=run_unprivileged, windows=False),
    Case("... and --info says so too", unreadable_palettes, ["--info", "m/Mixed.ECG"], 0,
         ["ecgconv: m/Mixed.EPL: cannot read palette: Permission denied; m/Mixed.ECG is coloured from m/Default.EPL"],
         stdout=["m/Mixed.ECG: 3 x 3, palette m/Default.EPL"], runner=run_unprivileged, windows=False),
    Case("palettes of fewer than 256 colours: each named once with how many, the rest black", short_palettes,
         ["-o", "out", "b", "c"], 0,
         ["ecgconv: b/BADPAL.EPL: holds 0 of 256 colours; all are black (default.epl is not used in its place)",
          "ecgconv: b/SHORT.EPL: holds 50 of 256 colours; the rest are black",
          "ecgconv: c/default.epl: holds 16 of 256 colours; the rest are black", summary(4)],
         {"out/BADPAL.png": Out("b/BADPAL.ECG", NO_PALETTE), "out/SHORT.png": Out("b/SHORT.ECG", "b/SHORT.EPL"),
          "out/A.png": Out("c/A.ECG", "c/default.epl"), "out/B.png": Out("c/B.ECG", "c/default.epl")}),
    Case("... and a --palette file that gives fewer", short_palettes, ["-p", "b/SHORT.EPL", "-O", "x.png", "c/A.ECG"],
         0, ["ecgconv: b/SHORT.EPL: holds 50 of 256 colours; the rest are black"],
         {"x.png": Out("c/A.ECG", "b/SHORT.EPL")}),
    Case("files named .ECG that are no pictures: counted, named with --verbose", not_pictures,
         ["--verbose", "-o", "out", "d"], 0,
         ["ecgconv: d/EMPTY.ECG: passed over: not an ECG picture", "ecgconv: d/NOTE.ecg: passed over: not an ECG",
          "ecgconv: d/PAL.ECG: passed over: not an ECG picture", summary(1, passed=["3 passed over: not ECG pictures"])],
         {"out/GOOD.png": Out("d/GOOD.ECG", "d/GOOD.EPL")}),
    Case("-q: no passed-over names or counts, even with -v", not_pictures, ["-q", "-v", "-o", "out", "d"], 0, [],
         {"out/GOOD.png": Out("d/GOOD.ECG", "d/GOOD.EPL")}),
    Case("a palette that is a link to itself is no palette: --info says so", palette_linked_to_itself,
         ["--info", "ff"], 0, [], stdout=["ff/DOG.ECG: 4 x 4, no palette found: colours are black"], windows=False),
    Case("... and the picture converts, with the usual warning", palette_linked_to_itself, ["-o", "out", "ff"], 0,
         ["ecgconv: ff/DOG.ECG: no palette found: colours are black",
          summary(1, without=1, passed=["1 passed over: a dangling link"])],
         {"out/DOG.png": Out("ff/DOG.ECG", NO_PALETTE)}, windows=False),
    Case("the output folder inside the input tree is not read", output_inside, ["-r", "-o", "tree/png", "tree"], 0,
         [summary(3)], tree_outputs("tree/png/")),
    Case("raw names whose second byte is 0x5C: companion and default.epl found", solidus_names,
         ["-o", "out", S], 0, [summary(2), SJIS_HINT.replace("1 name is", "2 names are")],
         {"out/" + raw(SOLIDUS_PICTURE[:-4] + b".png"): Out(S + "/" + raw(SOLIDUS_PICTURE),
                                                                      S + "/" + raw(b"\x95\x5c.epl")),
          "out/" + raw(SOLIDUS_OTHER[:-4] + b".png"): Out(S + "/" + raw(SOLIDUS_OTHER),
                                                                    S + "/DEFAULT.EPL")},
         windows_errors=[summary(2)]),
    Case("paths over 260 bytes, a name of 250 bytes", long_names, ["-r", "-o", "out", "long"], 0, [summary(2)],
         {f"out/{LONG}/PIC.png": Out(f"long/{LONG}/PIC.ECG", f"long/{LONG}/pic.EPL"),
          f"out/{NEAR_LIMIT[:-4]}.png": Out(f"long/{NEAR_LIMIT}", f"long/{NEAR_LIMIT[:-4]}.EPL")}, windows=False),
    Case("Windows: a path over 260 bytes is refused by name, the rest converted", long_names,
         ["-r", "-o", "out", "long"], 1, [f"ecgconv: long/{LONG}: cannot open: File name too long",
                                          summary(1, failed=1)],
         {f"out/{NEAR_LIMIT[:-4]}.png": Out(f"long/{NEAR_LIMIT}", f"long/{NEAR_LIMIT[:-4]}.EPL")}, native=False),
    Case("names NTFS holds, in and out, also on stdout redirected", wide_names, ["-o", "uuout", "uu"], 0,
         [summary(4)], wide_outputs("uuout"), stdout=wide_results("uuout")),
    Case("... through wildcards", wide_names, ["-o", "out", "uu/*.ECG"], 0, [summary(4)], wide_outputs("out"),
         stdout=wide_results("out"), native=False),
    Case("... and on a console, the progress line naming each", wide_names, ["-o", "out", "uu"], 0,
         outputs=wide_outputs("out"), runner=run_on_terminal,
         # Wine's console shows a character beyond U+FFFF as two cells of
         # its own, so 漢字😀 is looked for without its last character.
         terminal=[f"[{i + 1}/4] " + BUILD.typed(f"uu/{n.rstrip('😀')}") for i, n in enumerate(WIDE_NAMES)], native=False),
    Case("Windows: a name no Windows call can open is named and counted as failed", unusable_name,
         ["-o", "out", "uu"], 1, ["ecgconv: uu/\ufffd/.ECG: cannot open: the system's file calls cannot take its name",
                                  summary(4, failed=1)], wide_outputs("out"), native=False),
    Case("names Windows takes for devices: Linux converts them", device_names, ["-o", "out", "dv"], 0,
         [summary(len(DEVICE_NAMES + NO_DEVICE_NAMES))], device_outputs(DEVICE_NAMES + NO_DEVICE_NAMES),
         windows=False),
    Case("Windows: a file named like a device, which its name cannot open, named and counted as failed",
         device_names, ["-o", "out", "dv"], 1,
         [Whole(f"ecgconv: {BUILD.typed('dv/' + n)}: cannot open: the system's file calls cannot take its name")
          for n in DEVICE_NAMES] + [summary(len(NO_DEVICE_NAMES), failed=len(DEVICE_NAMES))],
         device_outputs(NO_DEVICE_NAMES), native=False),
    Case("a path of 275 bytes in UTF-8, 95 characters: coloured by its companion", wide_long_path,
         ["-o", "out", WIDE_FOLDER], 0, [], {f"out/{WIDE_PICTURE}.png": Out(f"{WIDE_FOLDER}/{WIDE_PICTURE}.ECG",
                                                                          f"{WIDE_FOLDER}/{WIDE_PICTURE}.EPL")}),
    Case("a link to a picture is coloured from the palette beside its target", linked_picture,
         ["-o", "out", "links/SHOWN.ECG"], 0, [], {"out/SHOWN.png": Out("real/REAL.ECG", "real/REAL.EPL")},
         windows=False),
    Case("--info names the palette beside the link's target", linked_picture, ["--info", "links/SHOWN.ECG"], 0, [],
         stdout=["links/SHOWN.ECG: 4 x 2, palette ", "/real/REAL.EPL (beside the link's target)"], windows=False),
    Case("--info names each palette, and says when none colours a picture", mixed_folder,
         ["--info", "pics", "pics/NOTES.ECG"], 1, ["pics/NOTES.ECG: not an ECG picture"],
         stdout=["pics/CAT.ECG: 5 x 3, palette pics/cat.epl", "pics/DOG.PIC: 4 x 4, palette pics/Default.EPL"],
         # Windows opens a name in any case by itself: the name asked for.
         windows_stdout=["pics/CAT.ECG: 5 x 3, palette pics/CAT.EPL",
                         "pics/DOG.PIC: 4 x 4, palette pics/default.epl"]),
    Case("a folder that holds no picture is said so; a palette named is no picture", tree_and_palettes,
         ["-o", "out", "tree/sub/deeper/DEFAULT.EPL", "palettes", "tree/sub/B.ECG", "tree/sub"], 1,
         ["ecgconv: palettes: no ECG picture in it", "ecgconv: tree/sub/deeper/DEFAULT.EPL: not an ECG picture",
          summary(1, failed=1)], {"out/B.png": Out("tree/sub/B.ECG", "tree/sub/b.epl")}),
    Case("... and when there are only subfolders, that -r goes into them", tree_only_subfolders, ["-o", "out", "top"],
         0, ["ecgconv: top: no ECG picture in it (-r goes into its subfolders)"]),
    Case("the output folder named as the input too: converted into it", mixed_folder, ["-o", "pics", "pics"], 0,
         [MIXED_SUMMARY], {"pics/CAT.png": Out("pics/CAT.ECG", "pics/cat.epl"),
                        "pics/DOG.png": Out("pics/DOG.PIC", "pics/Default.EPL")}),
    Case("a folder named like a palette is passed over", folder_named_like_palette, ["-r", "-o", "out", "p"], 0, [],
         {"out/CAT.png": Out("p/CAT.ECG", "p/default.epl")}),
    Case("a FIFO named like default.epl is passed over, never waited on", fifo_default, ["-o", "out", "p"], 0,
         ["p/CAT.ECG: no palette found: colours are black",
          summary(1, without=1, passed=["1 passed over: not a regular file"])],
         {"out/CAT.png": Out("p/CAT.ECG", NO_PALETTE)},
         windows=False),
    Case("a FIFO named is refused at once; one in a folder is passed over", fifo_inputs,
         ["-o", "out", "pipe.ECG", "p"], 1, ["ecgconv: pipe.ECG: not a regular file (a FIFO); not read",
                                             summary(1, failed=1, passed=["1 passed over: not a regular file"])], {"out/CAT.png": Out("p/CAT.ECG", "p/CAT.EPL")},
         windows=False),
    Case("an existing output is left alone and named", existing_output, ["-o", "out", "pics"], 3,
         ["ecgconv: out/CAT.png: exists; left as it is (--force replaces it)",
          summary(1, skipped=1, passed=["1 passed over: not an ECG picture"])],
         {"out/DOG.png": Out("pics/DOG.PIC", "pics/Default.EPL")},
         check=unchanged("out/CAT.png", b"the owner's own file\n")),
    Case("an input failed and an output was left: the failure's status", existing_output,
         ["-o", "out", "pics", "missing.ECG"], 1,
         ["ecgconv: missing.ECG: cannot open: No such file or directory",
          "ecgconv: out/CAT.png: exists; left as it is (--force replaces it)",
          summary(1, failed=1, skipped=1, passed=["1 passed over: not an ECG picture"])],
         {"out/DOG.png": Out("pics/DOG.PIC", "pics/Default.EPL")},
         check=unchanged("out/CAT.png", b"the owner's own file\n")),
    Case("-n: an existing output passed over without a word, counted, exit 0", existing_output,
         ["-n", "-o", "out", "pics"], 0, [summary(1, kept=1, passed=["1 passed over: not an ECG picture"])], {"out/DOG.png": Out("pics/DOG.PIC", "pics/Default.EPL")},
         check=unchanged("out/CAT.png", b"the owner's own file\n")),
    Case("... and when it is the only input: nothing said at all", existing_output,
         ["--no-clobber", "-o", "out", "pics/CAT.ECG"], 0, [], check=unchanged("out/CAT.png", b"the owner's own file\n")),
    Case("--force replaces an existing output", existing_output, ["--force", "-o", "out", "pics"], 0, [MIXED_SUMMARY],
         MIXED_OUT),
    Case("an output never replaces an input of the call", output_named_like_input,
         ["--force", "q/X.ECG", "q/X.png"], 1,
         ["ecgconv: q/X.png: is an input of this call; not overwritten"] * 2 + [summary(0, failed=2)],
         check=unchanged("q/X.png", picture(2, 2, seed=17))),
    Case("... whatever the order of the arguments", output_named_like_input, ["q/X.png", "q/X.ECG"], 1,
         ["ecgconv: q/X.png: is an input of this call; not overwritten"] * 2 + [summary(0, failed=2)],
         check=unchanged("q/X.png", picture(2, 2, seed=17))),
    Case("... also when found in a folder", output_named_like_input, ["q"], 1,
         ["ecgconv: q/X.png: is an input of this call; not overwritten"] * 2 + [summary(0, failed=2)],
         check=unchanged("q/X.png", picture(2, 2, seed=17))),
    Case("... nor the --palette file, even with --force", palette_named_like_output,
         ["--force", "-p", "q/X.png", "q/X.ECG"], 1, ["ecgconv: q/X.png: is an input of this call; not overwritten"],
         check=unchanged("q/X.png", raw_palette(16))),
    Case("... nor the palette that colours its input, even with --force and -f", palettes_as_outputs,
         ["--force", "-f", "bmp", "-O", "fz/A.EPL", "fz/A.ECG"], 1,
         ["ecgconv: fz/A.EPL: is the palette of fz/A.ECG; not overwritten"], check=unchanged("fz/A.EPL", eel_palette(29))),
    Case("... nor the default.epl that colours it", palettes_as_outputs,
         ["--force", "-f", "png", "-O", "fz/sub/default.epl", "fz/sub/B.ECG"], 1,
         ["ecgconv: fz/sub/default.epl: is the palette of fz/sub/B.ECG; not overwritten"],
         check=unchanged("fz/sub/default.epl", eel_palette(30))),
    Case("no palette: black, with a warning", no_palette, ["-o", "out", "dark/DARK.ECG"], 0,
         ["ecgconv: dark/DARK.ECG: no palette found: colours are black"], {"out/DARK.png": Out("dark/DARK.ECG", NO_PALETTE)}),
    Case("no palette, --grey-if-no-palette: a grey ramp of its indices", no_palette,
         ["--grey-if-no-palette", "-o", "out", "dark/DARK.ECG"], 0,
         ["ecgconv: dark/DARK.ECG: no palette found: shown as a grey ramp of its indices"],
         {"out/DARK.png": Out("dark/DARK.ECG", GREY_RAMP)}),
    Case("--palette colours every picture: none is without a palette, none warned of", no_palette_and_one_given,
         ["-p", "palettes/ONLY.EPL", "-o", "out", "dark"], 0, [summary(2)],
         {"out/DARK.png": Out("dark/DARK.ECG", "palettes/ONLY.EPL"),
          "out/DIM.png": Out("dark/DIM.ECG", "palettes/ONLY.EPL")}),
    Case("a name that only begins with the companion's is no palette: default.epl colours it",
         companion_with_a_longer_name, ["-o", "out", "p/CAT.ECG"], 0, [],
         {"out/CAT.png": Out("p/CAT.ECG", "p/default.epl")}),
    Case("short data: how many bytes are missing, converted as the plug-in shows it", short_pictures,
         ["-f", "BMP", "-o", "out", "s"], 0,
         ["s/HALF.ECG: data is 14 bytes short of 7 x 4 pixels: the tail's bytes fill the next 14 pixels, as",
          "s/LITTLE.ECG: data is 56 bytes short of 7 x 10 pixels: the tail's bytes fill the next 32 pixels, "
          "the last 24 stay index 0",
          "s/ONE.ECG: data is 1 bytes short of 5 x 5 pixels: the tail's bytes fill the next 1 pixels",
          summary(3)],
         {f"out/{n}.bmp": Out(f"s/{n}.ECG", "s/default.epl", "bmp") for n in ["HALF", "LITTLE", "ONE"]}),
    Case("--output names the one output, its format from its name", mixed_folder,
         ["--output", "named.BMP", "pics/CAT.ECG"], 0, [], {"named.BMP": Out("pics/CAT.ECG", "pics/cat.epl", "bmp")}),
    Case("-O -: the one picture on standard output, nothing else there, no file", mixed_folder,
         ["-O", "-", "pics/CAT.ECG"], 0, [], stdout_image=Out("pics/CAT.ECG", "pics/cat.epl")),
    Case("-O - with -f bmp: a BMP on standard output", mixed_folder, ["-f", "bmp", "-O", "-", "pics/DOG.PIC"], 0, [],
         stdout_image=Out("pics/DOG.PIC", "pics/Default.EPL", "bmp")),
    Case("-f names the format of a name with any other ending", mixed_folder,
         ["-f", "png", "-O", "x.jpg", "pics/CAT.ECG"], 0, [], {"x.jpg": Out("pics/CAT.ECG", "pics/cat.epl")}),
    Case("--keep-time: each output gets its input's modification time", dated_pictures,
         ["--keep-time", "-o", "out", "pics"], 0, [MIXED_SUMMARY], MIXED_OUT,
         check=lambda root, lines: (modified_at("out/CAT.png", CAT_TIME)(root, lines) +
                                     modified_at("out/DOG.png", DOG_TIME)(root, lines))),
    Case("--info at any size: size and palette, and when a conversion would refuse it", largest_picture,
         ["--info", "h/HUGE.ECG", "h/A0.ECG", "h/LIMIT.ECG"], 0, [],
         stdout=["h/HUGE.ECG: 65535 x 65535, palette h/HUGE.EPL, data 4294836225 bytes short; too large to convert "
                 "(more than 1073741824 pixels)\n",
                 "h/A0.ECG: 0 x 16, no palette found: colours are black; no pixels: cannot be converted\n",
                 "h/LIMIT.ECG: 32768 x 32768, no palette found: colours are black, data 1073741824 bytes short\n"]),
    Case("names holding control characters: escaped as ls -b shows them, one line each", control_names,
         ["-o", "out", "cc"], 0, [summary(5)],
         {f"out/{n}.png": Out(f"cc/{n}.ECG", "cc/default.epl") for n in list(CONTROL_NAMES) + ["plain\\name"]},
         stdout=[f"cc/{shown}.ECG -> out/{shown}.png\n" for shown in CONTROL_NAMES.values()] +
         ["cc/plain\\name.ECG -> out/plain\\name.png\n"], windows=False),
    Case("... in every message about them", control_names, ["-o", "out", "cc/gone\nname.ECG", "cc/a\nb.ECG"], 1,
         ["ecgconv: cc/gone\\nname.ECG: cannot open: No such file or directory", summary(1, failed=1)],
         {"out/a\nb.png": Out("cc/a\nb.ECG", "cc/default.epl")}, stdout=["cc/a\\nb.ECG -> out/a\\nb.png\n"],
         windows=False),
    Case("a folder the output tree cannot have is said once, its pictures counted", blocked_subfolder,
         ["-r", "-o", "out", "tree"], 1,
         ["ecgconv: out/sub: cannot use as output folder: Not a directory", summary(1, failed=3)],
         {"out/A.png": Out("tree/A.ECG", "tree/A.EPL")}),
    Case("--utf8-names: Shift-JIS names of files and mirrored folders as UTF-8, others as they are",
         shift_jis_names, ["--utf8-names", "-r", "-o", "out", "sj"], 0, [summary(3)],
         dict(SJ_OTHERS, **{"out/\u30bd/\u8868.png": Out(SJ_IN + ".ECG", SJ_IN + ".epl")}), windows=False),
    Case("without it the names stay as they are, and it is suggested", shift_jis_names,
         ["-r", "-o", "out", "sj"], 0, [summary(3), SJIS_HINT],
         dict(SJ_OTHERS, **{"out/" + raw(SJIS_FOLDER) + "/" + raw(SJIS_PICTURE) + ".png":
                            Out(SJ_IN + ".ECG", SJ_IN + ".epl")}), windows=False),
    Case("--scale repeats each pixel", mixed_folder, ["-s", "4:3", "-O", "big.png", "pics/CAT.ECG"], 0, [],
         {"big.png": Out("pics/CAT.ECG", "pics/cat.epl", scale=(4, 3))}),
    Case("-a, then -s: 512 wide is 683 after 4:3, then 2049 after 3:1", wide_picture,
         ["-a", "4:3", "-s", "3:1", "-O", "wide.png", "w/WIDE.ECG"], 0, [],
         {"wide.png": Out("w/WIDE.ECG", "w/WIDE.EPL", aspect=(4, 3), scale=(3, 1))}),
    Case("getopt forms: bundled, attached, --name=value, any case, --", dash_folder,
         ["-qrfPNG", "--output-dir=out", "--", "-tree"], 0, [], tree_outputs("out/", "-tree")),
    Case("outputs get the mode the umask leaves: 0644 under 022", mixed_folder, ["-o", "out", "pics"], 0,
         [MIXED_SUMMARY], MIXED_OUT, check=mode_is("out/CAT.png", 0o644), windows=False),
    Case("-q: errors only, no warning of any kind; the outputs left as they were counted once",
         warnings_of_each_kind, ["-q", "-o", "out", "dark"], 3,
         [Whole("ecgconv: 1 output existed and was left as it was (--force replaces, -n passes over without a word)")],
         {"out/DARK.png": Out("dark/DARK.ECG", NO_PALETTE), "out/HALF.png": Out("dark/HALF.ECG", NO_PALETTE)},
         check=unchanged("out/SKIP.png", b"the owner's own file\n")),
    Case("--info with -o writes nothing, not even the folder", mixed_folder, ["--info", "-o", "out", "pics"], 0, [],
         stdout=["pics/CAT.ECG: 5 x 3, palette pics/cat.epl", "pics/DOG.PIC: 4 x 4, palette pics/Default.EPL"],
         windows_stdout=["pics/CAT.ECG: 5 x 3, palette pics/CAT.EPL",
                         "pics/DOG.PIC: 4 x 4, palette pics/default.epl"],
         check=nothing_at("out")),
    Case("Windows: `*` in an argument expanded as cmd.exe users expect", mixed_folder, ["-o", "out", "pics/*.ECG"], 1,
         ["ecgconv: pics/NOTES.ECG: not an ECG picture", summary(1, failed=1)],
         {"out/CAT.png": Out("pics/CAT.ECG", "pics/cat.epl")}, native=False),
    Case("stdout on a full disk: the outputs written, exit 4", mixed_folder, ["-o", "out", "pics"], 4,
         [MIXED_SUMMARY, "ecgconv: standard output: write error: No space left on device"], MIXED_OUT,
         runner=run_stdout_full),
    # Each result line goes out when said, so the first meets the closed pipe.
    Case("-O - on a full disk: said once", mixed_folder, ["-O", "-", "pics/CAT.ECG"], 1,
         [Whole("ecgconv: standard output: cannot write: No space left on device")], runner=run_stdout_full),
    Case("... and a BMP whose rows end in a newline's byte", newline_rows, ["-f", "bmp", "-O", "-", "n/LINES.ECG"], 1,
         [Whole("ecgconv: standard output: cannot write: No space left on device")], runner=run_stdout_full),
    # A file-size limit (POSIX only): the last bytes refused at the final
    # flush, after the encoder has written the rest; rows refused as each
    # is written, which leaves the final flush nothing to fail on; an
    # output file's temporary removed.
    Case("-O - > FILE under a file-size limit just below the PNG's size: cannot write, not converted",
         mixed_folder, ["-O", "-", "pics/CAT.ECG"], 1, [Whole("ecgconv: standard output: cannot write: File too large")],
         runner=under_file_size_limit(), windows=False),
    Case("... and just below a BMP's whose rows end in a newline's byte", newline_rows,
         ["-f", "bmp", "-O", "-", "n/LINES.ECG"], 1, [Whole("ecgconv: standard output: cannot write: File too large")],
         runner=under_file_size_limit(), windows=False),
    Case("-o under a file-size limit: cannot write, the temporary removed, the rest converted", newline_rows,
         ["-f", "bmp", "-o", "out", "n"], 1,
         ["ecgconv: out/LINES.bmp: cannot write: File too large", summary(1, failed=1)],
         {"out/SMALL.bmp": Out("n/SMALL.ECG", "n/default.epl", kind="bmp")}, runner=under_file_size_limit(8192),
         windows=False),
    Case("-O - to a terminal: refused, as gzip does, nothing shown", mixed_folder, ["-O", "-", "pics/CAT.ECG"], 2,
         [Whole("ecgconv: standard output is a terminal; the picture is not written to it (redirect it, or -O FILE)")],
         runner=run_stdout_on_terminal, windows=False,
         stdout_check=lambda root, lines, shown: [f"the terminal showed {shown[:40]!r}"] if shown else []),
    Case("stdout a closed pipe: ended by SIGPIPE at the first result, its output complete, no temporary left",
         mixed_folder, ["-o", "out", "pics"], -signal.SIGPIPE, ["ecgconv: interrupted: 0 converted, 2 not yet"],
         {"out/CAT.png": MIXED_OUT["out/CAT.png"]}, runner=run_closed_pipe, windows=False),
    # Wine hands SIGINT to the program as Ctrl-C; its status STATUS_CONTROL_C_EXIT
    # (0xC000013A) reaches a POSIX parent as its low byte.
    Case("SIGINT in the middle of a batch: the output being written removed, the counts said", many_large,
         ["-o", "out", "big"], -signal.SIGINT, ["ecgconv: interrupted: "], runner=interrupted_by(signal.SIGINT),
         check=outputs_complete, partial=True,
         windows=0xC000013A & 0xFF),
    # ecgconv.exe as ecgconv: Ctrl-C loses none of the lines said.
    Case("SIGINT with stdout a pipe: every result said before it is there", many_large,
         ["-o", "out", "big"], -signal.SIGINT, ["ecgconv: interrupted: "], runner=interrupted_by(signal.SIGINT),
         check=outputs_complete, stdout_check=results_said, partial=True, windows=0xC000013A & 0xFF),
    Case("... and with stdout a file (> log)", many_large,
         ["-o", "out", "big"], -signal.SIGINT, ["ecgconv: interrupted: "],
         runner=interrupted_by(signal.SIGINT, stdout_file=True), check=outputs_complete, stdout_check=results_said,
         partial=True, windows=0xC000013A & 0xFF),
    Case("SIGINT on a terminal: the progress line erased, then how many were converted", many_large,
         ["-o", "out", "big"], -signal.SIGINT, runner=interrupted_by(signal.SIGINT, terminal=True),
         terminal=progress_interrupted, partial=True, windows=False),
    Case("SIGTERM in the middle of a batch: the output being written removed, the counts said", many_large,
         ["-o", "out", "big"], -signal.SIGTERM, ["ecgconv: interrupted: "], runner=interrupted_by(signal.SIGTERM),
         check=outputs_complete, partial=True,
         windows=False),
    Case("SIGHUP in the middle of a batch: the output being written removed, the counts said", many_large,
         ["-o", "out", "big"], -signal.SIGHUP, ["ecgconv: interrupted: "], runner=interrupted_by(signal.SIGHUP),
         check=outputs_complete, partial=True,
         windows=False),
    Case("SIGQUIT in the middle of a batch: the output being written removed, the counts said", many_large,
         ["-o", "out", "big"], -signal.SIGQUIT, ["ecgconv: interrupted: "], runner=interrupted_by(signal.SIGQUIT),
         check=outputs_complete, partial=True,
         windows=False),
    Case("progress on a terminal, rewritten on one line", tree, ["-r", "-o", "out", "tree"], 0,
         outputs=tree_outputs("out/"), runner=run_on_terminal, terminal=progress_line, windows=False),
    Case("progress while the inputs are gathered: the folder being read", tree, ["-r", "-o", "out", "tree"], 0,
         outputs=tree_outputs("out/"), runner=run_on_terminal, terminal=["[0 found] " + BUILD.typed("tree")]),
    Case("-q on a terminal: no progress, no summary", tree, ["-q", "-r", "-o", "out", "tree"], 0,
         outputs=tree_outputs("out/"), runner=run_on_terminal, windows=False),
]


def main():
    cases = [case for case in CASES if case.runs_on(BUILD)]
    problems = [p for case in cases for p in check(case, BUILD)]
    return report(problems, f"{len(cases)} cases")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The converter on archives and disk images, read as folders of their own,
one row of the table per case.

usage: converter_containers.py [--disks-only] ECGCONV DISK_TOOL [WINE_RUN PREFIX]

Each case builds its own files in a fresh temporary folder: pictures and
palettes from fixture_recipes, kept under made/ beside the tree (what an
output must show is worked out from those bytes), packed into disk images
by DISK_TOOL (our own writer: either boot style or none, raw or DIM, a
chain made to loop, an image cut short), into ZIP archives by Python's
zipfile and into LZH archives by jlha. It then runs the converter there
(converter_run) and checks what it did (converter_checks): exit status,
stderr, stdout, the files that appeared, and each output's pixels and
colours. With WINE_RUN and PREFIX, ECGCONV and DISK_TOOL are the Windows
build's, run through scripts/wine-run in that prefix. --disks-only: the
converter was built without an archive library, so only the cases without
an LZH or a ZIP run (and the count says how many were left out).
"""
import io
import os
import pathlib
import signal
import subprocess
import sys
import tarfile
import warnings
import zipfile

from converter_checks import Case, Out, Whole, check, nothing_at, outputs_complete, summary, unchanged
from converter_run import TIMEOUT, Build, interrupted_by, run_on_terminal
from fixture_recipes import FOLDER, eel_palette, noise_picture, picture, raw_palette, write_files
from report import report

ARGS = sys.argv[1:]
DISKS_ONLY = ARGS[:1] == ["--disks-only"]
ARGS = ARGS[DISKS_ONLY:]
DISK_TOOL = os.path.abspath(ARGS.pop(1))
BUILD = Build(ARGS)


# --- packing the cases' files -----------------------------------------------

def as_bytes(name):
    return name if isinstance(name, bytes) else name.encode()


def staged(container, inner):
    """Where a case keeps the bytes it put at `inner` in `container`: an
    ASCII name beside the tree, whatever bytes the inner name holds."""
    safe = "".join(chr(b) if chr(b).isalnum() or chr(b) in "._-/" else f"%{b:02x}" for b in as_bytes(inner))
    return f"made/{container}/{safe}"


def stage(root, container, files):
    """Writes each file of `files` (inner name: bytes, or FOLDER) under made/."""
    for inner, data in files.items():
        if data != FOLDER:
            write_files(root, {staged(container, inner): data})


def host_path(path):
    """A path as the build's programs open it (under Wine, on drive Z:)."""
    return ("Z:" if BUILD.windows else "") + str(path)


def disk(root, image, files, *options):
    """A 2HD disk image at `image` holding `files` (folders made for every
    name's parents), by our own writer with `options` (--human68k,
    --no-block, --dim, --loop PATH, --cut BYTES)."""
    stage(root, image, files)
    lines, folders = [], set()
    for inner, data in files.items():
        parts = as_bytes(inner).split(b"/")
        for depth in range(1, len(parts) + (data == FOLDER)):
            folder = b"/".join(parts[:depth])
            if folder not in folders:
                folders.add(folder)
                lines.append(b"d\t" + folder)
        if data != FOLDER:
            lines.append(b"f\t" + as_bytes(inner) + b"\t" + host_path(root / staged(image, inner)).encode())
    manifest = root / "made" / (image.replace("/", "_") + ".list")
    manifest.write_bytes(b"\n".join(lines) + b"\n")
    (root / image).parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(BUILD.wine + [DISK_TOOL, "pack"] + list(options) + [host_path(root / image), host_path(manifest)],
                   check=True, timeout=TIMEOUT, stdout=subprocess.DEVNULL)


def zip_archive(root, archive, files, cut=None):
    """A ZIP archive (deflated) of `files`, by Python's zipfile; `cut`:
    only its first bytes, as a download cut short."""
    stage(root, archive, files)
    path = root / archive
    path.parent.mkdir(parents=True, exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for inner, data in files.items():
            if data != FOLDER:
                out.writestr(inner, data)
    if cut is not None:
        path.write_bytes(path.read_bytes()[:cut])


def lzh_archive(root, archive, files):
    """An LZH archive of `files`, by jlha (Debian's jlha-utils), from a
    folder of them."""
    stage(root, archive, files)
    source = root / "made" / (archive.replace("/", "_") + ".d")
    write_files(source, files)
    path = root / archive
    path.parent.mkdir(parents=True, exist_ok=True)
    names = [name for name, data in files.items() if data != FOLDER]
    subprocess.run(["jlha", "a", str(path)] + names, cwd=source, check=True, timeout=TIMEOUT,
                   stdout=subprocess.DEVNULL)


def out_of(container, inner, palette):
    """The expected output of the picture at `inner` in `container`."""
    return Out(staged(container, inner), staged(container, palette))


# --- the cases' trees --------------------------------------------------------

GAME = {"CAT.ECG": picture(5, 3, seed=1), "cat.epl": eel_palette(1),        # companion in another case
        "PICS/DOG.ECG": picture(4, 4, seed=2), "PICS/DEFAULT.EPL": raw_palette(2),
        "README.TXT": b"not a picture\n"}
DIM = {"A.ECG": picture(3, 2, seed=3), "Default.epl": eel_palette(3), "EMPTY": FOLDER}
HDM = {"B.ECG": picture(2, 5, seed=4), "B.EPL": eel_palette(4)}
LZH = {"L.ECG": picture(6, 1, seed=5), "l.epl": raw_palette(5),
       "DIR/M.ECG": picture(3, 3, seed=6), "DIR/default.epl": eel_palette(6)}
ZIP = {"Z.ECG": picture(4, 2, seed=7), "Z.EPL": eel_palette(7), "IN/": FOLDER}


def disks_tree(root):
    """The three kinds of disk image, in both boot styles and none, beside a
    picture of the folder's own."""
    disk(root, "tree/GAME.XDF", GAME)
    disk(root, "tree/sub/DISK.DIM", DIM, "--human68k", "--dim")
    disk(root, "tree/sub/OLD.HDM", HDM, "--no-block")
    write_files(root, {"tree/LOOSE.ECG": picture(2, 2, seed=8), "tree/LOOSE.EPL": eel_palette(8)})


DISK_OUTPUTS = {"out/GAME.XDF/CAT.png": out_of("tree/GAME.XDF", "CAT.ECG", "cat.epl"),
                "out/GAME.XDF/PICS/DOG.png": out_of("tree/GAME.XDF", "PICS/DOG.ECG", "PICS/DEFAULT.EPL"),
                "out/sub/DISK.DIM/A.png": out_of("tree/sub/DISK.DIM", "A.ECG", "Default.epl"),
                "out/sub/OLD.HDM/B.png": out_of("tree/sub/OLD.HDM", "B.ECG", "B.EPL"),
                "out/LOOSE.png": Out("tree/LOOSE.ECG", "tree/LOOSE.EPL")}


def whole_tree(root):
    """Every kind in one tree: the issue's LZH, ZIP, XDF, DIM and HDM, and a
    disk image inside the ZIP."""
    disks_tree(root)
    lzh_archive(root, "tree/ARC.LZH", LZH)
    zip_archive(root, "made/inner", {})  # the folder only
    disk(root, "made/INNER.XDF", {"N.ECG": picture(3, 4, seed=9), "n.EPL": eel_palette(9)})
    zip_archive(root, "tree/sub/ARC.ZIP", dict(ZIP, **{"IN/INNER.XDF": (root / "made/INNER.XDF").read_bytes()}))


WHOLE_OUTPUTS = dict(DISK_OUTPUTS, **{
    "out/ARC.LZH/L.png": out_of("tree/ARC.LZH", "L.ECG", "l.epl"),
    "out/ARC.LZH/DIR/M.png": out_of("tree/ARC.LZH", "DIR/M.ECG", "DIR/default.epl"),
    "out/sub/ARC.ZIP/Z.png": out_of("tree/sub/ARC.ZIP", "Z.ECG", "Z.EPL"),
    "out/sub/ARC.ZIP/IN/INNER.XDF/N.png": out_of("made/INNER.XDF", "N.ECG", "n.EPL")})


def folders_only_disk(root):
    disk(root, "f/ONLY.XDF", {"PICS/DOG.ECG": picture(4, 4, seed=2), "NOTE.TXT": b"pictures are in PICS\n"})


def looping_disk(root):
    """A disk whose one picture's chain loops, beside a good picture; and a
    disk cut short in its data."""
    big = picture(60, 40, seed=10)  # three clusters
    disk(root, "d/LOOP.XDF", {"GOOD.ECG": picture(3, 3, seed=11), "GOOD.EPL": eel_palette(11), "BAD.ECG": big},
         "--loop", "BAD.ECG")
    disk(root, "d/CUT.XDF", {"FIRST.ECG": picture(2, 2, seed=12), "LATER.ECG": picture(50, 50, seed=13)},
         "--cut", str(14 * 1024))  # the system area and the first file's cluster


def damaged_palette(root):
    """A companion whose chain loops, beside the folder's default.epl."""
    disk(root, "p/PAL.XDF", {"CAT.ECG": picture(3, 3, seed=27), "CAT.EPL": eel_palette(27),
                             "default.epl": eel_palette(28)}, "--loop", "CAT.EPL")


def truncated_zip(root):
    files = {"A.ECG": picture(3, 3, seed=14), "A.EPL": eel_palette(14),
             "B.ECG": noise_picture(64, 64, seed=15), "C.ECG": picture(2, 2, seed=16)}
    zip_archive(root, "z/CUT.ZIP", files)
    data = (root / "z/CUT.ZIP").read_bytes()
    # Into the middle of B's data: A and its palette whole, C gone.
    offset = data.index(b"B.ECG") + 5 + 2000
    (root / "z/CUT.ZIP").write_bytes(data[:offset])
    zip_archive(root, "z/GOOD.ZIP", {"G.ECG": picture(2, 3, seed=17), "default.epl": eel_palette(17)})


def expanding_zip(root):
    """An entry that expands past what any picture needs (2^30 pixels and
    its tail) from a few hundred kilobytes, beside a good picture."""
    zip_archive(root, "x/BOMB.ZIP", {"OK.ECG": picture(3, 2, seed=29), "default.epl": eel_palette(29)})
    with zipfile.ZipFile(root / "x/BOMB.ZIP", "a", zipfile.ZIP_DEFLATED) as out:
        huge = zipfile.ZipInfo("HUGE.ECG")
        huge.compress_type = zipfile.ZIP_DEFLATED
        with out.open(huge, "w", force_zip64=True) as entry:
            zeros = bytes(1 << 24)
            for _ in range(65):  # 1 GiB and 16 MiB
                entry.write(zeros)


HOSTILE = ["../x.ECG", "/abs.ECG", "C:x.ECG", "a/../../y.ECG"]


def hostile_zip(root):
    """Names written to lead outside whatever folder the archive is
    mirrored into, beside a good picture."""
    zip_archive(root, "h/EVIL.ZIP", dict({name: picture(2, 2, seed=18) for name in HOSTILE},
                                        **{"OK.ECG": picture(3, 2, seed=19), "default.epl": eel_palette(19)}))


# Names a ZIP may hold that a Linux file system takes and Windows does not.
WINDOWS_REFUSED = {"Q?.ECG": "its name holds '?'", "CON.ECG": "its name is that of a Windows device",
                   "NUL": "its name is that of a Windows device", "DIR./P.ECG": "its name ends in a dot"}


def windows_names_zip(root):
    zip_archive(root, "w/NAMES.ZIP", dict({name: picture(2, 2, seed=20) for name in WINDOWS_REFUSED},
                                         **{"OK.ECG": picture(3, 2, seed=21), "default.epl": eel_palette(21)}))


SJIS_FOLDER = "\u30bd".encode("cp932")   # ソ: its second byte is 0x5C
SJIS_PICTURE = "\u8868".encode("cp932")  # 表


def shift_jis_disk(root):
    disk(root, "sj/NAMES.XDF", {SJIS_FOLDER + b"/" + SJIS_PICTURE + b".ECG": picture(4, 3, seed=22),
                                SJIS_FOLDER + b"/" + SJIS_PICTURE + b".epl": eel_palette(22),
                                b"CAT.ECG": picture(2, 2, seed=23), b"default.epl": eel_palette(23)})


def shift_jis_hard(root):
    """The same Shift-JIS names on a hard disk's second partition and on a D88."""
    sj = SJIS_FOLDER + b"/" + SJIS_PICTURE
    disk(root, "sj/NAMES.HDS", {b"PART2/" + sj + b".ECG": picture(4, 3, seed=41),
                                b"PART2/" + sj + b".epl": eel_palette(41),
                                b"PART1/CAT.ECG": picture(2, 2, seed=42), b"PART1/default.epl": eel_palette(42)},
         "--hds")
    disk(root, "sj/NAMES.D88", {sj + b".ECG": picture(3, 4, seed=43), sj + b".EPL": raw_palette(43)}, "--d88")


def sj_hard_outputs(folder, picture_name):
    sj = SJIS_FOLDER + b"/" + SJIS_PICTURE
    return {"out/NAMES.HDS/PART1/CAT.png": out_of("sj/NAMES.HDS", "PART1/CAT.ECG", "PART1/default.epl"),
            f"out/NAMES.HDS/PART2/{folder}/{picture_name}.png": out_of("sj/NAMES.HDS", b"PART2/" + sj + b".ECG",
                                                                       b"PART2/" + sj + b".epl"),
            f"out/NAMES.D88/{folder}/{picture_name}.png": out_of("sj/NAMES.D88", sj + b".ECG", sj + b".EPL")}


SJ_PICTURE = out_of("sj/NAMES.XDF", SJIS_FOLDER + b"/" + SJIS_PICTURE + b".ECG",
                    SJIS_FOLDER + b"/" + SJIS_PICTURE + b".epl")
SJ_CAT = {"out/CAT.png": out_of("sj/NAMES.XDF", "CAT.ECG", "default.epl")}


def nested_too_deep(root):
    """A disk image in a ZIP in a ZIP: the inner ZIP is entered, the disk
    in it named as passed over."""
    disk(root, "made/DEEP.XDF", {"D.ECG": picture(2, 2, seed=24)})
    zip_archive(root, "made/MID.ZIP", {"DEEP.XDF": (root / "made/DEEP.XDF").read_bytes(),
                                       "M.ECG": picture(3, 2, seed=25), "M.EPL": eel_palette(25)})
    zip_archive(root, "n/TOP.ZIP", {"MID.ZIP": (root / "made/MID.ZIP").read_bytes(), "T.ECG": picture(2, 3, seed=26),
                                    "T.EPL": eel_palette(26)})


def existing_outputs(root):
    disks_tree(root)
    write_files(root, {"out/GAME.XDF/CAT.png": b"the owner's own file\n"})


def many_large_in_zip(root):
    """Thirty pictures that take the encoder a while, in one ZIP, stored
    also under big/ for the checks of an interrupted run."""
    files = {}
    for i in range(30):
        files[f"P{i:02}.ECG"] = noise_picture(1600, 1600, seed=22 + i)
        files[f"P{i:02}.EPL"] = eel_palette(i)
    write_files(root, {f"big/{name}": data for name, data in files.items()})
    path = root / "BIG.ZIP"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as out:
        for name, data in files.items():
            out.writestr(name, data)


# Hard disks and D88s: each partition a folder PARTn, each of several D88
# images a folder DISKn; the same path on two partitions, each coloured by
# the palettes of its own.
HARD = {"PART1/CAT.ECG": picture(5, 3, seed=31), "PART1/CAT.EPL": eel_palette(31),
        "PART2/CAT.ECG": picture(3, 4, seed=32), "PART2/default.epl": raw_palette(32)}
SASI = {"PART1/PICS/H.ECG": picture(2, 3, seed=33), "PART1/PICS/H.EPL": eel_palette(33)}
D88_ONE = {"D.ECG": picture(4, 3, seed=34), "D.EPL": eel_palette(34)}
D88_TWO = {"DISK1/E.ECG": picture(3, 3, seed=35), "DISK1/default.epl": eel_palette(35),
           "DISK2/E.ECG": picture(2, 2, seed=36), "DISK2/E.EPL": raw_palette(36)}
ZIPPED_HARD = {"Z.ECG": picture(2, 4, seed=37), "Z.EPL": eel_palette(37)}


def hard_disks_tree(root):
    """An HDS of two partitions, an HDF, a D88 (its sectors out of order and
    its empty tracks left out) and one of two images, and an HDS inside a ZIP."""
    disk(root, "hd/TWO.HDS", HARD, "--hds")
    disk(root, "hd/SASI.HDF", SASI, "--hdf")
    disk(root, "hd/ONE.D88", D88_ONE, "--d88")
    disk(root, "hd/TWO.D88", D88_TWO, "--d88")
    disk(root, "made/IN.HDS", {"PART1/" + k: v for k, v in ZIPPED_HARD.items()}, "--hds")
    zip_archive(root, "hd/HDS.ZIP", {"IN.HDS": (root / "made/IN.HDS").read_bytes()})


HARD_OUTPUTS = {
    "out/TWO.HDS/PART1/CAT.png": out_of("hd/TWO.HDS", "PART1/CAT.ECG", "PART1/CAT.EPL"),
    "out/TWO.HDS/PART2/CAT.png": out_of("hd/TWO.HDS", "PART2/CAT.ECG", "PART2/default.epl"),
    "out/SASI.HDF/PART1/PICS/H.png": out_of("hd/SASI.HDF", "PART1/PICS/H.ECG", "PART1/PICS/H.EPL"),
    "out/ONE.D88/D.png": out_of("hd/ONE.D88", "D.ECG", "D.EPL"),
    "out/TWO.D88/DISK1/E.png": out_of("hd/TWO.D88", "DISK1/E.ECG", "DISK1/default.epl"),
    "out/TWO.D88/DISK2/E.png": out_of("hd/TWO.D88", "DISK2/E.ECG", "DISK2/E.EPL"),
    "out/HDS.ZIP/IN.HDS/PART1/Z.png": out_of("made/IN.HDS", "PART1/Z.ECG", "PART1/Z.EPL"),
}


def cut_disks(root):
    """Disks plainly meant as disks that cannot be read whole: an XDF missing
    its last 100 bytes, an HDS whose second partition runs past its end."""
    disk(root, "cut/SHORT.XDF", {"A.ECG": picture(3, 2, seed=38), "A.EPL": eel_palette(38)}, "--cut", "1261468")
    disk(root, "cut/CUT.HDS", {"PART1/B.ECG": picture(2, 2, seed=39), "PART1/B.EPL": eel_palette(39),
                               "PART2/C.ECG": picture(2, 2, seed=40)}, "--hds", "--cut", str((32 + 6000 + 100) * 1024))


def raw_name(name):
    return BUILD.raw(name) if isinstance(name, bytes) else name


# --- the table ---------------------------------------------------------------

S, P = raw_name(SJIS_FOLDER), raw_name(SJIS_PICTURE)
GAME_TOP = {"out/CAT.png": out_of("tree/GAME.XDF", "CAT.ECG", "cat.epl")}
HOSTILE_REFUSED = [Whole(f"ecgconv: h/EVIL.ZIP/{name}: its name leads outside the archive") for name in
                   ["../x.ECG", "/abs.ECG", "C:x.ECG", "a/../../y.ECG"]] + [summary(1, failed=4)]
def two_game_disks(root):
    """Two disks of one game, each with its TITLE.ECG, in one folder."""
    disk(root, "G/GAMEDISK1.XDF", {"TITLE.ECG": picture(5, 3, seed=11), "TITLE.EPL": eel_palette(11)})
    disk(root, "G/GAMEDISK2.XDF", {"TITLE.ECG": picture(4, 4, seed=12), "TITLE.EPL": eel_palette(12)})


def disk_beside_pictures(root):
    """A disk image in the folder that is also the output folder (-o d d)."""
    disk(root, "d/DISK1.XDF", {"TITLE.ECG": picture(3, 3, seed=13), "default.epl": eel_palette(13)})
    write_files(root, {"d/LOOSE.ECG": picture(2, 2, seed=14), "d/LOOSE.EPL": eel_palette(14)})


def tar_archive(root, archive, files, links=()):
    """A tar of `files`, by Python's tarfile, then each (name, target) of
    `links` as a hard link to a file stored before it."""
    stage(root, archive, files)
    path = root / archive
    path.parent.mkdir(parents=True, exist_ok=True)
    with tarfile.open(path, "w") as out:
        for inner, data in files.items():
            info = tarfile.TarInfo(inner)
            info.size = len(data)
            out.addfile(info, io.BytesIO(data))
        for name, target in links:
            info = tarfile.TarInfo(name)
            info.type, info.linkname = tarfile.LNKTYPE, target
            out.addfile(info)


def seven_zip(root, archive, files, *options):
    """A 7z of `files` by the 7z program, with `options` (-p, -mhe=on)."""
    stage(root, archive, files)
    source = root / "made" / (archive.replace("/", "_") + ".d")
    write_files(source, files)
    (root / archive).parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["7z", "a", "-bd", "-y", *options, str(root / archive)] + list(files), cwd=source, check=True,
                   timeout=TIMEOUT, stdout=subprocess.DEVNULL)


def archive_oddities(root):
    """A ZIP holding one name twice, a tar with a hard link, a 7z whose
    listing is encrypted, one whose entries are, and one cut before its
    first entry."""
    stage(root, "o/DUP.ZIP", {"TITLE.ECG": picture(5, 3, seed=15), "default.epl": eel_palette(15)})
    (root / "o").mkdir()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # zipfile warns of the second name, as it should
        with zipfile.ZipFile(root / "o/DUP.ZIP", "w", zipfile.ZIP_DEFLATED) as out:
            out.writestr("TITLE.ECG", picture(5, 3, seed=15))
            out.writestr("TITLE.ECG", picture(6, 2, seed=16))
            out.writestr("default.epl", eel_palette(15))
    tar_archive(root, "o/LINK.TAR", {"A.ECG": picture(4, 3, seed=17), "default.epl": eel_palette(17)},
                links=[("B.ECG", "A.ECG")])
    seven_zip(root, "o/ENC.7Z", {"S.ECG": picture(3, 3, seed=18)}, "-psecret", "-mhe=on")
    # Its listing plain, its entries encrypted: what follows the first is out of reach.
    seven_zip(root, "o/ENTRIES.7Z", {"A.ECG": picture(3, 3, seed=19), "B.ECG": picture(2, 2, seed=20)}, "-psecret")
    seven_zip(root, "made/WHOLE.7Z", {"S.ECG": picture(3, 3, seed=18)})
    (root / "o/CUT.7Z").write_bytes((root / "made/WHOLE.7Z").read_bytes()[:100])


SJIS_HINT = "ecgconv: 1 name is Shift-JIS bytes, written as they are; --utf8-names writes them as UTF-8"
NO_PICTURE_SUBFOLDERS = "ecgconv: tree/sub: no ECG picture in it (-r goes into its subfolders)"

CASES = [
    Case("one -r -o: every picture of an LZH, a ZIP, an XDF, a DIM and an HDM, coloured from inside",
         whole_tree, ["-r", "-o", "out", "tree"], 0, [summary(9)], WHOLE_OUTPUTS),
    Case("disk images of each kind and boot style, mirrored as folders named as the whole file", disks_tree,
         ["-r", "-o", "out", "tree"], 0, [summary(5)], DISK_OUTPUTS),
    Case("without -o: into NAME.d beside each container", disks_tree, ["-r", "tree"], 0, [summary(5)],
         {"tree/GAME.XDF.d/CAT.png": DISK_OUTPUTS["out/GAME.XDF/CAT.png"],
          "tree/GAME.XDF.d/PICS/DOG.png": DISK_OUTPUTS["out/GAME.XDF/PICS/DOG.png"],
          "tree/sub/DISK.DIM.d/A.png": DISK_OUTPUTS["out/sub/DISK.DIM/A.png"],
          "tree/sub/OLD.HDM.d/B.png": DISK_OUTPUTS["out/sub/OLD.HDM/B.png"],
          "tree/LOOSE.png": DISK_OUTPUTS["out/LOOSE.png"]}),
    Case("without -r a container in a folder is a subfolder passed over", disks_tree, ["-o", "out", "tree"], 0, [],
         {"out/LOOSE.png": DISK_OUTPUTS["out/LOOSE.png"]}),
    Case("... and said so when the folder gave nothing else", disks_tree, ["-o", "out", "tree/sub"], 0,
         [NO_PICTURE_SUBFOLDERS], check=nothing_at("out/DISK.DIM")),
    Case("a container named: its top level, mirrored into -o as a folder named", disks_tree,
         ["-o", "out", "tree/GAME.XDF"], 0, [], GAME_TOP),
    Case("... all of it with -r", disks_tree, ["-r", "-o", "out", "tree/GAME.XDF"], 0, [summary(2)],
         dict(GAME_TOP, **{"out/PICS/DOG.png": DISK_OUTPUTS["out/GAME.XDF/PICS/DOG.png"]})),
    Case("... one whose pictures are all in folders: said so", folders_only_disk, ["-o", "out", "f/ONLY.XDF"], 0,
         ["ecgconv: f/ONLY.XDF: no ECG picture in it (-r goes into its subfolders)"]),
    Case("--info: each picture inside with its size and the palette inside that colours it", disks_tree,
         ["--info", "-r", "tree"], 0, [],
         stdout=["tree/GAME.XDF/CAT.ECG: 5 x 3, palette tree/GAME.XDF/cat.epl\n",
                 "tree/GAME.XDF/PICS/DOG.ECG: 4 x 4, palette tree/GAME.XDF/PICS/DEFAULT.EPL\n",
                 "tree/sub/DISK.DIM/A.ECG: 3 x 2, palette tree/sub/DISK.DIM/Default.epl\n",
                 "tree/sub/OLD.HDM/B.ECG: 2 x 5, palette tree/sub/OLD.HDM/B.EPL\n"],
         check=nothing_at("tree/GAME.XDF.d")),
    Case("hard disks and D88s: every partition and image a folder, coloured from its own palettes",
         hard_disks_tree, ["-r", "-o", "out", "hd"], 0, [summary(7)], HARD_OUTPUTS),
    Case("--info on hard disks and D88s", hard_disks_tree, ["--info", "-r", "hd"], 0, [],
         stdout=["hd/HDS.ZIP/IN.HDS/PART1/Z.ECG: 2 x 4, palette hd/HDS.ZIP/IN.HDS/PART1/Z.EPL\n",
                 "hd/ONE.D88/D.ECG: 4 x 3, palette hd/ONE.D88/D.EPL\n",
                 "hd/SASI.HDF/PART1/PICS/H.ECG: 2 x 3, palette hd/SASI.HDF/PART1/PICS/H.EPL\n",
                 "hd/TWO.D88/DISK1/E.ECG: 3 x 3, palette hd/TWO.D88/DISK1/default.epl\n",
                 "hd/TWO.D88/DISK2/E.ECG: 2 x 2, palette hd/TWO.D88/DISK2/E.EPL\n",
                 "hd/TWO.HDS/PART1/CAT.ECG: 5 x 3, palette hd/TWO.HDS/PART1/CAT.EPL\n",
                 "hd/TWO.HDS/PART2/CAT.ECG: 3 x 4, palette hd/TWO.HDS/PART2/default.epl\n"]),
    Case("disks that cannot be read whole named with the reason, exit 1; what they hold read", cut_disks,
         ["-r", "-o", "out", "cut"], 1,
         # a disk's damage said after what it holds, as it is walked
         ["ecgconv: cut/CUT.HDS/PART2/C.ECG: no palette found",
          "ecgconv: cut/CUT.HDS: damaged (a disk image): PART2: the partition ends past the end of the image",
          "ecgconv: cut/SHORT.XDF: damaged (a disk image): the image ends inside a sector (cut short)",
          summary(3, failed=2, without=1)],
         {"out/CUT.HDS/PART1/B.png": out_of("cut/CUT.HDS", "PART1/B.ECG", "PART1/B.EPL"),
          "out/CUT.HDS/PART2/C.png": Out(staged("cut/CUT.HDS", "PART2/C.ECG"), "black"),
          "out/SHORT.XDF/A.png": out_of("cut/SHORT.XDF", "A.ECG", "A.EPL")}),
    Case("... named on the command line: the same", cut_disks, ["-o", "out", "cut/SHORT.XDF"], 1,
         ["ecgconv: cut/SHORT.XDF: damaged (a disk image): the image ends inside a sector (cut short)",
          summary(1, failed=1)],
         {"out/A.png": out_of("cut/SHORT.XDF", "A.ECG", "A.EPL")}),
    Case("a looping chain and a cut image named, exit 1; the rest converted", looping_disk,
         ["-r", "-o", "out", "d"], 1,
         # each container's entries said in its order, as it is walked
         ["ecgconv: d/CUT.XDF/FIRST.ECG: no palette found",
          Whole("ecgconv: d/CUT.XDF/LATER.ECG: the data lies past the end of the image"),
          Whole("ecgconv: d/LOOP.XDF/BAD.ECG: the cluster chain loops"), summary(2, failed=2, without=1)],
         {"out/CUT.XDF/FIRST.png": Out(staged("d/CUT.XDF", "FIRST.ECG"), "black"),
          "out/LOOP.XDF/GOOD.png": out_of("d/LOOP.XDF", "GOOD.ECG", "GOOD.EPL")}),
    Case("a damaged palette inside: named, the picture coloured from default.epl; no failure", damaged_palette,
         ["-o", "out", "p/PAL.XDF"], 0,
         # the container's words for the entry, the same in every build
         [Whole("ecgconv: p/PAL.XDF/CAT.EPL: cannot read palette: the cluster chain loops; p/PAL.XDF/CAT.ECG is "
                "coloured from p/PAL.XDF/default.epl instead")],
         {"out/CAT.png": out_of("p/PAL.XDF", "CAT.ECG", "default.epl")}),
    Case("... named as passed over with -v", damaged_palette, ["-v", "-o", "out", "p/PAL.XDF"], 0,
         [Whole("ecgconv: p/PAL.XDF/CAT.EPL: cannot read palette: the cluster chain loops; p/PAL.XDF/CAT.ECG is "
                "coloured from p/PAL.XDF/default.epl instead"),
          Whole("ecgconv: p/PAL.XDF/CAT.EPL: passed over: the cluster chain loops (named as a palette)")],
         {"out/CAT.png": out_of("p/PAL.XDF", "CAT.ECG", "default.epl")}),
    Case("a truncated ZIP named, exit 1; what comes before the cut and the other archive converted", truncated_zip,
         ["-r", "-o", "out", "z"], 1,
         # the cut entry and the damage it is are one loss
         ["ecgconv: z/CUT.ZIP/B.ECG: ", "ecgconv: z/CUT.ZIP: damaged (a ZIP archive): ", summary(2, failed=1)],
         {"out/CUT.ZIP/A.png": out_of("z/CUT.ZIP", "A.ECG", "A.EPL"),
          "out/GOOD.ZIP/G.png": out_of("z/GOOD.ZIP", "G.ECG", "default.epl")}),
    Case("an entry that expands past a picture's bound is refused by name; the rest converted", expanding_zip,
         ["-o", "out", "x/BOMB.ZIP"], 1, ["ecgconv: x/BOMB.ZIP/HUGE.ECG: ", summary(1, failed=1)],
         {"out/OK.png": out_of("x/BOMB.ZIP", "OK.ECG", "default.epl")}),
    Case("names that lead outside are refused by name, nothing written outside -o", hostile_zip,
         ["-r", "-o", "out", "h"], 1, HOSTILE_REFUSED, {"out/EVIL.ZIP/OK.png": out_of("h/EVIL.ZIP", "OK.ECG", "default.epl")}),
    Case("... nor outside NAME.d without -o", hostile_zip, ["-r", "h"], 1, HOSTILE_REFUSED,
         {"h/EVIL.ZIP.d/OK.png": out_of("h/EVIL.ZIP", "OK.ECG", "default.epl")}),
    Case("names Linux takes as they are", windows_names_zip, ["-r", "-o", "out", "w"], 0,
         ["ecgconv: w/NAMES.ZIP/DIR./P.ECG: no palette found", summary(5, without=1)],
         dict({f"out/NAMES.ZIP/{name[:-4] if name.endswith('.ECG') else name}.png":
               out_of("w/NAMES.ZIP", name, "default.epl") for name in WINDOWS_REFUSED if "/" not in name},
              **{"out/NAMES.ZIP/OK.png": out_of("w/NAMES.ZIP", "OK.ECG", "default.epl"),
                 "out/NAMES.ZIP/DIR./P.png": Out(staged("w/NAMES.ZIP", "DIR./P.ECG"), "black")}), windows=False),
    Case("Windows: a name it cannot take refused by name", windows_names_zip, ["-r", "-o", "out", "w"], 1,
         [f"ecgconv: w/NAMES.ZIP/{name}: {why}" for name, why in WINDOWS_REFUSED.items()] + [summary(1, failed=4)],
         {"out/NAMES.ZIP/OK.png": out_of("w/NAMES.ZIP", "OK.ECG", "default.epl")}, native=False),
    Case("Shift-JIS names inside a disk written as they are, and --utf8-names suggested", shift_jis_disk,
         ["-r", "-o", "out", "sj/NAMES.XDF"], 0, [summary(2), SJIS_HINT],
         dict(SJ_CAT, **{f"out/{S}/{P}.png": SJ_PICTURE}), windows=False),
    Case("... as UTF-8 with --utf8-names", shift_jis_disk, ["--utf8-names", "-r", "-o", "out", "sj/NAMES.XDF"], 0,
         [summary(2)], dict(SJ_CAT, **{"out/\u30bd/\u8868.png": SJ_PICTURE}), windows=False),
    Case("Windows: always as UTF-8", shift_jis_disk, ["-r", "-o", "out", "sj/NAMES.XDF"], 0, [summary(2)],
         dict(SJ_CAT, **{"out/\u30bd/\u8868.png": SJ_PICTURE}), native=False),
    Case("Shift-JIS names on a hard disk's partition and a D88 written as they are", shift_jis_hard,
         ["-r", "-o", "out", "sj"], 0,
         [summary(3), "ecgconv: 2 names are Shift-JIS bytes, written as they are; --utf8-names writes them as UTF-8"],
         sj_hard_outputs(raw_name(SJIS_FOLDER), raw_name(SJIS_PICTURE)), windows=False),
    Case("Windows: as UTF-8", shift_jis_hard, ["-r", "-o", "out", "sj"], 0, [summary(3)],
         sj_hard_outputs("\u30bd", "\u8868"), native=False),
    Case("a container in a container entered; one deeper named as passed over", nested_too_deep,
         ["-r", "-o", "out", "n"], 0,
         [Whole("ecgconv: n/TOP.ZIP/MID.ZIP/DEEP.XDF: passed over: a disk image inside a container inside another; "
                "only one level is entered"), summary(2, passed=["1 passed over: a container nested too deep"])],
         {"out/TOP.ZIP/T.png": out_of("n/TOP.ZIP", "T.ECG", "T.EPL"),
          "out/TOP.ZIP/MID.ZIP/M.png": out_of("made/MID.ZIP", "M.ECG", "M.EPL")}),
    Case("... without -r a container inside is a subfolder passed over", nested_too_deep, ["-o", "out", "n/TOP.ZIP"],
         0, [], {"out/T.png": out_of("n/TOP.ZIP", "T.ECG", "T.EPL")}),
    Case("a rerun without --force leaves the outputs as they are", existing_outputs, ["-r", "-o", "out", "tree"], 3,
         ["ecgconv: out/GAME.XDF/CAT.png: exists; left as it is (--force replaces it)", summary(4, skipped=1)],
         {k: v for k, v in DISK_OUTPUTS.items() if k != "out/GAME.XDF/CAT.png"},
         check=unchanged("out/GAME.XDF/CAT.png", b"the owner's own file\n")),
    Case("... with -n without a word, exit 0", existing_outputs, ["-n", "-r", "-o", "out", "tree"], 0,
         [summary(4, kept=1)], {k: v for k, v in DISK_OUTPUTS.items() if k != "out/GAME.XDF/CAT.png"},
         check=unchanged("out/GAME.XDF/CAT.png", b"the owner's own file\n")),
    Case("... and with --force replaced", existing_outputs, ["--force", "-r", "-o", "out", "tree"], 0, [summary(5)],
         DISK_OUTPUTS),
    Case("-O names the output of one picture, not of a container", disks_tree, ["-O", "x.png", "tree/GAME.XDF"], 1,
         ["ecgconv: tree/GAME.XDF: is a disk image; --output names the output of one picture"],
         check=nothing_at("x.png")),
    Case("SIGINT while a ZIP's pictures are written: the output being written removed, the counts said",
         many_large_in_zip, ["-o", "out", "BIG.ZIP"], -signal.SIGINT, ["ecgconv: interrupted: "],
         runner=interrupted_by(signal.SIGINT), check=outputs_complete, partial=True, windows=0xC000013A & 0xFF),
    Case("two disks named with one -o: the second's TITLE refused, saying how to keep them apart", two_game_disks,
         ["-r", "-o", "png", "G/GAMEDISK1.XDF", "G/GAMEDISK2.XDF"], 1,
         [Whole("ecgconv: png/TITLE.png: already written from G/GAMEDISK1.XDF/TITLE.ECG in this call; not "
                "overwritten with G/GAMEDISK2.XDF/TITLE.ECG (containers named together share the output folder; "
                "convert the folder that holds them to give each a folder of its own)"), summary(1, failed=1)],
         {"png/TITLE.png": out_of("G/GAMEDISK1.XDF", "TITLE.ECG", "TITLE.EPL")}),
    Case("... the folder that holds them: each disk a folder of its own", two_game_disks, ["-r", "-o", "png", "G"],
         0, [summary(2)], {"png/GAMEDISK1.XDF/TITLE.png": out_of("G/GAMEDISK1.XDF", "TITLE.ECG", "TITLE.EPL"),
                           "png/GAMEDISK2.XDF/TITLE.png": out_of("G/GAMEDISK2.XDF", "TITLE.ECG", "TITLE.EPL")}),
    Case("-o into the folder read: a disk image's pictures go to NAME.d beside it", disk_beside_pictures,
         ["-r", "-o", "d", "d"], 0, [summary(2)],
         {"d/DISK1.XDF.d/TITLE.png": out_of("d/DISK1.XDF", "TITLE.ECG", "default.epl"),
          "d/LOOSE.png": Out("d/LOOSE.ECG", "d/LOOSE.EPL")}),
    Case("a second entry of one name named; a hard link read as its file; an encrypted 7z listing said so, "
         "and the entries an encrypted one hides; "
         "a 7z cut before its first entry claims none read", archive_oddities, ["-r", "-o", "out", "o"], 1,
         [Whole("ecgconv: o/CUT.7Z: damaged (a 7z archive): Damaged 7-Zip archive"),  # the library's words
          Whole("ecgconv: o/DUP.ZIP/TITLE.ECG: a second entry of this name; only the first is read"),
          Whole("ecgconv: o/ENC.7Z: encrypted (a 7z archive): its listing cannot be read without its password; "
                "nothing in it is read"),
          Whole("ecgconv: o/ENTRIES.7Z/A.ECG: encrypted; not read"),
          Whole("ecgconv: o/ENTRIES.7Z: encrypted (a 7z archive): the entries after an encrypted one cannot be "
                "read without its password"),
          summary(3, failed=5)],
         {"out/DUP.ZIP/TITLE.png": out_of("o/DUP.ZIP", "TITLE.ECG", "default.epl"),
          "out/LINK.TAR/A.png": out_of("o/LINK.TAR", "A.ECG", "default.epl"),
          "out/LINK.TAR/B.png": out_of("o/LINK.TAR", "A.ECG", "default.epl")}),
    Case("progress while a container is read: its name on the terminal", disks_tree,
         ["-r", "-o", "out", "tree/GAME.XDF"], 0, outputs={
             "out/CAT.png": GAME_TOP["out/CAT.png"], "out/PICS/DOG.png": DISK_OUTPUTS["out/GAME.XDF/PICS/DOG.png"]},
         runner=run_on_terminal, terminal=["[0 found] " + BUILD.typed("tree/GAME.XDF")], windows=False),
]


# The cases that need the archive library.
WITH_ARCHIVES = {whole_tree, expanding_zip, truncated_zip, hostile_zip, windows_names_zip, nested_too_deep,
                 many_large_in_zip, archive_oddities}

WITH_ARCHIVES.add(hard_disks_tree)  # its HDS inside a ZIP


def main():
    cases = [case for case in CASES if case.runs_on(BUILD)]
    left_out = [case for case in cases if DISKS_ONLY and case.setup in WITH_ARCHIVES]
    cases = [case for case in cases if case not in left_out]
    problems = [p for case in cases for p in check(case, BUILD)]
    note = f" ({len(left_out)} with archives left out: this build reads no archives)" if left_out else ""
    return report(problems, f"{len(cases)} cases{note}")


if __name__ == "__main__":
    sys.exit(main())

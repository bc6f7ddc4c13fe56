#!/usr/bin/env python3
"""The converter on whole archives, one row of the table per case.

usage: converter_archive.py ECGCONV [WINE_RUN PREFIX]

With WINE_RUN and PREFIX, ECGCONV is the Windows build's ecgconv.exe, run
through scripts/wine-run in that prefix: the cases that exist on Windows
run with the arguments and the expected messages written with Windows
separators, names in code page 932, and the exit statuses Windows gives.
Each case builds its own files in a fresh temporary folder (pictures and
palettes from the recipe below), runs the converter there, and checks the
exit status, that stderr holds exactly the expected lines (each holding the
expected text, in order), the expected text on stdout, and that exactly the
expected files appeared. Each output is read back by the reader in this
script (PNG through zlib, BMP by hand) and compared with the indices and
colours worked out here from the picture's own bytes and its palette file.
"""
import errno
import os
import pathlib
import pty
import random
import select
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from palette_model import palette_colours
from report import report

CONVERTER = os.path.abspath(sys.argv[1])
WINE = [os.path.abspath(p) for p in sys.argv[2:4]]  # empty natively
WINDOWS = bool(WINE)
ENCODING = "utf-8"  # of messages: ecgconv.exe writes UTF-8 when redirected
TIMEOUT = 60  # a FIFO waited on, or a link followed round, shows as a hang


# --- the files, from a recipe of this script's own -------------------------

def tail(width, height, kind):
    return bytes([0, 0, 0x12, 0x34]) + struct.pack(">HH", width, height) + bytes(8) + \
        b"EEL " + kind + bytes([0x56, 0x78]) + bytes(6)


def picture(width, height, rows=None, seed=0):
    """An ECG picture; `rows` fewer than `height` makes a short one."""
    rows = height if rows is None else rows
    data = bytes((x * 5 + y * 11 + seed) & 255 for y in range(rows) for x in range(width))
    return data + tail(width, height, b".ECG")


def words(seed):
    return [(i * 0x0101 + seed * 0x1357 + 0x2345) & 0xFFFF for i in range(256)]


def raw_palette(seed):
    return b"".join(struct.pack(">H", w) for w in words(seed))


def eel_palette(seed):
    return raw_palette(seed) + tail(16, 16, b".EPL")


BLACK = "black"
GREY = "grey"


class Out:
    """An expected output: the picture it comes from, the colours (a palette
    file, BLACK or GREY), its format and scale."""

    def __init__(self, source, palette, kind="png", scale=(1, 1)):
        self.source, self.palette, self.kind, self.scale = source, palette, kind, scale

    def expected(self, root):
        data = (root / self.source).read_bytes()
        width, height = struct.unpack(">HH", data[-28:-24])
        # The plug-in reads width x height bytes from the start: the tail's
        # bytes follow the data, then index 0.
        indices = data[: width * height].ljust(width * height, b"\0")
        across, down = self.scale
        rows = [indices[y * width:(y + 1) * width] for y in range(height)]
        rows = [bytes(b for b in row for _ in range(across)) for row in rows for _ in range(down)]
        if self.palette == BLACK:
            table = [(0, 0, 0)] * 256
        elif self.palette == GREY:
            table = [(i, i, i) for i in range(256)]
        else:
            table = palette_colours((root / self.palette).read_bytes())
        return width * across, height * down, b"".join(rows), table


# --- reading the outputs back ---------------------------------------------

def read_png(data):
    """width, height, indices, 256 colours of an 8-bit palette PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    at, chunks = 8, []
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert zlib.crc32(kind + body) == crc, f"bad CRC in {kind}"
        chunks.append((kind, body))
        at += 12 + length
    assert chunks[0][0] == b"IHDR" and chunks[-1][0] == b"IEND", "chunks out of order or cut short"
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    assert (depth, colour, interlace) == (8, 3, 0), f"not 8-bit palette: {depth, colour, interlace}"
    plte = b"".join(body for kind, body in chunks if kind == b"PLTE")
    table = [tuple(plte[3 * i:3 * i + 3]) for i in range(len(plte) // 3)]
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    assert len(raw) == (width + 1) * height, "pixel data of the wrong length"
    rows, previous = [], bytes(width)
    for y in range(height):
        kind, line = raw[y * (width + 1)], bytearray(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
        for x in range(width):
            left = line[x - 1] if x else 0
            up, corner = previous[x], previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, b"".join(rows), table


def read_bmp(data):
    assert data[:2] == b"BM", "no BM signature"
    offset, = struct.unpack_from("<I", data, 10)
    _, width, height, _, bits = struct.unpack_from("<IiiHH", data, 14)
    assert bits == 8 and height > 0, "not an 8-bit bottom-up BMP"
    table = [(data[54 + 4 * i + 2], data[54 + 4 * i + 1], data[54 + 4 * i]) for i in range(256)]
    stride = (width + 3) & ~3
    rows = [data[offset + (height - 1 - y) * stride:][:width] for y in range(height)]
    return width, height, b"".join(rows), table


def check_output(root, path, want):
    data = (root / path).read_bytes()
    try:
        got = read_png(data) if want.kind == "png" else read_bmp(data)
    except (AssertionError, zlib.error, struct.error) as error:
        return [f"{path}: unreadable {want.kind}: {error}"]
    width, height, indices, table = want.expected(root)
    problems = []
    if got[:2] != (width, height):
        problems.append(f"{path}: {got[0]} x {got[1]}, expected {width} x {height}")
    elif got[2] != indices:
        problems.append(f"{path}: indices differ from the picture's bytes")
    if got[3] != table:
        problems.append(f"{path}: colours differ from {want.palette}")
    return problems


# --- building the cases' files -------------------------------------------

def raw(name):
    """A name given as bytes of the command line's encoding, as Python
    names the file: natively the same bytes; under Wine the code page 932
    name, which Wine keeps on disk as UTF-8."""
    return name.decode("cp932") if WINDOWS else os.fsdecode(name)


def put(root, path, data):
    target = root / (raw(path) if isinstance(path, bytes) else path)
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_bytes(data)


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
    generator = random.Random(22)
    for i in range(30):
        # Noise, so that each takes the encoder a while: the signal comes
        # while one is being written.
        put(root, f"big/P{i:02}.ECG", generator.randbytes(1600 * 1600) + tail(1600, 1600, b".ECG"))
        put(root, f"big/P{i:02}.EPL", eel_palette(i))


def dash_folder(root):
    tree(root, "-tree")


# --- running the converter -------------------------------------------------

def default_signals():
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)


def run_plain(command, root):
    result = subprocess.run(command, cwd=root, capture_output=True, timeout=TIMEOUT, preexec_fn=default_signals)
    return result.returncode, result.stdout, result.stderr


def run_stdout_full(command, root):
    with open("/dev/full", "wb") as full:
        result = subprocess.run(command, cwd=root, stdout=full, stderr=subprocess.PIPE, timeout=TIMEOUT,
                                preexec_fn=default_signals)
    return result.returncode, b"", result.stderr


def run_closed_pipe(command, root):
    read, write = os.pipe()
    os.close(read)  # nobody will read: the first write breaks the pipe
    result = subprocess.run(command, cwd=root, stdout=write, stderr=subprocess.PIPE, timeout=TIMEOUT,
                            preexec_fn=default_signals)
    os.close(write)
    return result.returncode, b"", result.stderr


def end(process):
    """Kills a converter that hangs, so that nothing of it outlives the case."""
    process.kill()
    process.communicate()


def communicate(process):
    try:
        return process.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        end(process)
        raise


def files_under(root):
    """Every file and link below `root`, relative; links are not followed."""
    found = set()
    for folder, folders, files in os.walk(root):
        for name in files + [f for f in folders if os.path.islink(os.path.join(folder, f))]:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def temporaries(root):
    return [p for p in files_under(root) if p.endswith(".part")]


def interrupted_by(number):
    def run(command, root):
        process = subprocess.Popen(command, cwd=root, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   preexec_fn=default_signals)
        deadline = time.monotonic() + TIMEOUT
        while process.poll() is None:
            written = files_under(root / "out") if (root / "out").is_dir() else set()
            if any(p.endswith(".png") for p in written) and any(p.endswith(".part") for p in written):
                break
            if time.monotonic() > deadline:
                end(process)
                return f"no temporary seen within {TIMEOUT} s", b"", b""
            time.sleep(0.001)
        if process.poll() is not None:
            return "ended before a temporary was seen", b"", b""
        time.sleep(0.01)  # well into writing it
        process.send_signal(number)
        stdout, stderr = communicate(process)
        return process.returncode, stdout, stderr
    return run


def run_on_terminal(command, root):
    """stderr on a pseudo-terminal, as on a user's screen."""
    master, slave = pty.openpty()
    process = subprocess.Popen(command, cwd=root, stdout=subprocess.PIPE, stderr=slave, preexec_fn=default_signals)
    os.close(slave)
    seen = b""
    while True:
        ready, _, _ = select.select([master], [], [], TIMEOUT)
        try:
            chunk = os.read(master, 4096) if ready else b""
        except OSError as error:  # EIO: the terminal's last writer is gone
            if error.errno != errno.EIO:
                raise
            chunk = b""
        if not chunk:
            break
        seen += chunk
    os.close(master)
    stdout, _ = communicate(process)
    return process.returncode, stdout, seen


# --- checks beyond the table's columns ------------------------------------

def unchanged(path, data):
    def check(root):
        return [] if (root / path).read_bytes() == data else [f"{path} was changed"]
    return check


def outputs_complete(root):
    """After an interrupt: some outputs written, each complete, no temporary."""
    problems = [f"{p} left behind" for p in temporaries(root)]
    written = sorted((root / "out").glob("*.png"))
    if not written or len(written) == 30:
        problems.append(f"{len(written)} of 30 written: the signal did not come in the middle")
    for path in written:
        problems += check_output(root, path.relative_to(root), Out(f"big/{path.stem}.ECG", f"big/{path.stem}.EPL"))
    return problems


def progress_line(stderr):
    """Checks what a terminal showed: each picture's count and name on one
    rewritten line, erased before the summary."""
    text = stderr.decode("utf-8", "surrogateescape")
    problems = []
    for want in ["\r[1/3] tree/A.ECG", "\r[2/3] tree/sub/B.ECG", "\r[3/3] tree/sub/deeper/C.ECG"]:
        if want not in text:
            problems.append(f"no progress {want!r} in {text!r}")
    if "\r" + " " * len("[3/3] tree/sub/deeper/C.ECG") + "\recgconv: 3 converted" not in text:
        problems.append(f"the progress line is not erased before the summary: {text!r}")
    return problems


# --- the table ---------------------------------------------------------------

def summary(converted, failed=0, skipped=0, without=0):
    return f"ecgconv: {converted} converted, {failed} failed, {skipped} skipped, {without} without a palette"


class Case:
    """`windows`: whether the case exists on Windows (False for FIFOs, POSIX
    signals, pseudo-terminals), or the status Windows gives instead."""

    def __init__(self, name, setup, args, status, errors=(), outputs=None, stdout=(), runner=run_plain,
                 check=None, partial=False, terminal=False, windows=True, windows_stdout=None, native=True):
        self.name, self.setup, self.args, self.status = name, setup, args, status
        self.errors, self.outputs, self.stdout = list(errors), outputs or {}, list(stdout)
        self.runner, self.check, self.partial, self.terminal = runner, check, partial, terminal
        if WINDOWS and windows is not True and windows is not False:
            self.status = windows
        if WINDOWS and windows_stdout is not None:
            self.stdout = windows_stdout
        self.windows = windows is not False
        self.native = native


def typed(text):
    """A name or a message as the build writes it: under Wine with `\\`
    between folders, as a Windows user types it and the converter joins."""
    return text.replace("/", "\\") if WINDOWS else text


S = raw(SOLIDUS_FOLDER)
MIXED_OUT = {"out/CAT.png": Out("pics/CAT.ECG", "pics/cat.epl"), "out/DOG.png": Out("pics/DOG.PIC", "pics/Default.EPL")}

CASES = [
    Case("a folder: pictures by their tails, palettes in any case, others passed over", mixed_folder,
         ["-o", "out", "pics"], 0, [summary(2)], MIXED_OUT),
    Case("a file named is converted whatever its extension", mixed_folder, ["pics/DOG.PIC"], 0, [],
         {"pics/DOG.png": Out("pics/DOG.PIC", "pics/Default.EPL")}),
    Case("without -r a folder's subfolders are passed over", tree, ["-o", "out", "tree"], 0, [],
         {"out/A.png": Out("tree/A.ECG", "tree/A.EPL")}),
    Case("-r mirrors the tree under -o", tree, ["-r", "-o", "out", "tree"], 0, [summary(3)], tree_outputs("out/")),
    Case("-o two levels deep that does not exist: made with its parents", tree,
         ["-r", "-o", "new/deeper/out", "tree"], 0, [summary(3)], tree_outputs("new/deeper/out/")),
    Case("-r without -o writes beside each picture", tree, ["--recursive", "tree"], 0, [summary(3)],
         tree_outputs("tree/")),
    Case("links: each folder once, none followed round, a file reached twice taken once", tree_with_links,
         ["-r", "-o", "out", "tree"], 0, [summary(4)],
         dict(tree_outputs("out/"), **{"out/outside/D.png": Out("other/D.ECG", "other/D.EPL")})),
    Case("the output folder inside the input tree is not read", output_inside, ["-r", "-o", "tree/png", "tree"], 0,
         [summary(3)], tree_outputs("tree/png/")),
    Case("raw names whose second byte is 0x5C: companion and default.epl found", solidus_names,
         ["-o", "out", S], 0, [summary(2)],
         {"out/" + raw(SOLIDUS_PICTURE[:-4] + b".png"): Out(S + "/" + raw(SOLIDUS_PICTURE),
                                                                      S + "/" + raw(b"\x95\x5c.epl")),
          "out/" + raw(SOLIDUS_OTHER[:-4] + b".png"): Out(S + "/" + raw(SOLIDUS_OTHER),
                                                                    S + "/DEFAULT.EPL")}),
    Case("paths over 260 bytes, a name of 250 bytes", long_names, ["-r", "-o", "out", "long"], 0, [summary(2)],
         {f"out/{LONG}/PIC.png": Out(f"long/{LONG}/PIC.ECG", f"long/{LONG}/pic.EPL"),
          f"out/{NEAR_LIMIT[:-4]}.png": Out(f"long/{NEAR_LIMIT}", f"long/{NEAR_LIMIT[:-4]}.EPL")}, windows=False),
    Case("Windows: a path over 260 bytes is refused by name, the rest converted", long_names,
         ["-r", "-o", "out", "long"], 1, [f"ecgconv: long/{LONG}: cannot open: File name too long",
                                          summary(1, failed=1)],
         {f"out/{NEAR_LIMIT[:-4]}.png": Out(f"long/{NEAR_LIMIT}", f"long/{NEAR_LIMIT[:-4]}.EPL")}, native=False),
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
         [summary(2)], {"pics/CAT.png": Out("pics/CAT.ECG", "pics/cat.epl"),
                        "pics/DOG.png": Out("pics/DOG.PIC", "pics/Default.EPL")}),
    Case("a folder named like a palette is passed over", folder_named_like_palette, ["-r", "-o", "out", "p"], 0, [],
         {"out/CAT.png": Out("p/CAT.ECG", "p/default.epl")}),
    Case("a FIFO named like default.epl is passed over, never waited on", fifo_default, ["-o", "out", "p"], 0,
         ["p/CAT.ECG: no palette found: colours are black"], {"out/CAT.png": Out("p/CAT.ECG", BLACK)},
         windows=False),
    Case("a FIFO named is refused at once; one in a folder is passed over", fifo_inputs,
         ["-o", "out", "pipe.ECG", "p"], 1, ["ecgconv: pipe.ECG: not a regular file (a FIFO); not read",
                                             summary(1, failed=1)], {"out/CAT.png": Out("p/CAT.ECG", "p/CAT.EPL")},
         windows=False),
    Case("an existing output is left alone and named", existing_output, ["-o", "out", "pics"], 3,
         ["ecgconv: out/CAT.png: exists; left as it is (--force replaces it)", summary(1, skipped=1)],
         {"out/DOG.png": Out("pics/DOG.PIC", "pics/Default.EPL")},
         check=unchanged("out/CAT.png", b"the owner's own file\n")),
    Case("--force replaces an existing output", existing_output, ["--force", "-o", "out", "pics"], 0, [summary(2)],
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
    Case("no palette: black, with a warning", no_palette, ["-o", "out", "dark/DARK.ECG"], 0,
         ["ecgconv: dark/DARK.ECG: no palette found: colours are black"], {"out/DARK.png": Out("dark/DARK.ECG", BLACK)}),
    Case("no palette, --grey-if-no-palette: a grey ramp of its indices", no_palette,
         ["--grey-if-no-palette", "-o", "out", "dark/DARK.ECG"], 0,
         ["ecgconv: dark/DARK.ECG: no palette found: shown as a grey ramp of its indices"],
         {"out/DARK.png": Out("dark/DARK.ECG", GREY)}),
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
    Case("--scale repeats each pixel", mixed_folder, ["-s", "4:3", "-O", "big.png", "pics/CAT.ECG"], 0, [],
         {"big.png": Out("pics/CAT.ECG", "pics/cat.epl", scale=(4, 3))}),
    Case("getopt forms: bundled, attached, --name=value, any case, --", dash_folder,
         ["-qrfPNG", "--output-dir=out", "--", "-tree"], 0, [], tree_outputs("out/", "-tree")),
    Case("Windows: `*` in an argument expanded as cmd.exe users expect", mixed_folder, ["-o", "out", "pics/*.ECG"], 1,
         ["ecgconv: pics/NOTES.ECG: not an ECG picture", summary(1, failed=1)],
         {"out/CAT.png": Out("pics/CAT.ECG", "pics/cat.epl")}, native=False),
    Case("stdout on a full disk: the outputs written, exit 4", mixed_folder, ["-o", "out", "pics"], 4,
         [summary(2), "ecgconv: standard output: write error: No space left on device"], MIXED_OUT,
         runner=run_stdout_full),
    Case("stdout a closed pipe: ended by SIGPIPE, no temporary left", mixed_folder, ["-o", "out", "pics"],
         -signal.SIGPIPE, [summary(2)], MIXED_OUT, runner=run_closed_pipe, windows=False),
    # Wine hands SIGINT to the program as Ctrl-C; its status STATUS_CONTROL_C_EXIT
    # (0xC000013A) reaches a POSIX parent as its low byte.
    Case("SIGINT in the middle of a batch: the output being written removed", many_large, ["-o", "out", "big"],
         -signal.SIGINT, [], runner=interrupted_by(signal.SIGINT), check=outputs_complete, partial=True,
         windows=0xC000013A & 0xFF),
    Case("SIGTERM in the middle of a batch: the output being written removed", many_large, ["-o", "out", "big"],
         -signal.SIGTERM, [], runner=interrupted_by(signal.SIGTERM), check=outputs_complete, partial=True,
         windows=False),
    Case("progress on a terminal, rewritten on one line", tree, ["-r", "-o", "out", "tree"], 0,
         outputs=tree_outputs("out/"), runner=run_on_terminal, terminal=True, windows=False),
    Case("-q on a terminal: no progress, no summary", tree, ["-q", "-r", "-o", "out", "tree"], 0,
         outputs=tree_outputs("out/"), runner=run_on_terminal, windows=False),
]


def check(case):
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        case.setup(root)
        before = files_under(root)
        try:
            status, stdout, stderr = case.runner(WINE + [CONVERTER] + [typed(a) for a in case.args], root)
        except subprocess.TimeoutExpired:
            return [f"{case.name}: still running after {TIMEOUT} s"]
        if status != case.status:
            problems.append(f"exit status {status}, expected {case.status}")
        if case.terminal:
            problems += progress_line(stderr)
        else:
            lines = stderr.decode(ENCODING, "surrogateescape").replace("\r\n", "\n").splitlines()
            errors = [typed(e) for e in case.errors]
            if len(lines) != len(errors) or any(want not in got for want, got in zip(errors, lines)):
                problems.append(f"stderr {lines!r}, expected lines holding {errors!r}")
        text = stdout.decode(ENCODING, "surrogateescape")
        problems += [f"stdout {text!r} lacks {typed(want)!r}" for want in case.stdout if typed(want) not in text]
        appeared = files_under(root) - before
        if not case.partial and appeared != set(case.outputs) - {p for p in case.outputs if p in before}:
            problems.append(f"new files {sorted(appeared)}, expected {sorted(case.outputs)}")
        for path, want in case.outputs.items():
            if want is not None and (root / path).is_file():
                problems += check_output(root, path, want)
            elif want is not None:
                problems.append(f"{path} missing")
        if case.check:
            problems += case.check(root)
    return [f"{case.name}: {p}" for p in problems]


def main():
    cases = [case for case in CASES if (case.windows if WINDOWS else case.native)]
    problems = [p for case in cases for p in check(case)]
    return report(problems, f"{len(cases)} cases")


if __name__ == "__main__":
    sys.exit(main())

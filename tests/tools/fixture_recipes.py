"""The tool tests' own recipes for input files: ECG pictures, EEL palettes,
raw palette dumps and their tails, made from a seed so that each fixture is
small, distinct from its neighbours and rebuilt the same on every run; and
a writer that lays out a case's files in its folder.

Every byte here follows the file format alone; nothing comes from the code
under test."""
import pathlib
import random
import struct

FOLDER = "folder"  # in a table of files: a folder, not a file's bytes


def tail(width, height, kind):
    """The 32-byte tail after a picture's or palette's data; `kind` is
    b".ECG" or b".EPL". The bytes a reader must pass over are not zero, so
    that one that reads them shows."""
    return bytes([0, 0, 0x12, 0x34]) + struct.pack(">HH", width, height) + bytes(8) + \
        b"EEL " + kind + bytes([0x56, 0x78]) + bytes(6)


def indices(width, height, seed=0):
    """The pixels of picture `seed`, top row first: each seed its own."""
    return bytes((x * 5 + y * 11 + seed) & 255 for y in range(height) for x in range(width))


def picture(width, height, rows=None, seed=0):
    """An ECG picture; `rows` fewer than `height` makes a short one."""
    rows = height if rows is None else rows
    return indices(width, rows, seed) + tail(width, height, b".ECG")


def noise_picture(width, height, seed):
    """A picture of random indices: one that takes an encoder a while."""
    return random.Random(seed).randbytes(width * height) + tail(width, height, b".ECG")


def words(seed):
    """The 256 X680x0 colour words of palette `seed`."""
    return [(i * 0x0101 + seed * 0x1357 + 0x2345) & 0xFFFF for i in range(256)]


def raw_palette(seed):
    """A raw 512-byte dump of palette `seed`'s words, big-endian."""
    return b"".join(struct.pack(">H", w) for w in words(seed))


def eel_palette(seed):
    """Palette `seed` as an EEL palette file: 16 x 16 words and the tail."""
    return raw_palette(seed) + tail(16, 16, b".EPL")


def write_files(folder, files):
    """Makes each of `files` (a relative name: its bytes, or FOLDER) under
    `folder`, with the folders it lies in."""
    folder = pathlib.Path(folder)
    for name, content in files.items():
        path = folder / name
        if content == FOLDER:
            path.mkdir(parents=True, exist_ok=True)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(content)

#!/usr/bin/env python3
"""The converter on hostile inputs: each ends in a named refusal within
its bounds, and the pictures beside it and the inputs after it are still
converted.

usage: converter_hostile.py [--sanitized] ECGCONV DISK_TOOL [WINE_RUN PREFIX]

With WINE_RUN and PREFIX, ECGCONV and DISK_TOOL (our own disk writer) are
the Windows build's (ecgconv.exe of 32 bits) under Wine. --sanitized: ECGCONV is built with a sanitizer, which
cannot run in the address space the largest picture's case gives a native
converter; that case is then passed over, and said so. Each case makes its inputs in a fresh temporary folder:
small archives holding gigabytes (bzip2 streams of zeros one after
another, one deflated GiB of zeros stored twenty times), names thousands
of folders deep, an xz header asking for a 4 GiB dictionary (patched by
hand: no encoder writes one), a 7z's LZMA coder and a ZIP's LZMA entry
asking for as much, and
files past 2, 4 GiB as sparse files, among them a hard-disk image whose
pictures lie past 2 and past 4 GiB; and archives of every form read cut
short at lengths from their signature on.
"""
import binascii
import bz2
import io
import lzma
import os
import pathlib
import resource
import struct
import subprocess
import sys
import tarfile
import tempfile
import zipfile
import zlib

from converter_checks import Out, check_output
from converter_run import Build, as_a_user_starts_it
from fixture_recipes import eel_palette, noise_picture, picture, tail
from report import report

SANITIZED = sys.argv[1:2] == ["--sanitized"]
ARGS = sys.argv[2:] if SANITIZED else sys.argv[1:]
DISK_TOOL = os.path.abspath(ARGS.pop(1))
BUILD = Build(ARGS)
TIMEOUT = 300  # a bound that does not hold shows as minutes, not as this
GIB = 1 << 30


def run(root, args, memory=None, output=False):
    """The converter on `args` in `root`: its status and stderr (and stdout
    with `output`); natively under an address-space limit of `memory`
    bytes when given (a 32-bit program's room, here)."""
    def start():
        as_a_user_starts_it()
        if memory is not None:
            resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
    result = subprocess.run(BUILD.command(args), cwd=root, capture_output=True, timeout=TIMEOUT, preexec_fn=start)
    said = result.returncode, result.stderr.decode(BUILD.encoding, "replace")
    return said + (result.stdout.decode(BUILD.encoding, "replace"),) if output else said


def tar_header(name, size):
    """One tar header block (GNU: sizes past 8 GiB in base 256)."""
    info = tarfile.TarInfo(name)
    info.size = size
    info.mtime = 733924860
    return info.tobuf(format=tarfile.GNU_FORMAT)


def padded(data):
    return data + bytes(-len(data) % 512)


def write_sparse(path, pieces, size):
    """A file of `size` bytes, holes but for `pieces` ({offset: bytes})."""
    with open(path, "wb") as out:
        out.truncate(size)
        for offset, data in pieces.items():
            out.seek(offset)
            out.write(data)


GOOD = picture(4, 3, seed=1)
AFTER = picture(3, 3, seed=2)


def zeros_tar_bz2(path, zeros):
    """A tar of GOOD.ECG and ZEROS (`zeros` bytes of zeros), bzip2ed as a
    run of streams, one per 45 MiB of zeros: a file of some KiB."""
    chunk = 45 << 20
    assert zeros % chunk == 0
    head = padded(tar_header("GOOD.ECG", len(GOOD)) + GOOD) + tar_header("ZEROS", zeros)
    one = bz2.compress(bytes(chunk))
    with open(path, "wb") as out:
        out.write(bz2.compress(head))
        for _ in range(zeros // chunk):
            out.write(one)
        out.write(bz2.compress(bytes(1024)))  # the end of the tar


def gigabyte_zip(path, entries):
    """GOOD.ECG stored, then `entries` entries of one GiB of zeros each, the
    one deflated GiB written again for each: about 1 MB apiece."""
    deflate = zlib.compressobj(6, zlib.DEFLATED, -15)
    block = bytes(16 << 20)
    crc, parts = 0, []
    for _ in range(GIB // len(block)):
        parts.append(deflate.compress(block))
        crc = zlib.crc32(block, crc)
    parts.append(deflate.flush())
    data = b"".join(parts)
    out, central = bytearray(), bytearray()

    def add(name, method, crc, stored, size):
        nonlocal out
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0, crc, len(stored), size, len(name), 0)
        central.extend(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0, crc, len(stored),
                                   size, len(name), 0, 0, 0, 0, 0, len(out)) + name)
        out += local + name + stored

    add(b"GOOD.ECG", 0, zlib.crc32(GOOD), GOOD, len(GOOD))
    for i in range(entries):
        add(b"Z%02d.DAT" % i, 8, crc, data, GIB)
    count = entries + 1
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(central), len(out), 0)
    pathlib.Path(path).write_bytes(bytes(out + central + end))


def deep(parts):
    return "d/" * parts + "X.ECG"


def deep_zip(path):
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("GOOD.ECG", GOOD)
        z.writestr(deep(32000), AFTER)


def deep_pax(path):
    with tarfile.open(path, "w:gz", format=tarfile.PAX_FORMAT) as t:
        for name, data in [("PAX.ECG", GOOD), (deep(70000), AFTER)]:
            info = tarfile.TarInfo(name)
            info.size = len(data)
            t.addfile(info, io.BytesIO(data))


def huge_dictionary_xz(path):
    """A tar.xz whose block header asks for a 4 GiB dictionary (LZMA2's
    property 40), its check sum mended; the data was made with 1 MiB."""
    tar = padded(tar_header("GOOD.ECG", len(GOOD)) + GOOD) + bytes(1024)
    xz = bytearray(lzma.compress(tar, format=lzma.FORMAT_XZ, check=lzma.CHECK_CRC32,
                                 filters=[{"id": lzma.FILTER_LZMA2, "dict_size": 1 << 20}]))
    size = (xz[12] + 1) * 4
    assert xz[13] & 0xC3 == 0 and xz[14:16] == b"\x21\x01"  # no sizes, one filter: LZMA2
    xz[16] = 40
    xz[12 + size - 4:12 + size] = struct.pack("<I", binascii.crc32(xz[12:12 + size - 4]))
    pathlib.Path(path).write_bytes(bytes(xz))


def huge_dictionary_7z(path, folder):
    """A 7z of CAT.ECG whose LZMA coder asks for a 4 GiB dictionary: packed
    by 7z with its header left plain, the coder's dictionary then patched
    and the header's check sums mended."""
    (folder / "CAT.ECG").write_bytes(GOOD)
    subprocess.run(["7z", "a", "-m0=lzma", "-mhc=off", "-mhe=off", str(path), "CAT.ECG"], cwd=folder, check=True,
                   capture_output=True, timeout=TIMEOUT)
    (folder / "CAT.ECG").unlink()
    data = bytearray(path.read_bytes())
    offset, size, _ = struct.unpack("<QQI", data[12:32])
    start = 32 + offset
    header = data[start:start + size]
    at = header.find(bytes([0x03, 0x01, 0x01, 0x05]))  # the LZMA coder, 5 bytes of properties
    assert at >= 0, "no LZMA coder in the 7z header"
    header[at + 5:at + 9] = struct.pack("<I", 0xFFFFFFFF)
    data[start:start + size] = header
    data[28:32] = struct.pack("<I", zlib.crc32(header))
    data[8:12] = struct.pack("<I", zlib.crc32(data[12:32]))
    path.write_bytes(bytes(data))


def lzma_dictionaries_zip(path, dictionaries):
    """A ZIP of GOOD.ECG stored, then an entry LZMA-compressed (by Python's
    zipfile) for each of `dictionaries` ({name: dictionary size}), whose
    properties are patched to ask for that dictionary, at the start of its
    data (after 2 bytes of version and 2 of their size: the lc/lp/pb byte,
    then the dictionary in 4 little-endian bytes)."""
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("GOOD.ECG", GOOD)
        for name in dictionaries:
            z.writestr(zipfile.ZipInfo(name, (1993, 4, 1, 0, 0, 0)), AFTER, compress_type=zipfile.ZIP_LZMA)
    data = bytearray(path.read_bytes())
    with zipfile.ZipFile(path) as z:
        for name, dictionary in dictionaries.items():
            at = z.getinfo(name).header_offset
            name_length, extra_length = struct.unpack("<HH", data[at + 26:at + 30])
            start = at + 30 + name_length + extra_length
            assert data[start + 2:start + 4] == b"\x05\x00", "no LZMA properties at the entry's start"
            data[start + 5:start + 9] = struct.pack("<I", dictionary)
    path.write_bytes(bytes(data))


def big_tar(path, size, before, after):
    """A sparse tar: the pictures `before`, an entry BIG of zeros making it
    `size` bytes in all, the pictures `after`."""
    pieces, at = {}, 0
    for name, data in before:
        pieces[at] = padded(tar_header(name, len(data)) + data)
        at += len(pieces[at])
    tail_bytes = b"".join(padded(tar_header(n, len(d)) + d) for n, d in after) + bytes(1024)
    big = size - at - 512 - len(tail_bytes)
    assert big % 512 == 0
    pieces[at] = tar_header("BIG", big)
    pieces[size - len(tail_bytes)] = tail_bytes
    write_sparse(path, pieces, size)


CASES = []


def case(function):
    CASES.append(function)
    return function


def converted(root, *names):
    return all((root / "out" / n).is_file() for n in names)


@case
def deep_paths(root):
    """A ZIP entry 32,000 folders deep and a pax path 70,000 deep."""
    deep_zip(root / "deep.zip")
    deep_pax(root / "deep.tgz")
    (root / "AFTER.ECG").write_bytes(AFTER)
    status, err = run(root, ["-r", "-o", "out", "deep.zip", "deep.tgz", "AFTER.ECG"])
    assert status == 1, (status, err)
    assert err.count("its name is more than 255 folders deep") == 2, err
    assert converted(root, "GOOD.png", "PAX.png", "AFTER.png"), err
    assert not (root / "out" / "d").exists()


@case
def bzip2_bomb(root):
    """A tar.bz2 of some KiB holding 16 GiB of zeros after a picture."""
    zeros_tar_bz2(root / "bomb.tar.bz2", 364 * (45 << 20))  # 16 GiB less 20 MiB
    assert (root / "bomb.tar.bz2").stat().st_size < 64 * 1024
    (root / "AFTER.ECG").write_bytes(AFTER)
    status, err = run(root, ["-o", "out", "bomb.tar.bz2", "AFTER.ECG"])
    assert status == 1, (status, err)
    assert "the archive expands past 1025 MiB" in err, err
    assert converted(root, "GOOD.png", "AFTER.png"), err


@case
def zip_of_gigabytes(root):
    """A ZIP of some MB: twenty entries of 1 GiB after a picture."""
    gigabyte_zip(root / "twenty.zip", 20)
    (root / "AFTER.ECG").write_bytes(AFTER)
    status, err = run(root, ["-o", "out", "twenty.zip", "AFTER.ECG"])
    assert status == 1, (status, err)
    assert "the archive expands past" in err, err
    assert converted(root, "GOOD.png", "AFTER.png"), err


@case
def largest_picture_in_archive(root):
    """The largest picture (2^30 pixels and its tail) gzipped in a tar of
    some MB: within the bound of what an archive of any size may expand to,
    so it is listed and described, not refused."""
    head = tar_header("HUGE.ECG", GIB + 32)
    gzip = zlib.compressobj(6, zlib.DEFLATED, 31)
    block = bytes(16 << 20)
    with open(root / "huge.tar.gz", "wb") as out:
        out.write(gzip.compress(head))
        for _ in range(GIB // len(block)):
            out.write(gzip.compress(block))
        out.write(gzip.compress(padded(tail(32768, 32768, b".ECG")) + bytes(1024)))
        out.write(gzip.flush())
    status, err, out = run(root, ["-i", "huge.tar.gz"], output=True)
    assert status == 0, (status, err)
    assert BUILD.typed("huge.tar.gz/HUGE.ECG: 32768 x 32768, ") in out, (out, err)


@case
def xz_dictionary(root):
    """A tar.xz whose header asks for a 4 GiB dictionary: refused for its
    memory, not taken for a picture that is none."""
    huge_dictionary_xz(root / "dict.tar.xz")
    (root / "AFTER.ECG").write_bytes(AFTER)
    status, err = run(root, ["-o", "out", "dict.tar.xz", "AFTER.ECG"])
    assert status == 1, (status, err)
    assert "its xz compression needs 4097 MiB of memory, more than the 128 MiB allowed" in err, err
    assert "not an ECG picture" not in err, err
    assert converted(root, "AFTER.png"), err


@case
def sevenzip_dictionary(root):
    """A 7z whose LZMA coder asks for a 4 GiB dictionary, which the library
    allocates as asked: ecgconv.exe (32 bits) cannot, and names the memory
    for the entry and the archive; natively it is reserved, not touched,
    and the picture converts. The run goes on either way."""
    (root / "pack").mkdir()
    huge_dictionary_7z(root / "dict.7z", root / "pack")
    (root / "AFTER.ECG").write_bytes(AFTER)
    status, err = run(root, ["-o", "out", "dict.7z", "AFTER.ECG"])
    if BUILD.windows:
        assert status == 1, (status, err)
        assert BUILD.typed("dict.7z/CAT.ECG: Lzma library error: Cannot allocate memory") in err, err
        assert "not an ECG picture" not in err, err
    else:
        assert status == 0 and converted(root, "CAT.png"), (status, err)
    assert converted(root, "AFTER.png"), err


@case
def zip_lzma_dictionary(root):
    """A ZIP LZMA entry whose properties ask for a 4 GiB dictionary, which
    the library would allocate as asked: refused for its memory by the
    bound the xz decompressor has, in every build; one asking for 64 MiB
    (xz -9's) is within it and converts, as the entry stored beside them
    and the run go on."""
    lzma_dictionaries_zip(root / "dict.zip", {"CAT.ECG": 0xFFFFFFFF, "MID.ECG": 64 << 20})
    # The same after a program (self-extracting): every offset moved; and
    # without its directory, read as a stream from one local header to the next.
    whole = (root / "dict.zip").read_bytes()
    (root / "sfx.exe").write_bytes(b"MZ" + bytes(3000) + whole)
    (root / "stream.zip").write_bytes(whole[:whole.index(b"PK\x01\x02")])
    (root / "AFTER.ECG").write_bytes(AFTER)
    for archive in ["dict.zip", "sfx.exe", "stream.zip"]:
        status, err = run(root, ["-o", "out", "--force", archive, "AFTER.ECG"])
        assert status == 1, (archive, status, err)
        assert BUILD.typed(f"{archive}/CAT.ECG: its LZMA compression needs 4097 MiB of memory, more than the "
                           "128 MiB allowed") in err, err
        assert "not an ECG picture" not in err and "initialization" not in err, err
        assert converted(root, "GOOD.png", "MID.png", "AFTER.png") and not (root / "out" / "CAT.png").exists(), err


@case
def largest_picture(root):
    """A picture of 2^30 pixels, the most documented, where it cannot be
    held (ecgconv.exe's 32 bits; natively an address space of 768 MiB):
    refused by name, with --thumbnail too, and the run goes on; so is one
    of 2^29 whose pixels are held but not their stretched copy."""
    if SANITIZED and not BUILD.windows:
        print("largest_picture: passed over (a sanitizer needs more address space than this case gives)")
        return
    write_sparse(root / "HUGE.ECG", {GIB: tail(32768, 32768, b".ECG")}, GIB + 32)
    (root / "AFTER.ECG").write_bytes(AFTER)
    for extra in [[], ["--thumbnail", "64"]]:
        status, err = run(root, ["-o", "out", "--force"] + extra + ["HUGE.ECG", "AFTER.ECG"],
                          memory=None if BUILD.windows else 768 << 20)
        assert status == 1, (extra, status, err)
        assert "HUGE.ECG: 32768 x 32768 picture cannot be held in memory: " in err, err
        assert "terminate" not in err, err
        assert converted(root, "AFTER.png"), err
    # Half of it is held, but not its copy stretched twice as wide.
    write_sparse(root / "HALF.ECG", {GIB // 2: tail(16384, 32768, b".ECG")}, GIB // 2 + 32)
    status, err = run(root, ["-o", "out", "--force", "-a", "2:1", "HALF.ECG", "AFTER.ECG"],
                      memory=None if BUILD.windows else 768 << 20)
    assert status == 1, (status, err)
    assert "HALF.ECG: cannot be converted: " in err, err
    assert converted(root, "AFTER.png") and not (root / "out" / "HALF.png").exists(), err


@case
def files_past_2_gib(root):
    """A 3 GiB tar with a picture before its big entry, a 5 GiB one with a
    picture after it, and a picture file of 3 GiB (its tail at the end)."""
    big_tar(root / "three.tar", 3 * GIB, [("GOOD.ECG", GOOD)], [])
    big_tar(root / "five.tar", 5 * GIB, [], [("LATE.ECG", AFTER)])
    write_sparse(root / "LONG.ECG", {0: GOOD[:-32], 3 * GIB - 32: GOOD[-32:]}, 3 * GIB)
    status, err = run(root, ["-o", "out", "three.tar", "five.tar", "LONG.ECG"])
    # BIG is refused (past the bound of any picture) in each tar.
    assert status == 1, (status, err)
    assert err.count("BIG: it expands past the bound of any picture") == 2, err
    assert converted(root, "GOOD.png", "LATE.png", "LONG.png"), err


@case
def hard_disk_past_4_gib(root):
    """A SCSI hard-disk image of two 2600 MiB partitions, 5.1 GiB as a
    sparse file, each file at its partition's end: a picture and its
    palette past 2 GiB, another pair past 4 GiB; both converted exactly."""
    made = root / "made"
    made.mkdir()
    files = {"NEAR.ECG": picture(64, 32, seed=3), "NEAR.EPL": eel_palette(3),
             "FAR.ECG": picture(32, 48, seed=4), "FAR.EPL": eel_palette(4)}
    for name, data in files.items():
        (made / name).write_bytes(data)
    z = "Z:" if BUILD.windows else ""
    lines = ["d\tPART1/PICS"] + [f"f\tPART1/PICS/{n}\t{z}{made / n}" for n in ("NEAR.ECG", "NEAR.EPL")] + \
        [f"f\tPART2/{n}\t{z}{made / n}" for n in ("FAR.ECG", "FAR.EPL")]
    (root / "list").write_text("\n".join(lines) + "\n")
    subprocess.run(BUILD.wine + [DISK_TOOL, "pack", "--hds", "--big", "2600", f"{z}{root / 'big.hds'}",
                                 f"{z}{root / 'list'}"], check=True, timeout=TIMEOUT, stdout=subprocess.DEVNULL)
    image = root / "big.hds"
    assert image.stat().st_size > 5 * GIB and image.stat().st_blocks * 512 < 64 << 20, "not a big sparse image"
    # Each partition's last MiB holds its files: NEAR past 2 GiB, FAR past 4.
    with open(image, "rb") as disk:
        for end, name, past in [((32 << 10) + (2600 << 20), "NEAR.ECG", 2 * GIB),
                                ((32 << 10) + (5200 << 20), "FAR.ECG", 4 * GIB)]:
            disk.seek(end - (1 << 20))
            assert files[name] in disk.read(1 << 20) and end - (1 << 20) > past, f"{name} not past {past}"
    status, err = run(root, ["-r", "-o", "out", "big.hds"])
    assert status == 0, (status, err)
    problems = check_output(root, "out/PART1/PICS/NEAR.png", Out("made/NEAR.ECG", "made/NEAR.EPL")) + \
        check_output(root, "out/PART2/FAR.png", Out("made/FAR.ECG", "made/FAR.EPL"))
    assert not problems, (problems, err)


def cut_archive_forms(folder):
    """One archive of CAT.ECG (noise, so that it compresses little) in each
    form read, by Python, 7z and jlha: {file name: (bytes, kind said)}."""
    data = noise_picture(64, 64, 5)
    (folder / "CAT.ECG").write_bytes(data)
    tar = padded(tar_header("CAT.ECG", len(data)) + data) + bytes(1024)
    listing = io.BytesIO()
    with zipfile.ZipFile(listing, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("CAT.ECG", data)
    for command in [["7z", "a", "-bd", "cat.7z", "CAT.ECG"], ["jlha", "a", "cat.lzh", "CAT.ECG"]]:
        subprocess.run(command, cwd=folder, check=True, capture_output=True, timeout=TIMEOUT)
    return {"cat.tar.gz": (zlib.compress(tar, wbits=31), "a tar archive"),
            "cat.tar.bz2": (bz2.compress(tar), "a tar archive"),
            "cat.tar.xz": (lzma.compress(tar), "a tar archive"),
            "cat.zip": (listing.getvalue(), "a ZIP archive"),
            "cat.7z": ((folder / "cat.7z").read_bytes(), "a 7z archive"),
            "cat.lzh": ((folder / "cat.lzh").read_bytes(), "an LZH archive")}


# Where each form is cut: just past its signature (gzip 3 bytes, bzip2 4,
# xz, 7z 6, ZIP 4, LZH 7), within the library's read-ahead, in the first
# entry's data, and near its end (not past the entry's data in a ZIP or an
# xz: what follows it, a ZIP's directory or an xz's index, is not read
# once the entry is whole).
CUT_AT = {"cat.tar.gz": [3, 11, 40, 300, -10], "cat.tar.bz2": [4, 11, 40, 300, -10],
          "cat.tar.xz": [6, 11, 40, 300, -100], "cat.zip": [4, 11, 40, 300, 2000],
          "cat.7z": [6, 11, 40, 300, -10], "cat.lzh": [7, 11, 21, 300, -10]}


@case
def cut_archives(root):
    """Archives of each form cut at lengths from just past their signature
    to their last bytes: each named as damaged, with a reason (not the
    bare "the archive cannot be read"), never as "not an ECG picture"; the
    picture after them converted."""
    (root / "pack").mkdir()
    (root / "cut").mkdir()
    names = []
    for name, (data, kind) in cut_archive_forms(root / "pack").items():
        for at in CUT_AT[name]:
            cut = f"{at % len(data)}-{name}"
            (root / "cut" / cut).write_bytes(data[:at])
            names.append((cut, kind))
    (root / "AFTER.ECG").write_bytes(AFTER)
    status, err = run(root, ["-o", "out"] + [f"cut/{n}" for n, _ in names] + ["AFTER.ECG"])
    assert status == 1, (status, err)
    problems = []
    for name, kind in names:
        said = BUILD.typed(f"ecgconv: cut/{name}: damaged ({kind}): ")
        line = next((line for line in err.splitlines() if line.startswith(said)), None)
        if line is None or len(line) == len(said) or line.endswith("the archive cannot be read"):
            problems.append(f"{name}: not named as damaged ({kind}) with a reason")
    assert not problems and "not an ECG picture" not in err, (problems, err)
    assert converted(root, "AFTER.png"), err


def main():
    failures = []
    for function in CASES:
        folder = tempfile.mkdtemp()
        try:
            function(pathlib.Path(folder))
        except AssertionError as error:
            failures.append(f"{function.__name__}: {error}")
        except subprocess.TimeoutExpired:
            failures.append(f"{function.__name__}: still running after {TIMEOUT} s")
        finally:
            # rm, not Python's rmtree: a converter at fault may leave folders
            # thousands deep, past the recursion rmtree can go.
            subprocess.run(["rm", "-rf", folder], timeout=TIMEOUT, check=False)
    return report(failures, f"{len(CASES)} cases")


if __name__ == "__main__":
    sys.exit(main())

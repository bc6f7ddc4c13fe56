#!/usr/bin/env python3
"""Reads back the PNGs that png_wic_writer wrote through the imaging
component under Wine, and checks each against its NAME.expect:
  - ImageMagick (an independent decoder) sees an 8-bit palette PNG of that
    size with 256 colours, and exactly the colours of the indices;
  - the file's own chunks, read here: IHDR 8-bit palette, not interlaced,
    PLTE the 256 colours in order, no transparency, and the indices
    themselves after inflating and unfiltering the rows.

usage: png_wic_check.py FOLDER
"""
import pathlib
import struct
import subprocess
import sys
import zlib

from report import report


def chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    at = 8
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        assert zlib.crc32(kind + body) == struct.unpack_from(">I", data, at + 8 + length)[0], f"{kind} CRC"
        yield kind, body
        at += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def unfilter(raw, width, height):
    """Rows of one byte per pixel, as the PNG filters left them."""
    rows, previous, at = [], bytearray(width), 0
    for _ in range(height):
        kind, row = raw[at], bytearray(raw[at + 1:at + 1 + width])
        at += 1 + width
        for x in range(width):
            left = row[x - 1] if x else 0
            up = previous[x]
            corner = previous[x - 1] if x else 0
            row[x] = (row[x] + (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]) & 0xFF
        rows.append(bytes(row))
        previous = row
    assert at == len(raw), "data beyond the last row"
    return b"".join(rows)


def check_chunks(data, width, height, palette, indices):
    problems = []
    found = list(chunks(data))
    kinds = [kind for kind, _ in found]
    if kinds[0] != b"IHDR" or kinds[-1] != b"IEND" or b"tRNS" in kinds:
        problems.append(f"chunks {kinds}")
    header = struct.unpack(">IIBBBBB", found[0][1])
    if header != (width, height, 8, 3, 0, 0, 0):
        problems.append(f"IHDR {header}, expected {width} x {height}, 8-bit palette, not interlaced")
    plte = b"".join(body for kind, body in found if kind == b"PLTE")
    if plte != palette:
        problems.append(f"PLTE of {len(plte) // 3} colours differs from the 256 given")
    raw = zlib.decompress(b"".join(body for kind, body in found if kind == b"IDAT"))
    if unfilter(raw, width, height) != indices:
        problems.append("the indices in the rows differ")
    return problems


def check_with_imagemagick(png, width, height, palette, indices):
    problems = []
    described = subprocess.run(
        ["identify", "-format", "%m %w %h %[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig]", str(png)],
        capture_output=True, text=True, check=True).stdout.strip()
    if described != f"PNG {width} {height} 3 8":
        problems.append(f"ImageMagick sees '{described}'")
    verbose = subprocess.run(["identify", "-verbose", str(png)], capture_output=True, text=True, check=True).stdout
    # (Its "Type" describes the colours used, Grayscale or Bilevel for some
    # pictures here, so the colour map is what tells a palette file.)
    if "Colormap entries: 256" not in verbose:
        problems.append("ImageMagick does not see a colour map of 256 entries")
    pixels = subprocess.run(["stream", "-map", "rgb", "-storage-type", "char", str(png), "-"],
                            capture_output=True, check=True).stdout
    expected = b"".join(palette[3 * i:3 * i + 3] for i in indices)
    if pixels != expected:
        wrong = next(i for i in range(min(len(pixels), len(expected)) + 1) if pixels[i:i + 3] != expected[i:i + 3])
        problems.append(f"ImageMagick's colours differ from the indices' colours from byte {wrong}")
    return problems


def main():
    folder = pathlib.Path(sys.argv[1])
    expectations = sorted(folder.glob("*.expect"))
    if not expectations:
        print(f"FAIL no pictures in {folder}")
        return 1
    problems = []
    for expect in expectations:
        data = expect.read_bytes()
        width, height = struct.unpack_from("<II", data)
        palette, indices = data[8:8 + 768], data[8 + 768:]
        png = expect.with_suffix(".png")
        try:
            found = check_chunks(png.read_bytes(), width, height, palette, indices)
            found += check_with_imagemagick(png, width, height, palette, indices)
        except (AssertionError, OSError, zlib.error, subprocess.CalledProcessError, struct.error) as error:
            found = [str(error)]
        problems += [f"{png.name}: {p}" for p in found]
    return report(problems, f"{len(expectations)} PNGs written through the imaging component")


if __name__ == "__main__":
    sys.exit(main())

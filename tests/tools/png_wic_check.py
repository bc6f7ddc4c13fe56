#!/usr/bin/env python3
"""Reads back the PNGs that png_wic_writer wrote through the imaging
component under Wine, and checks each against its NAME.expect:
  - ImageMagick (an independent decoder) sees an 8-bit palette PNG of that
    size with 256 colours, and exactly the colours of the indices;
  - the file's own chunks, read by image_readers: IHDR 8-bit palette, not
    interlaced, PLTE the 256 colours in order, no transparency, and the
    indices themselves after inflating and unfiltering the rows.

usage: png_wic_check.py FOLDER
"""
import pathlib
import struct
import subprocess
import sys

from image_readers import ReadError, identify, magick_rgb, read_png
from report import report


def check_chunks(data, width, height, palette, indices):
    problems = []
    image = read_png(data)  # 8-bit palette, not interlaced, or ReadError
    if image.chunks[0] != b"IHDR" or image.chunks[-1] != b"IEND" or b"tRNS" in image.chunks:
        problems.append(f"chunks {image.chunks}")
    if (image.width, image.height) != (width, height):
        problems.append(f"IHDR {image.width} x {image.height}, expected {width} x {height}")
    if b"".join(bytes(colour) for colour in image.table) != palette:
        problems.append(f"PLTE of {len(image.table)} colours differs from the 256 given")
    if image.indices != indices:
        problems.append("the indices in the rows differ")
    return problems


def check_with_imagemagick(png, width, height, palette, indices):
    problems = []
    described = identify(png, "%m %w %h %[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig]")
    if described != f"PNG {width} {height} 3 8":
        problems.append(f"ImageMagick sees '{described}'")
    verbose = subprocess.run(["identify", "-verbose", str(png)], capture_output=True, text=True, check=True).stdout
    # (Its "Type" describes the colours used, Grayscale or Bilevel for some
    # pictures here, so the colour map is what tells a palette file.)
    if "Colormap entries: 256" not in verbose:
        problems.append("ImageMagick does not see a colour map of 256 entries")
    _, _, _, pixels = magick_rgb(png)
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
        except (ReadError, OSError, subprocess.CalledProcessError, struct.error) as error:
            found = [str(error)]
        problems += [f"{png.name}: {p}" for p in found]
    return report(problems, f"{len(expectations)} PNGs written through the imaging component")


if __name__ == "__main__":
    sys.exit(main())

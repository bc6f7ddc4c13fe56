#!/usr/bin/env python3
"""ecgconv --thumbnail: the RGB PNG it writes for the pictures every host's
thumbnail is held to (sizes that do not divide evenly, a line, a picture
smaller than the size asked for, a short one), each pixel as this script's
own exact-area average says, read back by ImageMagick; coloured by the same
rules as a conversion; and an existing output kept or replaced as for any
other output.

usage: converter_thumbnail.py ECGCONV [WINE_RUN PREFIX]
"""
import pathlib
import struct
import sys
import tempfile

from converter_run import Build, run_plain
from fixture_recipes import eel_palette, picture
from image_readers import BLACK, GREY, ReadError, magick_rgb, palette_colours
from report import report

BUILD = Build(sys.argv[1:2] + sys.argv[2:4])

# (width, height, rows in the file or None for all, the size asked for)
PICTURES = [(320, 200, None, 96), (161, 10, None, 128), (1, 1000, None, 64), (1000, 3, None, 7),
            (97, 61, None, 256), (200, 150, 50, 33)]


def fit(width, height, longest):
    """Within longest x longest, aspect kept, never grown, half up, at least 1."""
    if width <= longest and height <= longest:
        return width, height
    longer, shorter = max(width, height), min(width, height)
    scaled = max(1, (2 * shorter * longest + longer) // (2 * longer))
    return (longest, scaled) if width >= height else (scaled, longest)


def weights(count, out):
    """For each of `out` thumbnail pixels along a side of `count`: the picture
    pixels it covers and how much of each, in units where a picture pixel is
    `out` long and a thumbnail pixel `count`."""
    result = []
    for o in range(out):
        start, end = o * count, (o + 1) * count
        result.append([(i, min((i + 1) * out, end) - max(i * out, start))
                       for i in range(start // out, (end - 1) // out + 1)])
    return result


def thumbnail(data, colours, longest):
    """width, height and RGB bytes of the thumbnail of picture file `data`."""
    width, height = struct.unpack_from(">HH", data, len(data) - 28)
    indices = data[:width * height].ljust(width * height, b"\0")
    out_width, out_height = fit(width, height, longest)
    across, down = weights(width, out_width), weights(height, out_height)
    total = width * height
    rows = []  # each picture row summed per thumbnail column
    for y in range(height):
        row = indices[y * width:(y + 1) * width]
        rows.append([[sum(w * colours[row[x]][ch] for x, w in column) for ch in range(3)] for column in across])
    pixels = bytearray()
    for cells in down:
        for c in range(out_width):
            for ch in range(3):
                pixels.append((sum(w * rows[y][c][ch] for y, w in cells) + total // 2) // total)
    return out_width, out_height, bytes(pixels)


def converted(root, args):
    status, _out, err = run_plain(BUILD.command(args), root)
    return status, err.decode(BUILD.encoding, "replace").strip()


def check_png(path, expected):
    """Problems of the thumbnail at `path` against (width, height, RGB)."""
    data = path.read_bytes()
    if data[12:16] != b"IHDR" or data[24:26] != b"\x08\x02":
        return ["not an 8-bit RGB PNG"]
    try:
        _kind, width, height, pixels = magick_rgb(path)
    except (ReadError, OSError) as error:
        return [str(error)]
    if (width, height) != expected[:2]:
        return [f"{width} x {height}, expected {expected[0]} x {expected[1]}"]
    if pixels != expected[2]:
        at = next(i for i in range(len(pixels)) if pixels[i] != expected[2][i])
        return [f"pixel {at // 3} channel {at % 3}: {pixels[at]}, expected {expected[2][at]}"]
    return []


def main():
    problems, checked = [], 0
    palette = eel_palette(3)
    colours = palette_colours(palette)
    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        for width, height, rows, longest in PICTURES:
            name = f"{width} x {height} at {longest}"
            data = picture(width, height, rows, seed=width)
            (root / "PIC.ECG").write_bytes(data)
            (root / "PIC.EPL").write_bytes(palette)
            status, err = converted(root, ["--force", "--thumbnail", str(longest), "PIC.ECG"])
            checked += 1
            if status != 0:
                problems.append(f"{name}: exit {status}: {err}")
                continue
            problems += [f"{name}: {p}" for p in check_png(root / "PIC.png", thumbnail(data, colours, longest))]

        # The colours of a conversion: no palette is black, or grey with -g.
        (root / "PIC.EPL").unlink()
        data = picture(40, 30)
        (root / "PIC.ECG").write_bytes(data)
        for args, table in (([], BLACK), (["-g"], GREY)):
            checked += 1
            status, err = converted(root, ["--force", "--thumbnail", "16"] + args + ["PIC.ECG"])
            if status != 0:
                problems.append(f"no palette {args}: exit {status}: {err}")
            else:
                problems += [f"no palette {args}: {p}" for p in check_png(root / "PIC.png", thumbnail(data, table, 16))]

        # An existing output: kept (exit 3, or 0 with -n), replaced with --force.
        (root / "PIC.png").write_bytes(b"before")
        for args, want_status, want in (([], 3, b"before"), (["-n"], 0, b"before"), (["--force"], 0, None)):
            checked += 1
            status, err = converted(root, args + ["--thumbnail", "16", "PIC.ECG"])
            now = (root / "PIC.png").read_bytes()
            if status != want_status or (want is not None and now != want) or (want is None and now == b"before"):
                problems.append(f"existing output with {args}: exit {status}, {len(now)} bytes: {err}")

        # A thumbnail is PNG only, of the picture as it is.
        for args in (["-f", "bmp"], ["-O", "PIC.bmp"], ["-a", "4:3"], ["-s", "2:2"], [], ["x"], ["4097"]):
            checked += 1
            call = (["--thumbnail", "16"] + args if args and args[0].startswith("-") else ["--thumbnail"] + (args or ["0"]))
            status, err = converted(root, call + ["PIC.ECG"])
            if status != 2 or "ecgconv: " not in err:
                problems.append(f"{' '.join(call)}: exit {status}, expected 2 with a message: {err}")
    return report(problems, f"{checked} thumbnail checks")


if __name__ == "__main__":
    sys.exit(main())

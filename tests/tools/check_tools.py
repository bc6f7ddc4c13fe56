#!/usr/bin/env python3
"""The tools of both builds against each other and against an independent
reading of the fixture files.

usage: check_tools.py NATIVE_BUILD MINGW_BUILD

For every fixture picture (the shared recipes' set and the sample test
card) this runs the host program under Wine, which decodes through the
plug-in DLL and writes a BMP and the plug-in's block, and the converter of
each build, natively and under Wine, each writing a PNG and a BMP. It then
checks, pixel for pixel:
  - the plug-in's block: header, colour table, four zero bytes, rows;
  - the host's BMP against that block, and both converters' BMPs byte for
    byte against the host's;
  - both PNGs, read back by ImageMagick, and the BMPs' colours against the
    colours this script works out itself from the ECG and palette files;
  - both converters' --info against the palette the fixture meant to be used;
  - --palette, with an EEL palette and with a raw dump, against that file.
Exits non-zero on any difference.
"""
import os
import pathlib
import struct
import subprocess
import sys
import tempfile

from palette_model import palette_colours
from report import report

NATIVE, MINGW = (pathlib.Path(p).resolve() for p in sys.argv[1:3])
ROOT = pathlib.Path(__file__).resolve().parents[2]


# --- the independent reading of the files --------------------------------

def tail(data):
    header, trailer = data[-32:-16], data[-16:]
    return header[4] << 8 | header[5], header[6] << 8 | header[7], trailer[:4].upper(), trailer[4:8].upper()


def colours(palette_path):
    """256 (red, green, blue); all black without a palette."""
    return [(0, 0, 0)] * 256 if palette_path is None else palette_colours(palette_path.read_bytes())


def expected_picture(picture_path, palette_path):
    """width, height, indices top row first, RGB bytes top row first."""
    data = picture_path.read_bytes()
    width, height, signature, kind = tail(data)
    assert (signature, kind) == (b"EEL ", b".ECG"), picture_path
    indices = data[: width * height].ljust(width * height, b"\0")
    table = colours(palette_path)
    rgb = b"".join(bytes(table[i]) for i in indices)
    return width, height, indices, rgb


# --- what the tools wrote ------------------------------------------------

def read_bmp(path):
    """width, height, indices top row first, RGB bytes, the raw file."""
    data = path.read_bytes()
    assert data[:2] == b"BM", f"{path}: no BM signature"
    size, offset = struct.unpack_from("<I4xI", data, 2)
    assert size == len(data), f"{path}: bfSize {size}, file {len(data)}"
    assert offset == 14 + 40 + 1024, f"{path}: rows at {offset}"
    bi_size, width, height, planes, bits = struct.unpack_from("<IiiHH", data, 14)
    assert (bi_size, planes, bits) == (40, 1, 8) and height >= 0, f"{path}: header {bi_size, planes, bits, height}"
    table = [(data[54 + 4 * i + 2], data[54 + 4 * i + 1], data[54 + 4 * i]) for i in range(256)]
    stride = (width + 3) & ~3
    rows = [data[offset + (height - 1 - y) * stride:][:width] for y in range(height)]
    indices = b"".join(rows)
    return width, height, indices, b"".join(bytes(table[i]) for i in indices), data


def read_png(path):
    """ImageMagick's reading: format and size, and the RGB bytes."""
    identify = subprocess.run(["identify", "-format", "%m %w %h", str(path)], capture_output=True, text=True, check=True)
    pixels = subprocess.run(["stream", "-map", "rgb", "-storage-type", "char", str(path), "-"],
                            capture_output=True, check=True)
    return identify.stdout.strip(), pixels.stdout


def run(command, **kwargs):
    # Bounded: a program that hangs fails the check instead of the whole run.
    result = subprocess.run([str(c) for c in command], capture_output=True, timeout=300, **kwargs)
    if result.returncode != 0:
        raise SystemExit(f"{command[0]} failed ({result.returncode}):\n{result.stdout}\n{result.stderr}")
    return result.stdout


def make_fixtures(folder):
    """(picture, palette or None) pairs, absolute."""
    manifest = run([NATIVE / "bin/tools_fixtures", folder], text=True)
    run([NATIVE / "bin/ecgsample", folder / "card"], text=True)
    pairs = [line.split("\t") for line in manifest.splitlines()] + [["card/TESTCARD.ECG", "card/TESTCARD.EPL"]]
    return [(folder / picture, None if palette == "-" else folder / palette) for picture, palette in pairs]


def check_picture(picture, palette, work, host_report, info_reports):
    problems = []
    width, height, indices, rgb = expected_picture(picture, palette)
    stem = picture.stem
    host_bmp = read_bmp(work / "host" / f"{stem}.bmp")
    if host_bmp[:4] != (width, height, indices, rgb):
        problems.append("the host's BMP differs from the file's own pixels and colours")

    block = (work / "host" / f"{stem}.block").read_bytes()
    stride = (width + 3) & ~3
    if len(block) != 1068 + stride * height or block[1064:1068] != b"\0" * 4:
        problems.append(f"the block is {len(block)} bytes or its gap at 1064 is not zero")
    if block[:1064] != host_bmp[4][14:1078] or block[1068:] != host_bmp[4][1078:]:
        problems.append("the host's BMP is not the plug-in's block")

    for build, prefix in [("native", ""), ("Windows", "w")]:
        if (work / f"{prefix}bmp" / f"{stem}.bmp").read_bytes() != host_bmp[4]:
            problems.append(f"the {build} converter's BMP differs from the host's")
        kind, png_rgb = read_png(work / f"{prefix}png" / f"{stem}.png")
        if kind != f"PNG {width} {height}" or png_rgb != rgb:
            problems.append(f"the {build} converter's PNG ({kind}) differs from the file's own pixels and colours")

    if f"{picture}: decoded {width} x {height} -> " not in host_report:
        problems.append("the host did not report the decode")
    palette_text = f"palette {palette}" if palette else "no palette found: colours are black"
    for build, info_report in info_reports.items():
        if f"{picture}: {width} x {height}, {palette_text}" not in info_report:
            problems.append(f"the {build} converter's --info does not say '{palette_text}'")
    return [f"{picture.relative_to(work / 'fixtures')}: {p}" for p in problems]


def check_given_palettes(work):
    """--palette with an EEL palette and with a raw dump recolours the picture
    with exactly that file's colours."""
    problems = []
    fixtures = work / "fixtures"
    picture = fixtures / "odd/ODD.ECG"
    for index, palette in enumerate([fixtures / "card/TESTCARD.EPL", fixtures / "short/default.epl"]):
        folder = work / f"given{index}"
        run([NATIVE / "bin/ecgconv", "-p", palette, "-o", folder, picture])
        width, height, _, rgb = expected_picture(picture, palette)
        if read_png(folder / "ODD.png") != (f"PNG {width} {height}", rgb):
            problems.append(f"--palette {palette.name}: the PNG does not carry that palette's colours")
    return problems


def main():
    with tempfile.TemporaryDirectory() as scratch:
        work = pathlib.Path(scratch)
        pairs = make_fixtures(work / "fixtures")
        pictures = [p for p, _ in pairs]
        host_report = run([ROOT / "scripts/wine-run", MINGW / "wineprefix", MINGW / "bin/ecghost.exe",
                           "--block", "-o", work / "host", MINGW / "bin/ecgload.dll"] + pictures).decode()
        run([NATIVE / "bin/ecgconv", "-o", work / "png"] + pictures)
        run([NATIVE / "bin/ecgconv", "-f", "bmp", "-o", work / "bmp"] + pictures)
        wine_converter = [ROOT / "scripts/wine-run", MINGW / "wineprefix", MINGW / "bin/ecgconv.exe"]
        run(wine_converter + ["-o", work / "wpng"] + pictures)
        run(wine_converter + ["-f", "bmp", "-o", work / "wbmp"] + pictures)
        # Redirected, it writes UTF-8; it writes `\` before default.epl.
        windows_info = run(wine_converter + ["--info"] + pictures).decode().replace("\\", "/")
        info_reports = {"native": run([NATIVE / "bin/ecgconv", "--info"] + pictures).decode(),
                        "Windows": windows_info.replace("\r\n", "\n")}
        problems = []
        for picture, palette in pairs:
            try:
                problems += check_picture(picture, palette, work, host_report, info_reports)
            except (AssertionError, OSError, subprocess.CalledProcessError) as error:
                problems.append(f"{picture}: {error}")
        problems += check_given_palettes(work)
    return report(problems, f"{len(pairs)} pictures through the DLL, the host and both converters")


if __name__ == "__main__":
    sys.exit(main())

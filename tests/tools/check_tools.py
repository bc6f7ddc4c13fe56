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
  - both PNGs, read back by ImageMagick and by image_readers, and the BMPs'
    colours against the colours worked out from the ECG and palette files
    alone (image_readers);
  - both converters' --info against the palette the fixture meant to be used;
  - --palette, with an EEL palette and with a raw dump, against that file.
Exits non-zero on any difference.
"""
import pathlib
import subprocess
import sys
import tempfile

from image_readers import BLACK, ReadError, magick_rgb, palette_colours, picture_indices, read_bmp, read_png
from report import report

NATIVE, MINGW = (pathlib.Path(p).resolve() for p in sys.argv[1:3])
ROOT = pathlib.Path(__file__).resolve().parents[2]


def expected_picture(picture_path, palette_path):
    """width, height, indices top row first, RGB bytes top row first, from
    the files alone; all black without a palette."""
    width, height, indices = picture_indices(picture_path.read_bytes())
    table = BLACK if palette_path is None else palette_colours(palette_path.read_bytes())
    return width, height, indices, b"".join(bytes(table[i]) for i in indices)


def magick_png(path):
    """ImageMagick's reading: format and size, and the RGB bytes."""
    kind, width, height, rgb = magick_rgb(path)
    return f"{kind} {width} {height}", rgb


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
    host_file = (work / "host" / f"{stem}.bmp").read_bytes()
    host_bmp = read_bmp(host_file)
    if (host_bmp.width, host_bmp.height, host_bmp.indices, host_bmp.rgb()) != (width, height, indices, rgb):
        problems.append("the host's BMP differs from the file's own pixels and colours")

    block = (work / "host" / f"{stem}.block").read_bytes()
    stride = (width + 3) & ~3
    if len(block) != 1068 + stride * height or block[1064:1068] != b"\0" * 4:
        problems.append(f"the block is {len(block)} bytes or its gap at 1064 is not zero")
    if block[:1064] != host_file[14:1078] or block[1068:] != host_file[1078:]:
        problems.append("the host's BMP is not the plug-in's block")

    for build, prefix in [("native", ""), ("Windows", "w")]:
        if (work / f"{prefix}bmp" / f"{stem}.bmp").read_bytes() != host_file:
            problems.append(f"the {build} converter's BMP differs from the host's")
        png = work / f"{prefix}png" / f"{stem}.png"
        kind, png_rgb = magick_png(png)
        if kind != f"PNG {width} {height}" or png_rgb != rgb:
            problems.append(f"the {build} converter's PNG ({kind}) differs, in ImageMagick's reading, "
                            "from the file's own pixels and colours")
        image = read_png(png.read_bytes())
        if (image.width, image.height, image.indices, image.rgb()) != (width, height, indices, rgb):
            problems.append(f"the {build} converter's PNG holds other indices or colours than the file's own")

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
        if magick_png(folder / "ODD.png") != (f"PNG {width} {height}", rgb):
            problems.append(f"--palette {palette.name}: the PNG does not carry that palette's colours")
    return problems


def main():
    with tempfile.TemporaryDirectory() as scratch:
        work = pathlib.Path(scratch)
        pairs = make_fixtures(work / "fixtures")
        pictures = [p for p, _ in pairs]
        # It names files with `\` between folders.
        host_report = run([ROOT / "scripts/wine-run", MINGW / "wineprefix", MINGW / "bin/ecghost.exe",
                           "--block", "-o", work / "host", MINGW / "bin/ecgload.dll"] + pictures).decode()
        host_report = host_report.replace("\\", "/")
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
            except (ReadError, OSError, subprocess.CalledProcessError) as error:
                problems.append(f"{picture}: {error}")
        problems += check_given_palettes(work)
    return report(problems, f"{len(pairs)} pictures through the DLL, the host and both converters")


if __name__ == "__main__":
    sys.exit(main())

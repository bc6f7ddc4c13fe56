#!/usr/bin/env python3
"""find_picture.py SCREEN PICTURE: finds PICTURE, exactly and whole, in SCREEN.

Both are image files ImageMagick reads. Prints the top-left corner "X Y" of
the first place where every pixel of PICTURE appears unchanged in SCREEN.
Exit status: 0 found, 1 not found, 2 a file could not be read.
"""
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tools"))
from image_readers import ReadError, magick_rgb  # noqa: E402  (the tool tests' readers)


def rgb(path):
    """Width, height and the rows as RGB bytes, in ImageMagick's reading."""
    _, width, height, data = magick_rgb(path)
    return width, height, data


def find(screen, picture):
    sw, sh, sdata = screen
    pw, ph, pdata = picture
    srow, prow = sw * 3, pw * 3
    first = pdata[:prow]
    for y in range(sh - ph + 1):
        line = sdata[y * srow:(y + 1) * srow]
        start = line.find(first)
        while start >= 0:
            if start % 3 == 0 and start + prow <= srow and all(
                    sdata[(y + r) * srow + start:(y + r) * srow + start + prow] == pdata[r * prow:(r + 1) * prow]
                    for r in range(ph)):
                return start // 3, y
            start = line.find(first, start + 1)
    return None


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        screen, picture = rgb(sys.argv[1]), rgb(sys.argv[2])
    except (subprocess.CalledProcessError, ReadError, ValueError) as error:
        print(f"find_picture.py: {error}", file=sys.stderr)
        return 2
    where = find(screen, picture)
    if where is None:
        return 1
    print(*where)
    return 0


if __name__ == "__main__":
    sys.exit(main())

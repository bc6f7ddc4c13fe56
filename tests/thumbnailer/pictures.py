"""The thumbnail tests' pictures and their own model of what a thumbnail of
each must show, written from the file layout, apart from the code under test.

  pictures.py make FOLDER
      writes QUAD.ECG with its palette QUAD.EPL, NOPAL.ECG (the same picture,
      no palette reachable) and JUNK.ECG (no ECG tail) into FOLDER
  pictures.py check PNG colour|grey SIZE [NAME]
      checks a thumbnail of QUAD.ECG (colour) or NOPAL.ECG (grey) that a
      file manager's service made: its size fits SIZE with the picture's
      aspect, and each region shows its colour; NAME says whose it is
  pictures.py onscreen SCREENSHOT
      finds, at whatever size a file manager draws them, QUAD.ECG's
      thumbnail in colour and NOPAL.ECG's in grey in a screenshot
Exit status: 0 as the model says, 1 not, 2 usage."""
import os
import struct
import subprocess
import sys

# 200 x 100, in four regions of 100 x 50: three of one index each, and a
# one-pixel checkerboard of two, which only an averaging shrink turns into
# their mean (picking pixels gives one of the two, or stripes).
WIDTH, HEIGHT = 200, 100
TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT = 40, 120, 200
CHECKER = (255, 0)

# The palette's colour words (green 15-11, red 10-6, blue 5-1): red, green,
# blue, white, black; every other entry a dull purple no region uses.
WORDS = {40: 31 << 6, 120: 31 << 11, 200: 31 << 1, 255: 0xFFFE, 0: 0}
OTHER_WORD = 8 << 6 | 8 << 1


def widen(level):
    """A 5-bit level as 8 bits, its top bits repeated below."""
    return level << 3 | level >> 2


def colour_of(word):
    return (widen(word >> 6 & 31), widen(word >> 11 & 31), widen(word >> 1 & 31))


def index_at(x, y):
    if y < HEIGHT // 2:
        return TOP_LEFT if x < WIDTH // 2 else TOP_RIGHT
    if x < WIDTH // 2:
        return BOTTOM_LEFT
    return CHECKER[(x + y) % 2]


def tail(width, height, kind):
    return struct.pack(">4xHH8x", width, height) + b"EEL " + kind + bytes(8)


def make(folder):
    os.makedirs(folder, exist_ok=True)
    pixels = bytes(index_at(x, y) for y in range(HEIGHT) for x in range(WIDTH))
    picture = pixels + tail(WIDTH, HEIGHT, b".ECG")
    words = b"".join(struct.pack(">H", WORDS.get(i, OTHER_WORD)) for i in range(256))
    for name, data in (("QUAD.ECG", picture), ("QUAD.EPL", words + tail(16, 16, b".EPL")),
                       ("NOPAL.ECG", picture), ("JUNK.ECG", b"not a picture at all\n" * 40)):
        with open(os.path.join(folder, name), "wb") as file:
            file.write(data)


def read_png(path):
    """(width, height, RGB bytes), as ImageMagick reads the file."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, timeout=60)
    if size.returncode != 0:
        raise ValueError(f"{path} is not a picture ImageMagick reads: {size.stderr.strip()}")
    width, height = map(int, size.stdout.split())
    rgb = subprocess.run(["convert", path, "-alpha", "off", "-depth", "8", "rgb:-"],
                         capture_output=True, timeout=60, check=True).stdout
    return width, height, rgb


def expected_size(limit):
    if WIDTH <= limit and HEIGHT <= limit:
        return WIDTH, HEIGHT
    return limit, max(1, round(HEIGHT * limit / WIDTH))


def check(path, kind, limit):
    """The problems found in the thumbnail at `path`."""
    shown = (lambda i: colour_of(WORDS[i])) if kind == "colour" else (lambda i: (i, i, i))
    width, height, rgb = read_png(path)
    if (width, height) != expected_size(limit):
        return [f"{width} x {height}, not the {'%d x %d' % expected_size(limit)} that fits {limit}"]
    problems = []
    mean = tuple((a + b) / 2 for a, b in zip(shown(CHECKER[0]), shown(CHECKER[1])))
    # Each region's inside, two thumbnail pixels clear of its edges, where
    # no neighbour's colour can reach. A thumbnail pixel covers 1.5625 x
    # 1.5625 of the checkerboard at 128, whose exact area average lies
    # within 10 of the mean; picking or interpolating pixels strays by up
    # to 127.
    half_w, half_h = width // 2, height // 2
    regions = (("top left", 0, 0, shown(TOP_LEFT), 0), ("top right", half_w, 0, shown(TOP_RIGHT), 0),
               ("bottom left", 0, half_h, shown(BOTTOM_LEFT), 0), ("checkerboard", half_w, half_h, mean, 16))
    for name, left, top, want, slack in regions:
        for y in range(top + 2, top + half_h - 2):
            for x in range(left + 2, left + half_w - 2):
                got = tuple(rgb[(y * width + x) * 3:(y * width + x) * 3 + 3])
                if any(abs(g - w) > slack for g, w in zip(got, want)):
                    problems.append(f"{name} region at {x},{y} is {got}, not {tuple(round(w) for w in want)}")
                    break
            if problems and problems[-1].startswith(name):
                break
    return problems


def drawn_at(width, height, rgb, shown):
    """Where a picture's top left region is drawn, told by its layout: a
    block of the top left colour, ended on its right by the top right
    colour and below by the bottom left colour, each side 4 to 128 pixels;
    None when there is no such block."""
    top_left, top_right, bottom_left = (bytes(shown(i)) for i in (TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT))
    at = lambda x, y: rgb[(y * width + x) * 3:(y * width + x) * 3 + 3]
    for y in range(height):
        for x in range(width):
            if at(x, y) != top_left or (x > 0 and at(x - 1, y) == top_left) or (y > 0 and at(x, y - 1) == top_left):
                continue
            right = x
            while right < width and at(right, y) == top_left:
                right += 1
            down = y
            while down < height and at(x, down) == top_left:
                down += 1
            if (4 <= right - x <= 128 and 4 <= down - y <= 128 and right < width and down < height
                    and at(right, y) == top_right and at(x, down) == bottom_left):
                return x, y
    return None


def onscreen(path):
    width, height, rgb = read_png(path)
    problems = []
    for name, shown in (("QUAD.ECG in colour", lambda i: colour_of(WORDS[i])), ("NOPAL.ECG in grey", lambda i: (i, i, i))):
        where = drawn_at(width, height, rgb, shown)
        if where is None:
            problems.append(f"{name} is not in {path}")
        else:
            print(f"{name} is drawn at {where[0]},{where[1]}")
    return problems


def main(argv):
    if len(argv) == 2 and argv[0] == "onscreen":
        problems = onscreen(argv[1])
        for problem in problems:
            print(f"FAIL {problem}")
        return 1 if problems else 0
    if len(argv) == 2 and argv[0] == "make":
        make(argv[1])
        return 0
    if len(argv) in (4, 5) and argv[0] == "check" and argv[2] in ("colour", "grey"):
        whose = argv[4] if len(argv) == 5 else argv[1]
        try:
            problems = check(argv[1], argv[2], int(argv[3]))
        except (ValueError, OSError, subprocess.SubprocessError) as error:
            problems = [str(error)]
        for problem in problems:
            print(f"FAIL {whose}: {problem}")
        if not problems:
            print(f"{whose}: the {argv[2]} thumbnail as the model says")
        return 1 if problems else 0
    print(__doc__.split("\n\n")[1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

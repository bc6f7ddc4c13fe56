"""The tool tests' own reading of every file they meet, apart from the code
under test: an ECG picture and an EEL or raw palette as the plug-in shows
them (the model the outputs are compared with), and the 8-bit palette PNGs
and BMPs the tools write, read here byte by byte (zlib for PNG's deflate);
and ImageMagick's reading, a decoder of someone else's, as a second opinion.

A file that is not what it should be raises ReadError naming what is wrong.
"""
import struct
import subprocess
import zlib


class ReadError(ValueError):
    pass


def need(condition, problem):
    if not condition:
        raise ReadError(problem)


# --- the inputs: pictures and palettes ----------------------------------

def ecg_tail(data):
    """width, height, signature, kind of a file's 32-byte tail, the texts in
    upper case."""
    need(len(data) >= 32, f"{len(data)} bytes: no room for a tail")
    width, height = struct.unpack_from(">HH", data, len(data) - 28)
    return width, height, data[-16:-12].upper(), data[-12:-8].upper()


def picture_indices(data):
    """width, height and the indices, top row first, of an ECG picture as the
    plug-in reads it: width x height bytes from the start, so that in a short
    one the tail's bytes follow the data, then index 0."""
    width, height, signature, kind = ecg_tail(data)
    need((signature, kind) == (b"EEL ", b".ECG"), f"tail {signature + kind!r}: not an ECG picture")
    return width, height, data[: width * height].ljust(width * height, b"\0")


def widen(level):
    """A 5-bit level as 8 bits, its top bits repeated below."""
    return level << 3 | level >> 2


def palette_colours(data):
    """256 (red, green, blue): an EEL palette gives its width x height words,
    anything else its first 512 bytes; black where the file gives nothing."""
    count = 512
    if len(data) >= 32 and data[-16:-8].upper() == b"EEL .EPL":
        width, height = struct.unpack(">HH", data[-28:-24])
        count = min(width * height * 2, 512)
    words = data[:count].ljust(512, b"\0")
    result = []
    for i in range(256):
        word = words[2 * i] << 8 | words[2 * i + 1]
        result.append((widen(word >> 6 & 31), widen(word >> 11 & 31), widen(word >> 1 & 31)))
    return result


BLACK = [(0, 0, 0)] * 256                  # a picture no palette colours
GREY = [(i, i, i) for i in range(256)]     # ... shown as a grey ramp of its indices


# --- the outputs: 8-bit palette images --------------------------------------

class Image:
    """width x height indices, top row first, and their colour table."""

    def __init__(self, width, height, indices, table, chunks=()):
        self.width, self.height, self.indices, self.table = width, height, indices, table
        self.chunks = list(chunks)  # a PNG's chunk kinds, in order

    def rgb(self):
        """The pixels' colours, three bytes each, top row first."""
        return b"".join(bytes(self.table[i]) for i in self.indices)


def png_chunks(data):
    """(kind, body) of each chunk, every CRC checked."""
    need(data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature")
    at, chunks = 8, []
    while at < len(data):
        need(at + 12 <= len(data), f"a chunk cut short at byte {at}")
        length, kind = struct.unpack_from(">I4s", data, at)
        need(at + 12 + length <= len(data), f"{kind} chunk cut short")
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack_from(">I", data, at + 8 + length)
        need(zlib.crc32(kind + body) == crc, f"bad CRC in {kind}")
        chunks.append((kind, body))
        at += 12 + length
    need(chunks and chunks[0][0] == b"IHDR" and chunks[-1][0] == b"IEND", "chunks out of order or cut short")
    return chunks


def paeth(left, up, corner):
    p = left + up - corner
    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
    return left if pa <= pb and pa <= pc else up if pb <= pc else corner


def unfilter(raw, width, height):
    """Rows of one byte per pixel, as the PNG filters left them."""
    need(len(raw) == (width + 1) * height, f"{len(raw)} bytes of pixel data for {width} x {height}")
    rows, previous = [], bytes(width)
    for y in range(height):
        at = y * (width + 1)
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + width])
        need(kind <= 4, f"row {y}: unknown filter {kind}")
        for x in range(width if kind else 0):
            left = line[x - 1] if x else 0
            up, corner = previous[x], previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            else:
                line[x] = (line[x] + paeth(left, up, corner)) & 255
        rows.append(bytes(line))
        previous = line
    return b"".join(rows)


def read_png(data):
    """An 8-bit palette PNG, not interlaced, as an Image."""
    chunks = png_chunks(data)
    need(len(chunks[0][1]) == 13, "IHDR of the wrong length")
    width, height, depth, colour, compression, filtering, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    need((depth, colour, compression, filtering, interlace) == (8, 3, 0, 0, 0),
         f"not an 8-bit palette PNG: depth {depth}, colour type {colour}, interlace {interlace}")
    plte = b"".join(body for kind, body in chunks if kind == b"PLTE")
    need(len(plte) % 3 == 0 and len(plte) <= 768, f"PLTE of {len(plte)} bytes")
    table = [tuple(plte[3 * i:3 * i + 3]) for i in range(len(plte) // 3)]
    try:
        raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    except zlib.error as error:
        raise ReadError(f"IDAT: {error}") from None
    pixels = unfilter(raw, width, height)
    need(not pixels or max(pixels) < len(table), "an index beyond the palette")
    return Image(width, height, pixels, table, [kind for kind, _ in chunks])


def read_bmp(data):
    """An 8-bit BMP as the tools write it (a 40-byte header, 256 colours,
    rows bottom up from byte 1078, each padded to four bytes) as an Image."""
    need(len(data) >= 1078 and data[:2] == b"BM", "no BM signature, or shorter than its headers")
    size, offset = struct.unpack_from("<I4xI", data, 2)
    need(size == len(data), f"bfSize {size}, file {len(data)} bytes")
    need(offset == 14 + 40 + 1024, f"rows at {offset}")
    header, width, height, planes, bits = struct.unpack_from("<IiiHH", data, 14)
    need((header, planes, bits) == (40, 1, 8) and width > 0 and height > 0,
         f"not an 8-bit bottom-up BMP: header {header}, planes {planes}, {bits} bits, {width} x {height}")
    stride = (width + 3) & ~3
    need(len(data) == offset + stride * height, f"{len(data) - offset} bytes of rows for {width} x {height}")
    table = [(data[54 + 4 * i + 2], data[54 + 4 * i + 1], data[54 + 4 * i]) for i in range(256)]
    rows = [data[offset + (height - 1 - y) * stride:][:width] for y in range(height)]
    return Image(width, height, b"".join(rows), table)


# --- a second opinion ---------------------------------------------------------

def identify(path, form):
    """ImageMagick's `identify -format FORM` of the file's first image."""
    return subprocess.run(["identify", "-format", form, f"{path}[0]"], capture_output=True, text=True,
                          check=True).stdout.strip()


def magick_rgb(path):
    """ImageMagick's reading of any image it knows: format, width, height
    and the pixels as RGB bytes, 8 bits each, top row first."""
    kind, width, height = identify(path, "%m %w %h").split()
    pixels = subprocess.run(["stream", "-map", "rgb", "-storage-type", "char", f"{path}[0]", "-"],
                            capture_output=True, check=True).stdout
    width, height = int(width), int(height)
    need(len(pixels) == width * height * 3, f"{path}: {len(pixels)} bytes for {width} x {height}")
    return kind, width, height, pixels

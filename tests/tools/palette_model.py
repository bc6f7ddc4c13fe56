"""The 256 colours an EEL palette or a raw palette dump gives, worked out
here from the file's bytes alone: the tool tests' own model of the format,
apart from the code under test."""
import struct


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

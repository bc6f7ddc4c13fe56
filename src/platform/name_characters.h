// Where the characters of a name's bytes begin and end. Names off X680x0
// disks are Shift-JIS (code page 932), whose two-byte characters may end
// in '\\' (0x5C) or an ASCII letter; names made on today's systems are
// UTF-8, whose bytes beyond ASCII are never either. Every reader of names
// (folders and case in any build) divides them by these rules alone.
#pragma once

#include <cstddef>

// A Shift-JIS character of two bytes: `lead` in 0x81-0x9F or 0xE0-0xFC,
// `trail` in 0x40-0x7E or 0x80-0xFC. '/' (0x2F) is never a trail.
bool IsShiftJisPair(unsigned char lead, unsigned char trail);

// Whether the `length` bytes at `text` are well-formed UTF-8 (plain ASCII
// included): no stray continuation byte, overlong form or surrogate.
bool IsUtf8(const char* text, std::size_t length);

// How many bytes the character at `text[at]` of a name takes, read as
// Shift-JIS unless `utf8`: two for a Shift-JIS pair, else one (UTF-8's
// longer sequences hold no ASCII byte, so one byte at a time serves).
std::size_t CharacterBytes(const char* text, std::size_t length, std::size_t at, bool utf8);

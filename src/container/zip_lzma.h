// The memory a ZIP's LZMA entries ask their decompressor for. libarchive
// gives no limit to set and allocates the dictionary an entry's header
// asks (up to 4 GiB), so it is read here first: from the properties at
// the start of each LZMA entry's data (2 bytes of version, 2 of their
// size, then lc/lp/pb in one byte and a 4-byte little-endian dictionary
// size), found through the central directory, or where there is none
// (the library then reads the archive as a stream) through the local
// headers one after another. Reads only; owns nothing. An entry whose
// place or properties cannot be read is left out, and so is every entry
// of an archive whose directory needs ZIP64: the library then reads them
// as it does any other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eel/byte_source.h"

struct ZipLzmaNeed {
    std::string name;     // as stored in the directory
    std::uint64_t memory;  // what its decompressor takes, in bytes
};

std::vector<ZipLzmaNeed> ZipLzmaNeeds(ByteSource& bytes, std::uint64_t size);

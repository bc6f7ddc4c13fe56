// Devices and streams may deliver less than asked before their end (a
// pipe, a network file, a compressed archive member). ReadUntilFull asks
// again until `count` bytes have come, the source says it has no more, or
// it fails. `readSome(into, count)` delivers up to `count` bytes and
// returns how many (0 at the end), or a negative number when it failed;
// a source that claims more than it was asked for is held to the count.
#pragma once

#include <cstddef>
#include <cstdint>

template <typename ReadSome>
std::size_t ReadUntilFull(std::uint8_t* into, std::size_t count, ReadSome readSome) {
    std::size_t got = 0;
    while (got < count) {
        const long long now = readSome(into + got, count - got);
        if (now <= 0) break;
        const auto delivered = static_cast<unsigned long long>(now);
        got += delivered < count - got ? static_cast<std::size_t>(delivered) : count - got;
    }
    return got;
}

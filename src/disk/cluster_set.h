// Which clusters a walk has passed: one bit for each cluster a FAT12 disk
// can have, so loops are found at their first repeat.
#pragma once

#include <cstdint>

class ClusterSet {
public:
    // Marks `n`; false when it was marked already.
    bool Mark(std::uint16_t n) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << (n % 8));
        if (bits_[n / 8] & bit) return false;
        bits_[n / 8] = static_cast<std::uint8_t>(bits_[n / 8] | bit);
        return true;
    }

private:
    std::uint8_t bits_[4096 / 8]{};
};

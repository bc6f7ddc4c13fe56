// Which clusters a walk has passed: one bit for each cluster of the volume,
// so loops are found at their first repeat; and which file owns each
// cluster, so that two files sharing one (cross-linked) are found.
#pragma once

#include <cstdint>
#include <vector>

class ClusterSet {
public:
    // Room for clusters 0..`last`.
    explicit ClusterSet(std::uint32_t last) : bits_(last / 8 + 1, 0) {}

    bool Has(std::uint32_t n) const { return (bits_[n / 8] >> (n % 8) & 1u) != 0; }
    std::uint32_t Last() const { return static_cast<std::uint32_t>(bits_.size() * 8 - 1); }

    // Marks `n`; false when it was marked already.
    bool Mark(std::uint32_t n) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << (n % 8));
        std::uint8_t& byte = bits_[n / 8];
        if (byte & bit) return false;
        byte = static_cast<std::uint8_t>(byte | bit);
        return true;
    }

private:
    std::vector<std::uint8_t> bits_;
};

class ClusterOwners {
public:
    static constexpr std::uint32_t kNobody = 0xFFFFFFFFu;
    static constexpr std::uint32_t kFolder = 0xFFFFFFFEu;  // a folder's cluster

    explicit ClusterOwners(std::uint32_t last) : owners_(std::size_t{last} + 1, kNobody) {}

    // Gives `n` to `owner`; the owner it had already, else kNobody.
    std::uint32_t Claim(std::uint32_t n, std::uint32_t owner) {
        std::uint32_t& held = owners_[n];
        if (held != kNobody) return held;
        held = owner;
        return kNobody;
    }

private:
    std::vector<std::uint32_t> owners_;
};

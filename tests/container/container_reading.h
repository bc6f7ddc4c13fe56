// What the container tests read off a container as its callers do: entries
// by path, and a file's bytes through the source the decode is given.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "container/container.h"

namespace containerreading {

using Bytes = std::vector<std::uint8_t>;

inline std::map<std::string, const ContainerEntry*> ByPath(const Container& container) {
    std::map<std::string, const ContainerEntry*> found;
    for (const ContainerEntry& entry : container.Entries()) found[entry.path] = &entry;
    return found;
}

inline std::size_t IndexOf(const Container& container, const std::string& path) {
    const auto& entries = container.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].path == path) return i;
    ADD_FAILURE() << path << " is not listed";
    return entries.size();
}

// The bytes of entry `index` as the decode takes them: two passes, each
// opened and closed, the second read in odd pieces, and the tail through
// ReadLast, all into buffers filled with a pattern first.
inline Bytes ReadThroughSource(Container& container, std::size_t index) {
    std::unique_ptr<EntrySource> source = container.OpenFile(index);
    if (!source) {
        ADD_FAILURE() << "entry " << index << " does not open";
        return {};
    }
    int error = -1;
    EXPECT_TRUE(source->Open(error));
    EXPECT_EQ(error, 0);
    std::uint64_t size = 0;
    EXPECT_TRUE(source->Size(size));
    Bytes first(static_cast<std::size_t>(size), 0xA5);
    EXPECT_EQ(source->ReadAt(0, first.data(), first.size()), first.size());
    source->Close();
    EXPECT_TRUE(source->Open(error));
    Bytes second(first.size(), 0x5A);
    for (std::size_t at = 0; at < second.size();) {
        const std::size_t got = source->ReadAt(at, second.data() + at, std::min<std::size_t>(777, second.size() - at));
        if (got == 0) break;
        at += got;
    }
    EXPECT_EQ(first, second) << "the two passes differ";
    if (first.size() >= 32) {
        std::uint8_t tail[32];
        std::fill(std::begin(tail), std::end(tail), 0xC3);
        EXPECT_TRUE(source->ReadLast(tail, sizeof tail));
        EXPECT_TRUE(std::equal(tail, tail + 32, first.end() - 32));
    }
    std::uint8_t past = 0x77;
    EXPECT_EQ(source->ReadAt(first.size(), &past, 1), 0u) << "read past the end";
    source->Close();
    return first;
}

}  // namespace containerreading

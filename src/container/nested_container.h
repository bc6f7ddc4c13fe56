// A container held as a file of another (an XDF inside a ZIP, an LZH on a
// disk image) is entered once: its bytes are read into memory, up to
// kMostNestedBytes, and opened there, so its own passes cost no pass over
// the outer one. A container inside that is not entered; callers tell it
// by EntryIsContainer and name it as passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "container.h"

// More than any floppy image or picture archive of the X680x0's days.
constexpr std::uint64_t kMostNestedBytes = std::uint64_t{64} << 20;

enum class NestedOpen {
    Opened,
    NotContainer,  // the file's bytes are none of the kinds read
    TooLarge,      // past kMostNestedBytes: not read
    Unreadable,    // a folder, an entry with a problem, or one that gave fewer bytes than listed
};

class NestedContainer {
public:
    Container& Inner() { return *inner_; }

private:
    friend NestedOpen OpenNestedContainer(Container&, std::size_t, std::unique_ptr<NestedContainer>&,
                                          const ContainerLimits&);
    friend NestedOpen HoldNestedContainer(std::vector<std::uint8_t>&, std::unique_ptr<NestedContainer>&,
                                          const ContainerLimits&);
    std::vector<std::uint8_t> bytes_;
    MemoryBytes source_{nullptr, 0};
    std::unique_ptr<Container> inner_;
};

// File entry `index` of `outer` opened as a container into `nested`
// (Opened), or why not. The nested container needs `outer` no longer.
NestedOpen OpenNestedContainer(Container& outer, std::size_t index, std::unique_ptr<NestedContainer>& nested,
                               const ContainerLimits& limits = {});

// The container in `bytes` (an entry's, read already), taking them on
// success (Opened); NotContainer leaves them in place.
NestedOpen HoldNestedContainer(std::vector<std::uint8_t>& bytes, std::unique_ptr<NestedContainer>& nested,
                               const ContainerLimits& limits = {});

// Whether file entry `index` of `container` is itself a container, found
// without listing it (for one not to be entered).
bool EntryIsContainer(Container& container, std::size_t index);

// "its size passes the bound of a container inside another", ... for messages.
const char* NestedOpenText(NestedOpen result);

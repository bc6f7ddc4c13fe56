#include "nested_container.h"

NestedOpen OpenNestedContainer(Container& outer, std::size_t index, std::unique_ptr<NestedContainer>& nested,
                               const ContainerLimits& limits) {
    nested.reset();
    if (index >= outer.Entries().size()) return NestedOpen::Unreadable;
    const std::uint64_t size = outer.Entries()[index].size;
    if (size > kMostNestedBytes) return NestedOpen::TooLarge;
    std::unique_ptr<EntrySource> source = outer.OpenFile(index);
    int error = 0;
    if (!source || !source->Open(error)) return NestedOpen::Unreadable;
    auto held = std::make_unique<NestedContainer>();
    held->bytes_.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < held->bytes_.size()) {
        const std::size_t piece = source->ReadAt(got, held->bytes_.data() + got, held->bytes_.size() - got);
        if (piece == 0) break;
        got += piece;
    }
    source->Close();
    if (got != held->bytes_.size()) return NestedOpen::Unreadable;
    held->source_ = MemoryBytes(held->bytes_.data(), held->bytes_.size());
    held->inner_ = OpenContainer(held->source_, limits);
    if (!held->inner_) return NestedOpen::NotContainer;
    nested = std::move(held);
    return NestedOpen::Opened;
}

NestedOpen HoldNestedContainer(std::vector<std::uint8_t>& bytes, std::unique_ptr<NestedContainer>& nested,
                               const ContainerLimits& limits) {
    nested.reset();
    if (bytes.size() > kMostNestedBytes) return NestedOpen::TooLarge;
    auto held = std::make_unique<NestedContainer>();
    held->bytes_.swap(bytes);
    held->source_ = MemoryBytes(held->bytes_.data(), held->bytes_.size());
    held->inner_ = OpenContainer(held->source_, limits);
    if (!held->inner_) {
        bytes.swap(held->bytes_);
        return NestedOpen::NotContainer;
    }
    nested = std::move(held);
    return NestedOpen::Opened;
}

bool EntryIsContainer(Container& container, std::size_t index) {
    std::unique_ptr<EntrySource> source = container.OpenFile(index);
    int error = 0;
    if (!source || !source->Open(error)) return false;
    const bool is = IsContainer(*source);
    source->Close();
    return is;
}

const char* NestedOpenText(NestedOpen result) {
    switch (result) {
    case NestedOpen::Opened: return "opened";
    case NestedOpen::NotContainer: return "not an archive or disk image";
    case NestedOpen::TooLarge: return "larger than an archive or disk image inside another is read";
    case NestedOpen::Unreadable: return "it cannot be read";
    }
    return "it cannot be read";
}

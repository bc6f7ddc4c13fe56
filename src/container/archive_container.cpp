#include "archive_container.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive_reader.h"
#include "entry_path.h"
#include "held_entry.h"

namespace {

constexpr std::size_t kTailBytes = 32;
constexpr char kEncryptedEntry[] = "encrypted; not read";

// What reading a file entry again needs, beside its listed entry (whose
// index is its header's place in the archive: every header is listed).
struct HeldEntry {
    std::uint8_t tail[kTailBytes] = {};
    std::size_t tailLength = 0;
    std::size_t dataOf = 0;  // the header whose data it is: its own, or a hard link's target
};

ContainerKind KindOf(int format) {
    switch (format & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_LHA: return ContainerKind::Lzh;
    case ARCHIVE_FORMAT_ZIP: return ContainerKind::Zip;
    case ARCHIVE_FORMAT_7ZIP: return ContainerKind::SevenZip;
    default: return ContainerKind::Tar;
    }
}

class ArchiveContainer;

// A file entry for the decode's passes, read through the container's one
// reader, which it moves to its own data when another read elsewhere.
class ArchiveEntrySource : public EntrySource {
public:
    ArchiveEntrySource(ArchiveContainer& container, std::size_t index) : container_(&container), index_(index) {}

    bool Open(int& error) override;
    void Close() override {}
    bool Size(std::uint64_t& size) override;
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override;
    bool ReadLast(std::uint8_t* into, std::size_t count) override;

private:
    ArchiveContainer* container_;
    std::size_t index_;
};

class ArchiveContainer : public Container {
public:
    ArchiveContainer(ByteSource& bytes, const ContainerLimits& limits)
        : reader_(bytes), rereader_(bytes), limits_(limits) {}

    // Whether the bytes are an archive read here, from its first header;
    // its entries are listed when first asked for, or as they pass.
    bool Probe();

    ContainerKind Kind() const override { return kind_; }
    const std::vector<ContainerEntry>& Entries() const override {
        Listed();
        return entries_;
    }
    const std::string& Damage() const override {
        Listed();
        return damage_;
    }
    std::unique_ptr<EntrySource> OpenFile(std::size_t index) override {
        Listed();
        if (index >= entries_.size() || entries_[index].folder || !entries_[index].problem.empty()) return nullptr;
        return std::make_unique<ArchiveEntrySource>(*this, index);
    }
    void PassEntries(EntryPass& pass) override;
    bool FilesCostAPass() const override { return !listed_; }

    const ContainerEntry& Entry(std::size_t index) const { return entries_[index]; }
    const HeldEntry& Held(std::size_t index) const { return held_[index]; }
    std::size_t ReadEntry(std::size_t index, std::uint64_t offset, std::uint8_t* into, std::size_t count);

private:
    // The one listing pass, when nothing has walked the entries yet (and
    // not while a pass is handing them out).
    void Listed() const {
        if (!listed_ && !passing_) const_cast<ArchiveContainer*>(this)->List(nullptr);
    }
    void List(EntryPass* pass);
    // The file entry listed with no problem under `path`; entries_.size() when none.
    std::size_t FileNamed(const std::string& path) const {
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].path == path && !entries_[i].folder && entries_[i].problem.empty()) return held_[i].dataOf;
        }
        return entries_.size();
    }
    void ListEntry(archive_entry* header, EntryPass* pass);
    void ReadWhole(ContainerEntry& listed, HeldEntry& held, archive_entry* header, std::vector<std::uint8_t>* bytes);
    bool MoveTo(std::uint64_t ordinal, std::uint64_t offset);
    bool Reopen();

    ArchiveReader reader_;    // the listing pass
    ArchiveReader rereader_;  // files asked for again, forward where it can
    ContainerLimits limits_;
    ContainerKind kind_ = ContainerKind::Tar;
    std::vector<ContainerEntry> entries_;
    std::vector<HeldEntry> held_;
    std::string damage_;
    bool listed_ = false;
    bool passing_ = false;
    // Where the rereader is: the header read last, and how far into its data.
    bool readerOpen_ = false;
    bool atHeader_ = false;
    std::uint64_t ordinal_ = 0;
    std::uint64_t offset_ = 0;
    std::uint8_t scratch_[8 * 1024];
};

bool ArchiveContainer::Probe() {
    // An archive past a bound, or wanting memory, is one all the same: its
    // listing says the refusal.
    if (!reader_.Open()) {
        kind_ = KindOf(reader_.Format());  // the signature's, if any
        return !reader_.Refusal().empty();
    }
    archive_entry* header = nullptr;
    const ArchiveStep step = reader_.Next(header);
    kind_ = KindOf(reader_.Format());
    const int format = reader_.Format();
    reader_.Close();
    switch (step) {
    // A run of zero blocks is an empty tar to the library, and so is any
    // file of zeroes: only a tar with something in it is taken for one.
    case ArchiveStep::End: return (format & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_TAR;
    case ArchiveStep::Entry: return true;
    // No header at all: the bytes were never an archive after all.
    case ArchiveStep::Damaged: return format != 0;
    }
    return false;
}

void ArchiveContainer::PassEntries(EntryPass& pass) {
    if (listed_) {
        Container::PassEntries(pass);
        return;
    }
    passing_ = true;
    List(&pass);
    passing_ = false;
}

void ArchiveContainer::List(EntryPass* pass) {
    listed_ = true;
    if (!reader_.Open()) {
        damage_ = reader_.Refusal().empty() ? "it can no longer be read" : reader_.Refusal();
        return;
    }
    for (;;) {
        archive_entry* header = nullptr;
        const ArchiveStep step = reader_.Next(header);
        if (step == ArchiveStep::End) break;
        if (step == ArchiveStep::Damaged) {
            // A header that cannot be read for its encryption is no damage:
            // the listing's own, or the next one past an encrypted entry.
            const bool afterEncrypted = !entries_.empty() && entries_.back().problem == kEncryptedEntry;
            if (damage_.empty()) {
                damage_ = !reader_.Encrypted() ? reader_.Error() : afterEncrypted ? kEncryptedRest : kEncryptedListing;
            }
            break;
        }
        kind_ = KindOf(reader_.Format());
        ListEntry(header, pass);
        if (!damage_.empty()) break;
    }
    // The library's buffers (a 7z dictionary may be tens of MiB) are given
    // back until a file is read.
    reader_.Close();
}

void ArchiveContainer::ListEntry(archive_entry* header, EntryPass* pass) {
    ContainerEntry listed;
    HeldEntry held;
    std::vector<std::uint8_t> bytes;
    const std::string raw = reader_.Name(header);
    const auto type = archive_entry_filetype(header);
    listed.folder = type == AE_IFDIR || (!raw.empty() && raw.back() == '/');
    const EntryPath safety = MakeEntryPath(raw, listed.path);
    held.dataOf = entries_.size();
    bool read = false;
    bool linked = false;
    if (safety != EntryPath::Safe) {
        listed.path = raw.empty() ? "?" : raw;  // for messages only
        listed.problem = EntryPathProblem(safety);
    } else if (listed.folder) {
        // Nothing to read: its files come as entries of their own.
    } else if (archive_entry_hardlink(header) != nullptr) {
        // A second name of a file stored before it (tar): the same bytes.
        std::string target;
        const std::size_t index = MakeEntryPath(archive_entry_hardlink(header), target) == EntryPath::Safe
                                      ? FileNamed(target)
                                      : entries_.size();
        if (index < entries_.size()) {
            listed.size = entries_[index].size;
            held = held_[index];
            linked = true;
        } else {
            listed.problem = "a hard link to " + (target.empty() ? std::string("a file") : target) +
                             ", which is not stored before it";
        }
    } else if (type != AE_IFREG) {
        listed.problem = "a link or device, not a file";
    } else if (archive_entry_is_encrypted(header)) {
        listed.problem = kEncryptedEntry;
    } else if (std::string refused = reader_.EntryRefusal(header); !refused.empty()) {
        listed.problem = std::move(refused);
    } else {
        ReadWhole(listed, held, header, pass != nullptr ? &bytes : nullptr);
        read = true;
    }
    entries_.push_back(std::move(listed));
    held_.push_back(held);
    if (pass == nullptr) return;
    const std::size_t index = entries_.size() - 1;
    const ContainerEntry& entry = entries_[index];
    if ((!read && !linked) || !entry.problem.empty()) {
        pass->Entry(index, entry, nullptr, nullptr);
    } else if (bytes.size() == entry.size) {
        HeldEntrySource source(bytes);
        pass->Entry(index, entry, &source, &bytes);
    } else {
        // Past the bound of what is held: read again when asked for.
        ArchiveEntrySource source(*this, index);
        pass->Entry(index, entry, &source, nullptr);
    }
}

// The entry's data to its end or the bound, counting it and keeping its
// tail; a damaged one stops the listing, for the library cannot find the
// next header after it.
void ArchiveContainer::ReadWhole(ContainerEntry& listed, HeldEntry& held, archive_entry* header,
                                 std::vector<std::uint8_t>* bytes) {
    std::uint64_t total = 0;
    // The header's size is the archive's word only: room for a picture's
    // worth at most is taken before the bytes come.
    constexpr std::uint64_t kMostReserved = std::uint64_t{4} << 20;
    const bool sized = archive_entry_size_is_set(header) && archive_entry_size(header) >= 0;
    if (bytes != nullptr && sized) {
        const auto claimed = static_cast<std::uint64_t>(archive_entry_size(header));
        bytes->reserve(static_cast<std::size_t>(std::min({claimed, limits_.heldEntryBytes, kMostReserved})));
    }
    for (;;) {
        const long got = reader_.Read(scratch_, sizeof scratch_);
        if (got < 0) {
            listed.problem = reader_.Error();
            listed.stoppedListing = true;
            damage_ = listed.path + ": " + listed.problem;
            break;
        }
        if (got == 0) break;
        const std::size_t n = static_cast<std::size_t>(got);
        total += n;
        if (bytes != nullptr && total <= limits_.heldEntryBytes) {
            bytes->insert(bytes->end(), scratch_, scratch_ + n);
        } else if (bytes != nullptr && !bytes->empty()) {
            std::vector<std::uint8_t>().swap(*bytes);  // too large to hold: read again when asked for
        }
        if (total > limits_.entryBytes) {
            listed.problem = "it expands past the bound of any picture";
            break;
        }
        // The last kTailBytes of what was read so far.
        if (n >= kTailBytes) {
            std::memcpy(held.tail, scratch_ + n - kTailBytes, kTailBytes);
        } else {
            const std::size_t keep = std::min(held.tailLength, kTailBytes - n);
            std::memmove(held.tail, held.tail + held.tailLength - keep, keep);
            std::memcpy(held.tail + keep, scratch_, n);
        }
        held.tailLength = static_cast<std::size_t>(std::min<std::uint64_t>(total, kTailBytes));
    }
    listed.size = std::min(total, limits_.entryBytes);
    if (listed.problem.empty() && archive_entry_size_is_set(header) &&
        static_cast<std::uint64_t>(archive_entry_size(header)) != total) {
        listed.problem = "it claims " + std::to_string(archive_entry_size(header)) + " bytes but holds " +
                         std::to_string(total);
    }
}

bool ArchiveContainer::Reopen() {
    readerOpen_ = rereader_.Open();
    atHeader_ = false;
    ordinal_ = 0;
    offset_ = 0;
    return readerOpen_;
}

// Brings the reader to byte `offset` of header `ordinal`'s data, forward
// if it can, else from the archive's start.
bool ArchiveContainer::MoveTo(std::uint64_t ordinal, std::uint64_t offset) {
    const bool forward =
        readerOpen_ && (!atHeader_ || ordinal_ < ordinal || (ordinal_ == ordinal && offset_ <= offset));
    if (!forward && !Reopen()) return false;
    while (!atHeader_ || ordinal_ < ordinal) {
        archive_entry* header = nullptr;
        if (rereader_.Next(header) != ArchiveStep::Entry) return readerOpen_ = false;
        ordinal_ = atHeader_ ? ordinal_ + 1 : 0;
        atHeader_ = true;
        offset_ = 0;
    }
    while (offset_ < offset) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof scratch_, offset - offset_));
        const long got = rereader_.Read(scratch_, want);
        if (got <= 0) return readerOpen_ = false;
        offset_ += static_cast<std::uint64_t>(got);
    }
    return true;
}

std::size_t ArchiveContainer::ReadEntry(std::size_t index, std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    const std::uint64_t size = entries_[index].size;
    if (offset >= size) return 0;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset));
    if (!MoveTo(held_[index].dataOf, offset)) return 0;
    std::size_t done = 0;
    while (done < count) {
        const long got = rereader_.Read(into + done, count - done);
        if (got <= 0) {
            readerOpen_ = false;
            break;
        }
        done += static_cast<std::size_t>(got);
        offset_ += static_cast<std::uint64_t>(got);
    }
    return done;
}

bool ArchiveEntrySource::Open(int& error) {
    error = 0;
    return true;
}

bool ArchiveEntrySource::Size(std::uint64_t& size) {
    size = container_->Entry(index_).size;
    return true;
}

std::size_t ArchiveEntrySource::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    return container_->ReadEntry(index_, offset, into, count);
}

bool ArchiveEntrySource::ReadLast(std::uint8_t* into, std::size_t count) {
    const HeldEntry& held = container_->Held(index_);
    if (count > held.tailLength) return false;
    std::memcpy(into, held.tail + held.tailLength - count, count);
    return true;
}

}  // namespace

std::unique_ptr<Container> OpenArchiveContainer(ByteSource& bytes, const ContainerLimits& limits) {
    auto container = std::make_unique<ArchiveContainer>(bytes, limits);
    if (!container->Probe()) return nullptr;
    return container;
}

bool IsArchive(ByteSource& bytes) {
    // On the heap: the reader's buffer would fill a small thread stack.
    auto reader = std::make_unique<ArchiveReader>(bytes);
    if (!reader->Open()) return !reader->Refusal().empty();
    archive_entry* header = nullptr;
    switch (reader->Next(header)) {
    case ArchiveStep::Entry: return true;
    case ArchiveStep::End: return (reader->Format() & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_TAR;
    case ArchiveStep::Damaged: return reader->Format() != 0;
    }
    return false;
}

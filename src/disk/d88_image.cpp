// D88 images: a header of track offsets, each track a run of sectors that
// carry their own C, H, R, N. A sector is found by its number R within its
// track, in whatever order the track stores them; a track the table leaves
// out reads as formatted. Several images may follow one another in a file,
// each its own disk.
#include <algorithm>
#include <cstring>

#include "disk_openers.h"

namespace {

constexpr std::uint64_t kHeaderBytes = 0x2B0;
constexpr std::uint32_t kTableStart = 0x20;
constexpr std::uint32_t kMostTracks = (kHeaderBytes - kTableStart) / 4;  // 164
constexpr std::uint32_t kSectorHeaderBytes = 16;
constexpr std::uint32_t kMostSectorsPerTrack = 64;
constexpr std::uint32_t kMostSectorCode = 3;  // N = 3: 1024 bytes, the largest a Human68k volume uses
// More images than any set of disks a title came on; a file of more is
// hostile, not a collection, and each costs a mount.
constexpr std::size_t kMostImages = 64;
// Larger than any floppy's D88 (a 2HQ's is under 1.6 MB): a header giving
// more than the file holds is a cut image only up to this, else no D88.
constexpr std::uint64_t kMostImageBytes = 4u << 20;

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | std::uint32_t{p[1]} << 8; }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

bool KnownMedia(std::uint8_t media) {
    return media == 0x00 || media == 0x10 || media == 0x20 || media == 0x30 || media == 0x40;
}

struct Header {
    std::uint64_t size = 0;          // the image's bytes the file holds, header included
    std::uint64_t stated = 0;        // the bytes its header gives, more when it is cut short
    std::uint32_t tracks = 0;        // the table's length
    std::uint32_t offsets[kMostTracks]{};
};

// The header of the image at `start`, or false when it is none: a known
// media byte, a size inside the file (or, cut short, a floppy's size past
// its end), and track offsets inside the image. A table shorter than 164
// entries ends where the first track begins.
bool ReadHeader(ByteSource& bytes, std::uint64_t start, std::uint64_t fileSize, Header& header) {
    std::uint8_t raw[kHeaderBytes];
    if (fileSize - start < kHeaderBytes || bytes.ReadAt(start, raw, sizeof raw) != sizeof raw) return false;
    if (!KnownMedia(raw[0x1B])) return false;
    header.stated = Le32(raw + 0x1C);
    header.size = std::min(header.stated, fileSize - start);
    if (header.stated < kHeaderBytes || (header.stated > header.size && header.stated > kMostImageBytes)) return false;
    std::uint32_t first = kHeaderBytes;
    for (std::uint32_t t = 0; t < kMostTracks; ++t) {
        const std::uint32_t at = Le32(raw + kTableStart + 4 * t);
        if (at != 0 && at < first) first = at;
    }
    if (first < kTableStart + 4) return false;
    header.tracks = std::min(kMostTracks, (first - kTableStart) / 4);
    bool any = false;
    for (std::uint32_t t = 0; t < header.tracks; ++t) {
        const std::uint32_t at = Le32(raw + kTableStart + 4 * t);
        if (at != 0 && (at < kTableStart + 4 * header.tracks || at + std::uint64_t{kSectorHeaderBytes} > header.stated)) {
            return false;
        }
        header.offsets[t] = at;
        any = any || at != 0;
    }
    return any;
}

struct Sector {
    std::uint32_t track = 0;
    std::uint32_t number = 0;  // R
    std::uint32_t code = 0;    // N
    std::uint64_t place = 0;
    std::uint32_t stored = 0;  // data bytes the image holds for it
};

// Every sector header of every track, bounded by the image and by the
// sector count each track states; `cut` gets each track the file ends in
// or before, whose sectors it does not hold.
std::vector<Sector> ReadSectors(ByteSource& bytes, std::uint64_t start, const Header& header,
                                std::vector<std::uint32_t>& cut) {
    std::vector<Sector> sectors;
    for (std::uint32_t t = 0; t < header.tracks; ++t) {
        if (header.offsets[t] == 0) continue;
        std::uint64_t at = header.offsets[t];
        std::uint32_t count = kMostSectorsPerTrack;
        std::uint32_t i = 0;
        for (; i < count && at + kSectorHeaderBytes <= header.size; ++i) {
            std::uint8_t raw[kSectorHeaderBytes];
            if (bytes.ReadAt(start + at, raw, sizeof raw) != sizeof raw) break;
            if (i == 0) count = std::min(Le16(raw + 4), kMostSectorsPerTrack);
            Sector sector;
            sector.track = t;
            sector.number = raw[2];
            sector.code = raw[3];
            sector.place = start + at + kSectorHeaderBytes;
            const std::uint32_t length = Le16(raw + 14);
            const std::uint64_t room = header.size - at - kSectorHeaderBytes;
            sector.stored = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, room));
            sectors.push_back(sector);
            at += kSectorHeaderBytes + length;
        }
        if (header.stated > header.size && (i < count || at > header.size)) cut.push_back(t);
    }
    return sectors;
}

// The disk as logical sectors: the size most sectors have, as many a track
// as the fullest track holds, numbered from R = 1.
// A sector the file ends before is missing, not formatted: it is placed at
// the file's end.
DiskImage MapSectors(ByteSource& bytes, std::uint64_t start, const Header& header, const std::vector<Sector>& sectors,
                     const std::vector<std::uint32_t>& cut) {
    std::uint32_t counts[kMostSectorCode + 1]{};
    std::uint32_t perTrack = 0;
    for (const Sector& s : sectors) {
        if (s.code <= kMostSectorCode) ++counts[s.code];
        if (s.number >= 1 && s.number <= kMostSectorsPerTrack) perTrack = std::max(perTrack, s.number);
    }
    const std::uint32_t code = static_cast<std::uint32_t>(std::max_element(counts, counts + kMostSectorCode + 1) - counts);
    const std::uint32_t sectorBytes = 128u << code;
    std::vector<std::uint64_t> places(std::size_t{header.tracks} * perTrack, DiskImage::kAbsent);
    for (const Sector& s : sectors) {
        // A sector of another size, numbered past the track, or shorter than
        // its size cannot stand for one of the volume's: it stays absent.
        if (s.code != code || s.number < 1 || s.number > perTrack || s.stored < sectorBytes) continue;
        std::uint64_t& place = places[std::size_t{s.track} * perTrack + (s.number - 1)];
        if (place == DiskImage::kAbsent) place = s.place;
    }
    for (const std::uint32_t t : cut) {
        for (std::uint32_t r = 0; r < perTrack; ++r) {
            std::uint64_t& place = places[std::size_t{t} * perTrack + r];
            if (place == DiskImage::kAbsent) place = start + header.size;
        }
    }
    DiskImage image = DiskImage::Table(bytes, sectorBytes, std::move(places), start + header.size);
    image.kind = DiskKind::D88;
    return image;
}

}  // namespace

bool OpenD88(ByteSource& bytes, std::uint64_t fileSize, const std::uint8_t*, std::size_t, DiskSet& set) {
    std::vector<DiskImage> images;
    std::uint64_t start = 0;
    Header header;
    bool cut = false;
    while (start < fileSize && images.size() < kMostImages && ReadHeader(bytes, start, fileSize, header)) {
        std::vector<std::uint32_t> cutTracks;
        const std::vector<Sector> sectors = ReadSectors(bytes, start, header, cutTracks);
        images.push_back(MapSectors(bytes, start, header, sectors, cutTracks));
        cut = header.stated > header.size;
        start += header.size;
        header = Header{};
    }
    if (images.empty()) return false;
    set.kind = DiskKind::D88;
    set.plainlyDisk = true;
    for (std::size_t i = 0; i < images.size(); ++i) {
        DiskPart part;
        // One image is the file's disk, as a raw floppy's; several are named by their order.
        if (images.size() > 1) part.folder = "DISK" + std::to_string(i + 1);
        part.image = std::move(images[i]);
        // Only the last can be cut: the file ends inside it.
        if (cut && i + 1 == images.size()) part.note = "the image ends before the size its header gives (cut short)";
        set.disks.push_back(std::move(part));
    }
    if (start < fileSize) {
        set.damage = images.size() == kMostImages ? "more than 64 D88 images in one file: the rest are not read"
                                                  : "bytes after the last D88 image are no image";
    }
    return true;
}

// The disk reader and our fixture writer as a command, for the mtools
// cross-check (mtools_check.py):
//   disk_tool write IMAGE FOLDER   writes a FORMAT.X-style 2HD image of 8.3
//                                  names, and each file's bytes under FOLDER
//   disk_tool list IMAGE           prints "PATH<TAB>SIZE" a file, "PATH/" a
//                                  folder, as the reader lists them
//   disk_tool cat IMAGE PATH       writes the file's bytes to stdout
//   disk_tool pack [OPTIONS] IMAGE MANIFEST
//                                  writes a disk of the files MANIFEST
//                                  lists (Pack, below): a 2HD floppy in
//                                  either boot style or none, raw, as a DIM
//                                  or as a D88 (one image or several), or a
//                                  SCSI or SASI hard disk of partitions;
//                                  with one file's chain made to loop, or
//                                  cut short; a file larger than the room
//                                  left is refused by name; with --big
//                                  MIB, a hard disk of partitions MIB MiB
//                                  each, every file at the end of its
//                                  partition, written as a sparse file
// Exits 0 on success, 1 when the image cannot be read, has damage or lacks
// PATH, 2 on a usage error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "disk/disk_image.h"
#include "disk/volume.h"
#include "disk_fixture.h"
#include "disk_listing.h"

namespace {

using diskfixture::Bytes;

bool WriteAll(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool ReadAll(const char* path, Bytes& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return true;
}

int Write(const char* image, const std::filesystem::path& folder) {
    using diskfixture::kRoot;
    diskfixture::Floppy disk(diskfixture::Boot::FormatX);
    std::vector<std::pair<std::string, Bytes>> files;
    auto add = [&](std::uint16_t at, const std::string& prefix, const std::string& base, const std::string& ext,
                   std::size_t size) {
        const Bytes data = diskfixture::Pattern(size, static_cast<std::uint8_t>(files.size() * 17 + 3));
        disk.AddFile(at, base, ext, data);
        files.emplace_back(prefix + base + (ext.empty() ? "" : "." + ext), data);
    };
    disk.AddLabel("FIXTURE");
    add(kRoot, "", "README", "TXT", 300);
    add(kRoot, "", "PICTURE", "ECG", 3000);
    add(kRoot, "", "NOEXT", "", 1024);
    disk.AddDeleted(kRoot, "GONE", "ECG", diskfixture::Pattern(100, 1));
    const std::uint16_t pics = disk.AddFolder(kRoot, "PICS");
    add(pics, "PICS/", "CAT", "ECG", 5000);
    const std::uint16_t sub = disk.AddFolder(pics, "SUB", "DIR");
    add(sub, "PICS/SUB.DIR/", "CAT", "EPL", 512);
    if (!WriteAll(image, disk.bytes())) return 1;
    for (const auto& [path, data] : files) {
        std::filesystem::create_directories((folder / path).parent_path());
        if (!WriteAll((folder / path).string(), data)) return 1;
    }
    return 0;
}

// The layouts Pack writes a disk of.
enum class Layout { Raw, Dim, D88, Hds, Hdf };

// Where a file of the manifest goes: the volume its first path part names
// ("PARTn" on a hard disk, "DISKn" in a D88 of several images), or the
// only one.
struct Placed {
    int volume = 0;
    std::string path;
};

bool Place(Layout layout, const std::string& path, Placed& placed) {
    const bool hard = layout == Layout::Hds || layout == Layout::Hdf;
    const std::string prefix = hard ? "PART" : "DISK";
    if (!hard && (layout != Layout::D88 || path.compare(0, prefix.size(), prefix) != 0)) {
        placed.path = path;
        return true;
    }
    const std::size_t slash = path.find('/');
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    const int number = std::atoi(path.substr(prefix.size(), slash - prefix.size()).c_str());
    if (number < 1 || number > 15) return false;
    placed.volume = number - 1;
    placed.path = slash == std::string::npos ? "" : path.substr(slash + 1);
    return true;
}

// The sectors of each D88 track in an order of their own, not by number.
const std::vector<std::uint8_t> kD88Order = {3, 8, 1, 6, 2, 7, 5, 4};

// The image of the volumes in their layout: a hard disk's partitions one
// after another from 32 KiB, a D88's images one after another; a D88
// leaves out the tracks formatting left empty.
Bytes Image(Layout layout, std::vector<diskfixture::Floppy>& volumes) {
    switch (layout) {
    case Layout::Raw: return volumes[0].bytes();
    case Layout::Dim: return volumes[0].Dim();
    case Layout::D88: {
        Bytes all;
        for (diskfixture::Floppy& volume : volumes) {
            std::vector<std::uint32_t> empty;
            const Bytes& bytes = volume.bytes();
            for (std::uint32_t t = 0; t < bytes.size() / diskfixture::kTrackBytes; ++t) {
                const auto first = bytes.begin() + static_cast<long>(t * diskfixture::kTrackBytes);
                if (std::all_of(first, first + diskfixture::kTrackBytes, [](std::uint8_t b) { return b == 0xE5; }))
                    empty.push_back(t);
            }
            all = diskfixture::Concat(all, diskfixture::D88(bytes, kD88Order, empty));
        }
        return all;
    }
    case Layout::Hds:
    case Layout::Hdf: {
        const bool scsi = layout == Layout::Hds;
        const std::uint32_t unit = scsi ? 1 : 4;  // a KiB in the table's units
        std::vector<diskfixture::Partition> partitions;
        std::uint32_t at = 32;
        for (diskfixture::Floppy& volume : volumes) {
            const std::uint32_t kib = static_cast<std::uint32_t>(volume.bytes().size() / 1024);
            partitions.push_back({"Human68k", at * unit, kib * unit, volume.bytes()});
            at += kib;
        }
        return diskfixture::HardDisk(scsi, at * unit, partitions, true);
    }
    }
    return {};
}

// Seeks past 2 GiB on every platform: `long` is 32 bits on Windows.
int SeekTo(std::FILE* file, std::uint64_t offset) {
#if defined(_WIN32)
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET);
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

// A hard disk of partitions `kib` KiB each, one after another from 32
// KiB, as a sparse file: the table, each volume's held bytes and what it
// spilled, written at their offsets, the rest left as holes.
bool WriteBigHardDisk(const std::string& path, bool scsi, std::vector<diskfixture::Floppy>& volumes,
                      std::uint32_t kib) {
    const std::uint32_t unit = scsi ? 1 : 4;  // a KiB in the table's units
    // HardDisk grows its image to each partition's start, gigabytes here:
    // it writes the table with starts of 0, and the real ones go in after.
    const std::vector<diskfixture::Partition> partitions(volumes.size(), {"Human68k", 0, kib * unit, {}});
    const std::uint32_t at = 32 + kib * static_cast<std::uint32_t>(volumes.size());
    Bytes table = diskfixture::HardDisk(scsi, at * unit, partitions);
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const std::uint32_t start = (32 + kib * static_cast<std::uint32_t>(i)) * unit;
        const std::size_t entry = (scsi ? 0x800 : 0x400) + 16 * (i + 1) + 8;
        for (unsigned b = 0; b < 4; ++b) table[entry + b] = static_cast<std::uint8_t>(start >> (24 - 8 * b));
    }
    std::vector<std::pair<std::uint64_t, const Bytes*>> pieces;
    pieces.emplace_back(0, &table);
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const std::uint64_t start = (32 + std::uint64_t{kib} * i) * 1024;
        pieces.emplace_back(start, &volumes[i].bytes());
        for (const auto& [offset, data] : volumes[i].Spilled()) pieces.emplace_back(start + offset, &data);
    }
    const Bytes last(1, 0);  // the image's last byte: its length, with no truncate to call
    pieces.emplace_back(std::uint64_t{at} * 1024 - 1, &last);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = true;
    for (const auto& [offset, data] : pieces)
        written = written && SeekTo(file, offset) == 0 && std::fwrite(data->data(), 1, data->size(), file) == data->size();
    return std::fclose(file) == 0 && written;
}

// A disk of the caller's files, as the converter's tests need them: each
// line of MANIFEST is "d<TAB>PATH" (a folder) or "f<TAB>PATH<TAB>FILE" (a
// file with FILE's bytes), PATH the raw bytes of its name on the disk,
// '/' between folders, each folder before what it holds. On a hard disk
// (--hds: SCSI, FAT16 partitions; --hdf: SASI, FAT12 ones) PATH starts
// with the partition, PART1/...; in a D88 of several images with the
// image, DISK1/....
int Pack(int argc, char** argv) {
    diskfixture::Boot boot = diskfixture::Boot::FormatX;
    Layout layout = Layout::Raw;
    std::string loop;
    long cut = -1;
    std::uint32_t bigMib = 0;
    int at = 2;
    for (; at + 2 < argc && argv[at][0] == '-'; ++at) {
        const std::string option = argv[at];
        if (option == "--human68k") boot = diskfixture::Boot::Human68k;
        else if (option == "--no-block") boot = diskfixture::Boot::None;
        else if (option == "--dim") layout = Layout::Dim;
        else if (option == "--d88") layout = Layout::D88;
        else if (option == "--hds") layout = Layout::Hds;
        else if (option == "--hdf") layout = Layout::Hdf;
        else if (option == "--loop" && at + 3 < argc) loop = argv[++at];
        else if (option == "--cut" && at + 3 < argc) cut = std::atol(argv[++at]);
        else if (option == "--big" && at + 3 < argc) bigMib = static_cast<std::uint32_t>(std::atol(argv[++at]));
        else return 2;
    }
    if (at + 2 != argc) return 2;
    const bool hard = layout == Layout::Hds || layout == Layout::Hdf;
    // Partitions of the machine's own formatter: big-endian blocks.
    if (hard) boot = diskfixture::Boot::Human68k;
    if (bigMib != 0 && (!hard || bigMib < 64 || bigMib > 4000)) return 2;
    const std::uint32_t bigKib = bigMib * 1024;
    // A big partition: FAT16 clusters doubled until they number no more
    // than FAT16 counts, only its first 4 MiB held in memory.
    std::uint32_t perCluster = 1;
    while (bigKib / perCluster > 65524) perCluster *= 2;
    const diskfixture::Geometry geometry =
        bigMib != 0 ? diskfixture::PartitionGeometry(bigKib, perCluster, std::size_t{4} << 20)
        : layout == Layout::Hds ? diskfixture::PartitionGeometry(6000)
        : layout == Layout::Hdf ? diskfixture::PartitionGeometry(3000)
                                : diskfixture::Geometry{};
    // On a big disk each file lies at the end of the room its partition
    // has left: files far out, folders near its start.
    std::vector<std::uint32_t> ends;
    std::vector<diskfixture::Floppy> volumes;
    std::vector<std::map<std::string, std::uint16_t>> folders;
    const auto volume = [&](int index) -> diskfixture::Floppy& {
        while (static_cast<int>(volumes.size()) <= index) {
            volumes.emplace_back(boot, geometry);
            ends.push_back(volumes.back().LastCluster() + 1u);
            folders.push_back({{"", diskfixture::kRoot}});
        }
        return volumes[static_cast<std::size_t>(index)];
    };
    volume(0);
    std::FILE* manifest = std::fopen(argv[at + 1], "rb");
    if (manifest == nullptr) return 1;
    char line[4096];
    bool done = true;
    while (done && std::fgets(line, sizeof line, manifest) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const std::size_t tab = text.find('\t');
        if (tab == std::string::npos) continue;
        const std::size_t second = text.find('\t', tab + 1);
        Placed placed;
        done = Place(layout, text.substr(tab + 1, second == std::string::npos ? std::string::npos : second - tab - 1), placed);
        if (!done) break;
        diskfixture::Floppy& disk = volume(placed.volume);
        if (placed.path.empty()) continue;  // the partition itself
        const std::string& path = placed.path;
        const std::size_t slash = path.rfind('/');
        const std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
        const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
        const std::size_t dot = name.rfind('.');
        const std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
        const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
        auto& known = folders[static_cast<std::size_t>(placed.volume)];
        const auto folder = known.find(parent);
        if (folder == known.end()) done = false;
        else if (text[0] == 'd') known[path] = disk.AddFolder(folder->second, base, extension);
        else {
            Bytes data;
            const char* file = text.c_str() + second + 1;
            done = second != std::string::npos && ReadAll(file, data);
            if (!done) break;
            const std::uint64_t clusters = (data.size() + disk.ClusterBytes() - 1) / disk.ClusterBytes();
            std::uint32_t& end = ends[static_cast<std::size_t>(placed.volume)];
            const std::uint32_t next = disk.LastCluster() + 1u - disk.FreeClusters();
            const std::uint32_t room = bigMib != 0 ? end - next : disk.FreeClusters();
            if (clusters > room) {
                std::fprintf(stderr, "disk_tool: %s: %zu bytes, more than the disk has room for\n", file, data.size());
                done = false;
                break;
            }
            if (bigMib != 0) {
                end -= static_cast<std::uint32_t>(clusters);
                disk.SkipTo(static_cast<std::uint16_t>(end));
            }
            const diskfixture::Written written = disk.AddFile(folder->second, base, extension, data);
            if (bigMib != 0) disk.SkipTo(static_cast<std::uint16_t>(next));
            // The last cluster leads back to the first: a chain that loops.
            if (text.substr(tab + 1, second - tab - 1) == loop && clusters > 0) {
                disk.SetFat(static_cast<std::uint16_t>(written.cluster + clusters - 1), written.cluster);
            }
        }
    }
    std::fclose(manifest);
    if (!done) return 1;
    if (bigMib != 0) return WriteBigHardDisk(argv[at], layout == Layout::Hds, volumes, bigKib) ? 0 : 1;
    Bytes image = Image(layout, volumes);
    if (cut >= 0 && static_cast<std::size_t>(cut) < image.size()) image.resize(static_cast<std::size_t>(cut));
    return WriteAll(argv[at], image) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) return Write(argv[2], argv[3]);
    if (argc >= 4 && std::strcmp(argv[1], "pack") == 0) return Pack(argc, argv);
    const bool list = argc == 3 && std::strcmp(argv[1], "list") == 0;
    const bool cat = argc == 4 && std::strcmp(argv[1], "cat") == 0;
    if (!list && !cat) {
        std::fprintf(stderr, "usage: disk_tool write IMAGE FOLDER | list IMAGE | cat IMAGE PATH\n"
                             "       disk_tool pack [--human68k|--no-block] [--dim|--d88|--hds|--hdf] [--loop PATH]"
                             " [--cut BYTES] [--big MIB] IMAGE MANIFEST\n");
        return 2;
    }
    Bytes bytes;
    if (!ReadAll(argv[2], bytes)) return 1;
    MemoryBytes source(bytes.data(), bytes.size());
    DiskImage image = OpenDiskImage(source);
    if (image.status != DiskOpen::Opened) return 1;
    const Volume volume = MountVolume(image);
    if (volume.status != VolumeStatus::Mounted) return 1;
    const disklisting::Listing listing = disklisting::Walk(volume);
    if (!listing.damaged.empty()) return 1;
    if (list) {
        for (const auto& [path, entry] : listing.found) {
            if (entry.IsFolder()) std::printf("%s/\n", path.c_str());
            else std::printf("%s\t%u\n", path.c_str(), static_cast<unsigned>(entry.size));
        }
        return 0;
    }
    const auto found = listing.found.find(argv[3]);
    if (found == listing.found.end() || found->second.IsFolder()) return 1;
    DiskDamage damage;
    const Bytes data = disklisting::ReadFile(volume, found->second, damage);
    if (damage != DiskDamage::None) return 1;
    return data.empty() || std::fwrite(data.data(), 1, data.size(), stdout) == data.size() ? 0 : 1;
}

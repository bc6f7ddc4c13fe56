// The disk reader and our fixture writer as a command, for the mtools
// cross-check (mtools_check.py):
//   disk_tool write IMAGE FOLDER   writes a FORMAT.X-style 2HD image of 8.3
//                                  names, and each file's bytes under FOLDER
//   disk_tool list IMAGE           prints "PATH<TAB>SIZE" a file, "PATH/" a
//                                  folder, as the reader lists them
//   disk_tool cat IMAGE PATH       writes the file's bytes to stdout
// Exits 0 on success, 1 when the image cannot be read, has damage or lacks
// PATH, 2 on a usage error.
#include <cstdio>
#include <cstring>
#include <filesystem>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) return Write(argv[2], argv[3]);
    const bool list = argc == 3 && std::strcmp(argv[1], "list") == 0;
    const bool cat = argc == 4 && std::strcmp(argv[1], "cat") == 0;
    if (!list && !cat) {
        std::fprintf(stderr, "usage: disk_tool write IMAGE FOLDER | list IMAGE | cat IMAGE PATH\n");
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

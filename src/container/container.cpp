#include "container.h"

#include "archive_container.h"
#include "disk/disk_image.h"
#include "disk_container.h"
#include "eel/probe.h"

std::unique_ptr<Container> OpenContainer(ByteSource& bytes, const ContainerLimits& limits) {
    // A picture (or palette) whose size happens to be a floppy's, or whose
    // first bytes look like an archive's, is what its tail says.
    const TailReading tail = ReadTailOf(bytes);
    if (tail.kind == ProbeImage || tail.kind == ProbePalette) return nullptr;
    // A disk image is known by its header, its boot sector or its size; one
    // of a floppy's size that holds no file system may still be an archive.
    std::unique_ptr<Container> disk = OpenDiskContainer(OpenDisks(bytes));
    if (disk && (!disk->Entries().empty() || !IsArchive(bytes))) return disk;
    return OpenArchiveContainer(bytes, limits);
}

bool IsContainer(ByteSource& bytes) {
    const TailReading tail = ReadTailOf(bytes);
    if (tail.kind == ProbeImage || tail.kind == ProbePalette) return false;
    // A disk is listed without reading any file: cheap enough to tell.
    if (IsArchive(bytes)) return true;
    return OpenDiskContainer(OpenDisks(bytes)) != nullptr;
}

const char kEncryptedListing[] = "its listing cannot be read without its password; nothing in it is read";
const char kEncryptedRest[] = "the entries after an encrypted one cannot be read without its password";

std::string ContainerDamageText(ContainerKind kind, const std::string& reason, bool anyRead) {
    const bool encrypted = reason == kEncryptedListing || reason == kEncryptedRest;
    std::string text = std::string(encrypted ? "encrypted (" : "damaged (") + ContainerKindText(kind) + "): " + reason;
    // Said only when true (a cut before its first entry gave nothing), and
    // not twice: a disk's note that stops nothing says itself what is read.
    const std::string said = " is read";
    const bool saysWhatIsRead = reason.size() >= said.size() && reason.compare(reason.size() - said.size(), said.size(), said) == 0;
    if (anyRead && !encrypted && !saysWhatIsRead) text += "; the entries before the damage are read";
    return text;
}

const char* ContainerKindText(ContainerKind kind) {
    switch (kind) {
    case ContainerKind::Lzh: return "an LZH archive";
    case ContainerKind::Zip: return "a ZIP archive";
    case ContainerKind::SevenZip: return "a 7z archive";
    case ContainerKind::Tar: return "a tar archive";
    case ContainerKind::DiskImage: return "a disk image";
    }
    return "a container";
}

void Container::PassEntries(EntryPass& pass) {
    const std::vector<ContainerEntry>& entries = Entries();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        std::unique_ptr<EntrySource> bytes;
        if (!entries[index].folder && entries[index].problem.empty()) bytes = OpenFile(index);
        pass.Entry(index, entries[index], bytes.get(), nullptr);
    }
}

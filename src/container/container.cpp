#include "container.h"

#include "disk/disk_image.h"
#include "disk_container.h"
#include "eel/probe.h"

std::unique_ptr<Container> OpenContainer(ByteSource& bytes) {
    // A picture (or palette) whose size happens to be a floppy's, or whose
    // first bytes look like an archive's, is what its tail says.
    const TailReading tail = ReadTailOf(bytes);
    if (tail.kind == ProbeImage || tail.kind == ProbePalette) return nullptr;
    return OpenDiskContainer(OpenDiskImage(bytes));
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

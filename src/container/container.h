// An archive (LZH, ZIP, 7z, tar) or a floppy disk image seen as a folder of
// its own: every file and folder it holds, listed once, each file's bytes
// read on request as a picture source the one decode takes as it is. The
// converter mirrors a container as a folder; the page lists its pictures.
//
// Names are the container's own bytes (Shift-JIS on an X680x0 disk or in an
// LZH archive), '/' between folders, made safe once here for every caller
// (entry_path.h): no empty, "." or ".." part, no leading separator, no
// drive letter, so that a name can never lead outside the folder its
// container is mirrored into.
// An entry whose name cannot be made safe, that claims more than it holds,
// or that expands past the bound of what any picture needs, is listed with
// its problem and never read. Damage that stops the listing (a truncated
// archive, a broken folder chain) is said once; the entries before it stay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decode/picture_source.h"
#include "eel/byte_source.h"

// A file entry's bytes as the decode reads them; the container's to make,
// the caller's to destroy (PictureSource itself is no owning handle).
class EntrySource : public PictureSource {
public:
    virtual ~EntrySource() = default;
};

enum class ContainerKind { Lzh, Zip, SevenZip, Tar, DiskImage };

struct ContainerEntry {
    // Raw bytes, '/' between its parts, never empty; for an entry refused
    // for its name, the name as stored, for messages only.
    std::string path;
    bool folder = false;
    std::uint64_t size = 0;  // a file's bytes
    std::string problem;     // why it cannot be read, in English; "" when it can
    // The listing stopped at this entry's damage: Damage() is its loss too.
    bool stoppedListing = false;
};

// What Container::PassEntries hands each entry to.
class EntryPass {
public:
    // Entry `index`, with a source over its bytes for the call (null for a
    // folder or an entry with a problem). `held`, when not null, is those
    // bytes in memory, which the pass may take (move out) to keep.
    virtual void Entry(std::size_t index, const ContainerEntry& entry, EntrySource* bytes,
                       std::vector<std::uint8_t>* held) = 0;

protected:
    ~EntryPass() = default;
};

class Container {
public:
    virtual ~Container() = default;

    virtual ContainerKind Kind() const = 0;
    // Every entry, in the container's order; a folder may be implied by
    // its files' paths alone.
    virtual const std::vector<ContainerEntry>& Entries() const = 0;
    // What stopped the listing short, in English; "" when it is whole.
    virtual const std::string& Damage() const = 0;
    // The bytes of file entry `index` (one without a problem), for the
    // decode's passes; read forward they cost one pass over the entry.
    // Null for a folder, an entry with a problem or an index past the end.
    // The container must outlive the source.
    virtual std::unique_ptr<EntrySource> OpenFile(std::size_t index) = 0;
    // Every entry once, in the container's order, to `pass`; Entries() and
    // Damage() are whole when it returns. A container whose files cost a
    // pass over it to reach (an archive) reads each as it passes; this one,
    // for files opened by index cheaply (a disk image), opens each in turn.
    virtual void PassEntries(EntryPass& pass);
    // Whether reaching a file costs a pass over the container (an archive
    // not yet listed): then a caller reads its entries as PassEntries
    // hands them out, not by OpenFile.
    virtual bool FilesCostAPass() const { return false; }
};

// How far an archive entry is read: a picture's 2^30 pixels and its tail,
// the converter's own bound; an entry expanding further is refused. (The
// fuzzers lower it, to keep each run short.)
struct ContainerLimits {
    std::uint64_t entryBytes = (std::uint64_t{1} << 30) + 32;
    // An archive's entry up to this size is held in memory as it passes,
    // so that its passes cost no pass over the archive; a larger one is
    // read again from the archive when asked for.
    std::uint64_t heldEntryBytes = std::uint64_t{64} << 20;
};

// `bytes` as a container, or null when they are none of the kinds read
// (then they may still be a picture). Bytes whose tail says they are a
// picture or a palette are one, whatever else they could be. The source
// must outlive the result.
std::unique_ptr<Container> OpenContainer(ByteSource& bytes, const ContainerLimits& limits = {});

// Whether OpenContainer would find a container in `bytes`, told from its
// first header (an archive) or its file system's layout (a disk image)
// without listing it.
bool IsContainer(ByteSource& bytes);

// Damage() of an archive whose listing is encrypted (a 7z made with its
// header encrypted): not damaged, but nothing in it can be listed.
extern const char kEncryptedListing[];
// Damage() of an archive whose entries after an encrypted one cannot be
// reached (a 7z's solid block is decrypted to skip it): not damaged either.
extern const char kEncryptedRest[];

// What a host says of a container's Damage(): "damaged (an LZH archive):
// REASON", or "encrypted (...)" where a password is what is missing; and
// that the entries before the damage are read when any were.
std::string ContainerDamageText(ContainerKind kind, const std::string& reason, bool anyRead);

// "an LZH archive", "a ZIP archive", "a disk image", ... for messages.
const char* ContainerKindText(ContainerKind kind);

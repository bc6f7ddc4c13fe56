// The pictures one call converts, all collected before the first is
// written, with where each goes. Files named on the command line are taken
// whatever their names; a folder gives every regular file whose tail says
// ECG, and with `recursive` its subfolders' too, not through links to
// folders unless `follow`. Every name is taken, however many name one file
// (hard links, links to files): each gets its own output. Each folder is
// visited once, which ends loops; the output folder is never read as input
// when met inside a tree. With -o the mirrored folders' names are written
// as the file names are (--utf8-names). A folder named that gives no
// picture is said so.
// Files that are not regular (a FIFO, a device) are refused when named;
// in folders they, dangling links and files named .ECG that are no
// pictures are passed over, counted by kind and named to
// Messages::PassedOverFile, never opened beyond their tails. A file in a
// folder that cannot be read may be a picture: it is refused, by name, as
// a named one is; only one named like a palette (.EPL) is passed over
// without a count, as palettes are.
// An archive or a disk image is a folder of its own, told from its first
// header (or its disk's layout) and taken whole, its pictures found as it
// is converted (container_pictures.h): named, its pictures are written
// under -o as a folder named's are, else into NAME.d beside it; found in
// a folder, it is a subfolder named as the whole file, entered with
// `recursive`, mirrored under -o by its name, or into NAME.d where that
// name is the container itself (-o . .).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "container/container.h"
#include "file_system.h"
#include "messages.h"
#include "options.h"

// Where an archive or a disk image lies: a file, or an entry of the
// container a file is.
struct ContainerPlace {
    std::string file;     // the file on disk that is, or holds, the container
    bool nested = false;  // the container is entry `entry` of the file's
    std::size_t entry = 0;
    std::string shown;    // its name in messages: the file, or file/inner path
    bool named = false;   // named on the command line with -o: mirrored into -o's folder itself
};

struct Input {
    std::string path;          // as messages name it: for an entry, its container's name and its path inside
    std::string output;        // where it is written; a whole container's output folder
    std::uint64_t size = 0;    // the file's size when collected
    // An entry of a container: where the container lies, which entry it is
    // and its path there ('/' between parts); null for a file.
    std::shared_ptr<const ContainerPlace> container;
    std::size_t entry = 0;
    std::string inner;
    // The whole container at `container`, its pictures found as it is
    // converted; not a picture of it.
    bool wholeContainer = false;
};

struct InputList {
    std::vector<Input> pictures;
    std::set<FileIdentity> identities;  // every file of the call read as input
    std::size_t refused = 0;            // named inputs that could not be taken, each reported
    std::size_t containers = 0;         // of pictures, whole containers
    std::size_t passedOver[kPassedOverKinds] = {};  // entries of folders, by PassedOver
    std::size_t shiftJisNames = 0;      // pictures whose names are Shift-JIS bytes
};

// Where a picture found at `path` is written: `relativeFolder` is the
// folder it was found in below a folder named on the command line ("" for
// named files and for the named folder itself), as its names are written
// in the output tree. With --utf8-names a file name of Shift-JIS bytes is
// written as UTF-8; a folder that exists (beside each input) keeps its name.
std::string OutputPathFor(const std::string& path, const std::string& relativeFolder, const Options& options);

// Collects the inputs of `options`, reporting what cannot be taken.
// `outputFolder`: the identity of -o's folder, which is never read, or null.
InputList CollectInputs(const Options& options, const FileIdentity* outputFolder, Messages& messages);

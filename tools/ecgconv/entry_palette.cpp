#include "entry_palette.h"

#include <cstring>

#include "entry_names.h"
#include "eel/palette_bytes.h"
#include "eel/probe.h"
#include "path_text.h"
#include "platform/ascii_case.h"

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The companion's name: the extension (from the last dot, unless it
// starts the name) replaced, or ".EPL" appended.
std::string CompanionOf(const std::string& path) {
    const std::size_t start = FolderOf(path).size();
    const std::size_t dot = path.rfind('.');
    const std::size_t stem = dot == std::string::npos || dot <= start ? path.size() : dot;
    return path.substr(0, stem) + ".EPL";
}

// The first file entry named `path` ignoring ASCII case whose bytes are a
// palette: `table` filled and true.
bool LoadNamed(Container& container, const std::string& path, ColourTable& table, std::size_t& index,
               unsigned& colours) {
    const std::vector<ContainerEntry>& entries = container.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ContainerEntry& entry = entries[i];
        if (entry.folder || !entry.problem.empty() || entry.path.size() != path.size() ||
            !SameNameIgnoringAsciiCase(entry.path.c_str(), path.c_str())) {
            continue;
        }
        auto source = container.OpenFile(i);
        int error = 0;
        if (source == nullptr || !source->Open(error)) continue;
        std::size_t bytes = 0;
        const TailReading tail = ReadTailOf(*source);
        const bool loaded = ReadPaletteWords(tail, *source, table, bytes);
        source->Close();
        if (!loaded) continue;
        index = i;
        colours = static_cast<unsigned>(bytes / 2);
        return true;
    }
    return false;
}

}  // namespace

void FindEntryPalette(Container& container, std::size_t picture, const std::string& shownContainer,
                      ColourTable& table, PaletteFound& found) {
    found.name[0] = '\0';
    const std::string& path = container.Entries()[picture].path;
    const std::string candidates[] = {CompanionOf(path), FolderOf(path) + "default.epl"};
    const PaletteOrigin origins[] = {PaletteOrigin::Companion, PaletteOrigin::DefaultPalette};
    for (int i = 0; i < 2; ++i) {
        ColourTable colours{};
        std::size_t index = 0;
        unsigned count = 0;
        if (!LoadNamed(container, candidates[i], colours, index, count)) continue;
        table = colours;
        found.origin = origins[i];
        found.colours = count;
        const std::string name = JoinPath(shownContainer, NameOfEntry(container.Entries()[index].path, false).shown);
        std::strncpy(found.name, name.c_str(), sizeof found.name - 1);
        found.name[sizeof found.name - 1] = '\0';
        return;
    }
}

// ecghost: a host for the image plug-in. Loads the DLL by path, shows what
// _DPGetInfo tells about it, decodes each file through _DPDecode, writes each
// picture it gets back as a BMP and gives the blocks back with GlobalFree.
// It loses nothing: no input of the call and no output it wrote is written
// over, an existing file only with --force, and a failed write leaves no
// partial file.
#include <windows.h>

#include <string>
#include <vector>

#include "console_text.h"
#include "handed_picture.h"
#include "host_options.h"
#include "output_folder.h"
#include "output_guard.h"
#include "output_name.h"
#include "plugin_library.h"

namespace {

void PrintInfo(const std::string& path, const PluginLibrary& plugin) {
    InfoRecord info{};
    info.size = sizeof info;
    const int result = plugin.getInfo(&info);
    auto text = [](const char* cp932) { return FromCodePage(932, cp932); };
    Print(L"Plug-in " + FromAnsi(path) + (result == 1 ? L"" : L" (_DPGetInfo answered " + std::to_wstring(result) + L")"));
    Print(L"  name:        " + text(info.name));
    Print(L"  file type:   " + text(info.fileTypeText));
    Print(L"  extension:   " + text(info.extension));
    Print(L"  copyright:   " + text(info.copyright));
    Print(L"  version:     " + text(info.version));
    Print(L"  description: " + text(info.description));
}

struct Call {
    const Request& request;
    OutputGuard guard;
};

// Writes one output unless that would lose a file; false (reported) when
// it is not written.
bool WriteOutput(const std::string& target, const std::vector<FilePart>& parts, Call& call) {
    const std::wstring name = FromAnsi(target);
    const std::wstring exists = name + L": exists; not overwritten (--force replaces it)";
    std::wstring who;
    switch (call.guard.Check(target, who)) {
        case Claim::Protected:
            PrintError(name + L": is " + who + L"; not overwritten");
            return false;
        case Claim::WrittenBefore:
            PrintError(name + L": already written from another input in this call; not overwritten");
            return false;
        case Claim::Exists:
            if (call.request.force) break;
            PrintError(exists);
            return false;
        case Claim::Free:
            break;
    }
    std::wstring error;
    switch (WriteWholeFile(target, parts, call.request.force, error)) {
        case WriteResult::Written:
            call.guard.Written(target);
            return true;
        case WriteResult::TargetExists:
            PrintError(exists);
            return false;
        case WriteResult::Failed:
            break;
    }
    PrintError(name + L": cannot write: " + error);
    return false;
}

// Writes one handed-over picture; false (reported) when it cannot be.
bool WritePicture(const std::string& file, const std::string& suffix, void* header, void* bits, Call& call) {
    HandedPicture picture;
    std::wstring error;
    if (!ViewHandedPicture(header, bits, picture, error)) {
        PrintError(FromAnsi(file) + L": decoded, but " + error);
        return false;
    }
    const std::string& folder = call.request.folder;
    const std::string bmp = OutputName(file, folder, suffix + ".bmp");
    BITMAPFILEHEADER fileHeader;
    if (!WriteOutput(bmp, BmpFileParts(picture, fileHeader), call)) return false;
    if (call.request.writeBlock) {
        const std::string block = OutputName(file, folder, suffix + ".block");
        std::vector<FilePart> parts;
        if (!BlockFileParts(picture, parts)) {
            PrintError(FromAnsi(block) + L": not written: the rows do not lie in the header's block");
            return false;
        }
        if (!WriteOutput(block, parts, call)) return false;
    }
    Print(FromAnsi(file) + L": decoded " + std::to_wstring(picture.width) + L" x " +
          std::to_wstring(picture.height) + L" -> " + FromAnsi(bmp));
    return true;
}

// Decodes one file and writes what came back; false when it was not decoded
// or not written.
bool DecodeFile(const PluginLibrary& plugin, const std::string& file, Call& call) {
    DecodeRecord record{};
    record.size = sizeof record;
    const int result = plugin.decode(file.c_str(), &record);
    if (result == kDecodeNotMine) {
        PrintError(FromAnsi(file) + L": not an ECG picture (or cannot be opened)");
        return false;
    }
    if (result != kDecodeSucceeded) {
        PrintError(FromAnsi(file) + L": failed (the plug-in answered " + std::to_wstring(result) + L")");
        return false;
    }
    bool written = true;
    for (std::uint32_t i = 0; i < record.imageCount; ++i) {
        // A second picture of one file gets its number in its name.
        const std::string suffix = i == 0 ? std::string() : "-" + std::to_string(i + 1);
        written = WritePicture(file, suffix, record.headerTable[i], record.bitsTable[i], call) && written;
    }
    ReleaseDecodeBlocks(record);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    Request request;
    const std::wstring error = ParseArguments(argc, argv, request);
    if (!error.empty()) {
        PrintError(L"ecghost: " + error + L" (ecghost --help shows the usage)");
        return 2;
    }
    if (request.help || request.version) {
        Print(request.help ? kUsage : L"ecghost " ECG_VERSION);
        return 0;
    }

    PluginLibrary plugin;
    std::wstring loadError;
    if (!LoadPluginLibrary(request.plugin, plugin, loadError)) {
        PrintError(FromAnsi(request.plugin) + L": " + loadError);
        return 2;
    }
    std::wstring folderError;
    if (!request.folder.empty() && !MakeFolderWithParents(request.folder, folderError)) {
        PrintError(FromAnsi(request.folder) + L": cannot create the folder: " + folderError);
        UnloadPluginLibrary(plugin);
        return 2;
    }
    PrintInfo(request.plugin, plugin);

    // Every input is known before the first output is written: the output
    // of one file may bear the name of another file of the call.
    Call call{request, OutputGuard()};
    call.guard.Protect(request.plugin, L"the plug-in " + FromAnsi(request.plugin));
    for (const std::string& file : request.files) call.guard.Protect(file, L"the input " + FromAnsi(file));
    bool allDecoded = true;
    for (const std::string& file : request.files) allDecoded = DecodeFile(plugin, file, call) && allDecoded;
    UnloadPluginLibrary(plugin);
    return allDecoded ? 0 : 1;
}

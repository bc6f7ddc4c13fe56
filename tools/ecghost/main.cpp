// ecghost: a host for the image plug-in. Loads the DLL by path, shows what
// _DPGetInfo tells about it, decodes each file through _DPDecode, writes each
// picture it gets back as a BMP and gives the blocks back with GlobalFree.
#include <windows.h>

#include <string>
#include <vector>

#include "console_text.h"
#include "handed_picture.h"
#include "output_name.h"
#include "plugin_library.h"

namespace {

constexpr wchar_t kUsage[] =
    L"usage: ecghost [-o DIR] [--block] PLUGIN.DLL [FILE...]\n"
    L"Loads the plug-in, prints its information, and decodes each FILE through it,\n"
    L"writing each picture as NAME.bmp beside the file (or into DIR).\n"
    L"  -o DIR   write the pictures into DIR (created if missing)\n"
    L"  --block  also write NAME.block: the plug-in's block byte for byte, from its\n"
    L"           start to the end of the last row\n"
    L"  --help   show this help\n"
    L"Exit status: 0 every file decoded and written, 1 some file not, 2 bad command\n"
    L"line or the plug-in cannot be loaded.";

struct Request {
    std::string plugin;
    std::vector<std::string> files;
    std::string folder;
    bool writeBlock = false;
    bool help = false;
};

// An empty string, or why the command line is unusable.
std::wstring ParseArguments(int argc, char** argv, Request& request) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            request.help = true;
        } else if (arg == "--block") {
            request.writeBlock = true;
        } else if (arg == "-o") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return L"-o needs a folder";
            request.folder = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return L"unknown option '" + FromAnsi(arg) + L"'";
        } else if (request.plugin.empty()) {
            request.plugin = arg;
        } else {
            request.files.push_back(arg);
        }
    }
    if (request.plugin.empty() && !request.help) return L"no plug-in named";
    return std::wstring();
}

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

// Writes one handed-over picture; false (reported) when it cannot be.
bool WritePicture(const std::string& file, const std::string& suffix, void* header, void* bits,
                  const Request& request) {
    HandedPicture picture;
    std::wstring error;
    if (!ViewHandedPicture(header, bits, picture, error)) {
        PrintError(FromAnsi(file) + L": decoded, but " + error);
        return false;
    }
    const std::string bmp = OutputName(file, request.folder, suffix + ".bmp");
    if (!WriteBmpFile(bmp, picture)) {
        PrintError(FromAnsi(bmp) + L": cannot write");
        return false;
    }
    const std::string block = OutputName(file, request.folder, suffix + ".block");
    if (request.writeBlock && !WriteBlockFile(block, picture)) {
        PrintError(FromAnsi(block) + L": cannot write the block");
        return false;
    }
    Print(FromAnsi(file) + L": decoded " + std::to_wstring(picture.width) + L" x " +
          std::to_wstring(picture.height) + L" -> " + FromAnsi(bmp));
    return true;
}

// Decodes one file and writes what came back; false when it was not decoded
// or not written.
bool DecodeFile(const PluginLibrary& plugin, const std::string& file, const Request& request) {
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
        written = WritePicture(file, suffix, record.headerTable[i], record.bitsTable[i], request) && written;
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
    if (request.help) {
        Print(kUsage);
        return 0;
    }
    if (!request.folder.empty() && !CreateDirectoryA(request.folder.c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
        PrintError(FromAnsi(request.folder) + L": cannot create the folder: " + LastErrorText());
        return 2;
    }

    PluginLibrary plugin;
    std::wstring loadError;
    if (!LoadPluginLibrary(request.plugin, plugin, loadError)) {
        PrintError(FromAnsi(request.plugin) + L": " + loadError);
        return 2;
    }
    PrintInfo(request.plugin, plugin);
    bool allDecoded = true;
    for (const std::string& file : request.files) allDecoded = DecodeFile(plugin, file, request) && allDecoded;
    UnloadPluginLibrary(plugin);
    return allDecoded ? 0 : 1;
}

// ecghost: a host for the image plug-in. Loads the DLL by path, shows what
// _DPGetInfo tells about it, decodes each file through _DPDecode, writes each
// picture it gets back as a BMP and gives the blocks back with GlobalFree.
// It loses nothing: no input of the call and no output it wrote is written
// over, an existing file only with --force, and a failed write leaves no
// partial file.
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "ansi_names.h"
#include "console_wide.h"
#include "exit_status.h"
#include "file_system.h"
#include "handed_picture.h"
#include "host_options.h"
#include "interrupt.h"
#include "output_guard.h"
#include "path_text.h"
#include "plugin_library.h"
#include "system_text.h"
#include "whole_file.h"

namespace {

bool g_messageLost = false;

void Print(const std::wstring& line) { g_messageLost = WriteWideText(Stream::Output, line + L"\n") != 0 || g_messageLost; }

void PrintError(const std::wstring& line) {
    g_messageLost = WriteWideText(Stream::Errors, line + L"\n") != 0 || g_messageLost;
}

// How one output, one picture or one file went; the worst counts.
enum class Outcome { Done, Skipped, Failed };

Outcome Worse(Outcome a, Outcome b) {
    if (a == Outcome::Failed || b == Outcome::Failed) return Outcome::Failed;
    return a == Outcome::Skipped || b == Outcome::Skipped ? Outcome::Skipped : Outcome::Done;
}

// Every name as Windows writes it, with '\' between folders, whichever
// separator the user typed. '/' is never the second byte of a double-byte
// character, so this changes no character but the separators.
std::wstring Shown(std::wstring name) {
    for (wchar_t& c : name) {
        if (c == L'/') c = L'\\';
    }
    return name;
}

std::wstring ShownAnsi(const std::string& name) { return Shown(FromAnsi(name)); }

// A file named on the command line: as the user wrote it, and as the
// plug-in and the A calls get it (ansi_names.h).
struct NamedFile {
    std::wstring shown;
    std::wstring wide;
    std::string ansi;      // empty when no spelling means this file
    std::wstring problem;  // ... and then why
};

NamedFile PictureNamed(const std::string& utf8) {
    NamedFile file{Shown(FromUtf8(utf8)), FromUtf8(utf8), {}, {}};
    std::string ansi;
    std::wstring reason;
    switch (SpellInAnsi(file.wide, ansi, reason)) {
        case AnsiSpelling::Exact: file.ansi = ansi; break;
        case AnsiSpelling::Short: {
            std::wstring why;
            if (SamePalettes(file.wide, ansi, why)) {
                file.ansi = ansi;
            } else {
                file.problem = L"not decoded: the plug-in takes the short name " + ShownAnsi(ansi) +
                               L", through which " + Shown(why);
            }
            break;
        }
        case AnsiSpelling::None: file.problem = L"not decoded: " + reason; break;
    }
    return file;
}

void PrintInfo(const std::wstring& shown, const PluginLibrary& plugin) {
    InfoRecord info{};
    info.size = sizeof info;
    const int result = plugin.getInfo(&info);
    auto text = [](const char* cp932) { return FromCodePage(932, cp932); };
    Print(L"Plug-in " + shown + (result == 1 ? L"" : L" (_DPGetInfo answered " + std::to_wstring(result) + L")"));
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
    std::string folder;  // -o's folder in the ANSI code page; empty: beside each file
};

// Writes one output unless that would lose a file (output_guard.h); every
// outcome but Done is reported.
Outcome WriteOutput(const std::string& target, const std::vector<FilePart>& parts, Call& call) {
    const std::wstring name = ShownAnsi(target);
    const std::wstring exists = name + L": exists; not overwritten (--force replaces it)";
    std::string problem;
    const Claim claim = call.guard.ClaimOutput(target, problem);
    if (claim == Claim::Refused) {
        PrintError(name + L": " + ShownAnsi(problem));
        return Outcome::Failed;
    }
    if (claim == Claim::Skip) {
        PrintError(exists);
        return Outcome::Skipped;
    }
    switch (WriteWholeFile(target, parts, claim == Claim::Replace)) {
        case CommitResult::Done:
            call.guard.RecordWritten(target);
            return Outcome::Done;
        case CommitResult::TargetExists:
            PrintError(exists);
            return Outcome::Skipped;
        case CommitResult::Failed:
            break;
    }
    PrintError(name + L": cannot write: " + FromAnsi(SystemReason(errno)));
    return Outcome::Failed;
}

// Writes one handed-over picture, and with --block its block.
Outcome WritePicture(const NamedFile& file, const std::string& suffix, void* header, void* bits, Call& call) {
    HandedPicture picture;
    std::wstring error;
    if (!ViewHandedPicture(header, bits, picture, error)) {
        PrintError(file.shown + L": decoded, but " + error);
        return Outcome::Failed;
    }
    // A BMP with no row is one that readers refuse: none is written.
    if (picture.width == 0 || picture.height == 0) {
        PrintError(file.shown + L": " + std::to_wstring(std::llabs(picture.width)) + L" x " +
                   std::to_wstring(std::llabs(picture.height)) + L" picture has no pixels to write");
        return Outcome::Failed;
    }
    const std::string& folder = call.folder;
    const std::string bmp = OutputNameFor(file.ansi, folder, (suffix + ".bmp").c_str());
    BITMAPFILEHEADER fileHeader;
    const Outcome bmpOutcome = WriteOutput(bmp, BmpFileParts(picture, fileHeader), call);
    if (bmpOutcome == Outcome::Failed) return bmpOutcome;
    Outcome outcome = bmpOutcome;
    if (call.request.writeBlock) {
        const std::string block = OutputNameFor(file.ansi, folder, (suffix + ".block").c_str());
        std::vector<FilePart> parts;
        if (!BlockFileParts(picture, parts)) {
            PrintError(ShownAnsi(block) + L": not written: the rows do not lie in the header's block");
            return Outcome::Failed;
        }
        outcome = Worse(outcome, WriteOutput(block, parts, call));
        if (outcome == Outcome::Failed) return outcome;
    }
    if (bmpOutcome == Outcome::Done) {
        Print(file.shown + L": decoded " + std::to_wstring(picture.width) + L" x " +
              std::to_wstring(picture.height) + L" -> " + ShownAnsi(bmp));
    }
    return outcome;
}

// Decodes one file and writes what came back.
Outcome DecodeFile(const PluginLibrary& plugin, const NamedFile& file, Call& call) {
    if (file.ansi.empty()) {
        PrintError(file.shown + L": " + file.problem);
        return Outcome::Failed;
    }
    DecodeRecord record{};
    record.size = sizeof record;
    const int result = plugin.decode(file.ansi.c_str(), &record);
    if (result == kDecodeNotMine) {
        PrintError(file.shown + L": not an ECG picture (or cannot be opened)");
        return Outcome::Failed;
    }
    if (result != kDecodeSucceeded) {
        PrintError(file.shown + L": failed (the plug-in answered " + std::to_wstring(result) + L")");
        return Outcome::Failed;
    }
    Outcome outcome = Outcome::Done;
    for (std::uint32_t i = 0; i < record.imageCount; ++i) {
        // A second picture of one file gets its number in its name.
        const std::string suffix = i == 0 ? std::string() : "-" + std::to_string(i + 1);
        outcome = Worse(outcome, WritePicture(file, suffix, record.headerTable[i], record.bitsTable[i], call));
    }
    ReleaseDecodeBlocks(record);
    return outcome;
}

// Made with every missing parent; false (reported) when it cannot be.
bool MakeOutputFolder(const std::string& folder) {
    std::string failedAt;
    const int error = MakeFolders(folder, &failedAt);
    if (error == 0) return true;
    const std::wstring reason =
        error == ENOTDIR ? ShownAnsi(failedAt) + L" is a file, not a folder" : FromAnsi(SystemReason(error));
    PrintError(ShownAnsi(folder) + L": cannot create the folder: " + reason);
    return false;
}

int Run(const Request& request) {
    PluginLibrary plugin;
    std::wstring loadError;
    const std::wstring pluginName = FromUtf8(request.plugin);
    if (!LoadPluginLibrary(pluginName, plugin, loadError)) {
        PrintError(Shown(pluginName) + L": " + loadError);
        return kBadCall;
    }
    Call call{request, OutputGuard(request.force), {}};
    if (!request.folder.empty()) {
        std::wstring reason;
        const std::wstring folder = FromUtf8(request.folder);
        // A folder not made yet has no short name: it must be spelt exactly.
        if (SpellInAnsi(folder, call.folder, reason) == AnsiSpelling::None) {
            PrintError(Shown(folder) + L": cannot use as the output folder: " + reason);
            UnloadPluginLibrary(plugin);
            return kBadCall;
        }
        if (!MakeOutputFolder(call.folder)) {
            UnloadPluginLibrary(plugin);
            return kBadCall;
        }
    }
    PrintInfo(Shown(pluginName), plugin);

    // Every input is known before the first output is written: the output
    // of one file may bear the name of another file of the call.
    std::string pluginAnsi;
    std::wstring unused;
    if (SpellInAnsi(pluginName, pluginAnsi, unused) != AnsiSpelling::None) {
        call.guard.ProtectInput(pluginAnsi, "the plug-in " + pluginAnsi);
    }
    std::vector<NamedFile> files;
    for (const std::string& name : request.files) {
        files.push_back(PictureNamed(name));
        if (!files.back().ansi.empty()) call.guard.ProtectInput(files.back().ansi, "the input " + files.back().ansi);
    }
    Outcome outcome = Outcome::Done;
    for (const NamedFile& file : files) outcome = Worse(outcome, DecodeFile(plugin, file, call));
    UnloadPluginLibrary(plugin);
    if (outcome == Outcome::Failed) return kSomeFailed;
    return outcome == Outcome::Skipped ? kSomeSkipped : kAllWritten;
}

}  // namespace

// The command line in UTF-16 (-municode), every name as the user wrote
// it, then in UTF-8 for the tools' option parser.
int wmain(int argc, wchar_t** argv) {
    WatchInterrupts();
    std::vector<std::string> utf8;
    for (int i = 0; i < argc; ++i) utf8.push_back(ToUtf8(argv[i]));
    std::vector<const char*> arguments;
    for (const std::string& argument : utf8) arguments.push_back(argument.c_str());
    Request request;
    const std::wstring error = ParseArguments(argc, arguments.data(), request);
    int status = kAllWritten;
    if (!error.empty()) {
        PrintError(L"ecghost: " + error + L" (ecghost --help shows the usage)");
        status = kBadCall;
    } else if (request.help || request.version) {
        Print(request.help ? kUsage : L"ecghost " ECG_VERSION);
    } else {
        status = Run(request);
    }
    return WithMessagesLost(status, !g_messageLost);
}

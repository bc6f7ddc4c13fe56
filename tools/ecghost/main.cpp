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

// Writes one output unless that would lose a file (output_guard.h); every
// outcome but Done is reported.
Outcome WriteOutput(const std::string& target, const std::vector<FilePart>& parts, Call& call) {
    const std::wstring name = FromAnsi(target);
    const std::wstring exists = name + L": exists; not overwritten (--force replaces it)";
    std::string problem;
    const Claim claim = call.guard.ClaimOutput(target, problem);
    if (claim == Claim::Refused) {
        PrintError(name + L": " + FromAnsi(problem));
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
Outcome WritePicture(const std::string& file, const std::string& suffix, void* header, void* bits, Call& call) {
    HandedPicture picture;
    std::wstring error;
    if (!ViewHandedPicture(header, bits, picture, error)) {
        PrintError(FromAnsi(file) + L": decoded, but " + error);
        return Outcome::Failed;
    }
    // A BMP with no row is one that readers refuse: none is written.
    if (picture.width == 0 || picture.height == 0) {
        PrintError(FromAnsi(file) + L": " + std::to_wstring(std::llabs(picture.width)) + L" x " +
                   std::to_wstring(std::llabs(picture.height)) + L" picture has no pixels to write");
        return Outcome::Failed;
    }
    const std::string& folder = call.request.folder;
    const std::string bmp = OutputNameFor(file, folder, (suffix + ".bmp").c_str());
    BITMAPFILEHEADER fileHeader;
    const Outcome bmpOutcome = WriteOutput(bmp, BmpFileParts(picture, fileHeader), call);
    if (bmpOutcome == Outcome::Failed) return bmpOutcome;
    Outcome outcome = bmpOutcome;
    if (call.request.writeBlock) {
        const std::string block = OutputNameFor(file, folder, (suffix + ".block").c_str());
        std::vector<FilePart> parts;
        if (!BlockFileParts(picture, parts)) {
            PrintError(FromAnsi(block) + L": not written: the rows do not lie in the header's block");
            return Outcome::Failed;
        }
        outcome = Worse(outcome, WriteOutput(block, parts, call));
        if (outcome == Outcome::Failed) return outcome;
    }
    if (bmpOutcome == Outcome::Done) {
        Print(FromAnsi(file) + L": decoded " + std::to_wstring(picture.width) + L" x " +
              std::to_wstring(picture.height) + L" -> " + FromAnsi(bmp));
    }
    return outcome;
}

// Decodes one file and writes what came back.
Outcome DecodeFile(const PluginLibrary& plugin, const std::string& file, Call& call) {
    DecodeRecord record{};
    record.size = sizeof record;
    const int result = plugin.decode(file.c_str(), &record);
    if (result == kDecodeNotMine) {
        PrintError(FromAnsi(file) + L": not an ECG picture (or cannot be opened)");
        return Outcome::Failed;
    }
    if (result != kDecodeSucceeded) {
        PrintError(FromAnsi(file) + L": failed (the plug-in answered " + std::to_wstring(result) + L")");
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
        error == ENOTDIR ? FromAnsi(failedAt) + L" is a file, not a folder" : FromAnsi(SystemReason(error));
    PrintError(FromAnsi(folder) + L": cannot create the folder: " + reason);
    return false;
}

int Run(const Request& request) {
    PluginLibrary plugin;
    std::wstring loadError;
    if (!LoadPluginLibrary(request.plugin, plugin, loadError)) {
        PrintError(FromAnsi(request.plugin) + L": " + loadError);
        return kBadCall;
    }
    if (!request.folder.empty() && !MakeOutputFolder(request.folder)) {
        UnloadPluginLibrary(plugin);
        return kBadCall;
    }
    PrintInfo(request.plugin, plugin);

    // Every input is known before the first output is written: the output
    // of one file may bear the name of another file of the call.
    Call call{request, OutputGuard(request.force)};
    call.guard.ProtectInput(request.plugin, "the plug-in " + request.plugin);
    for (const std::string& file : request.files) call.guard.ProtectInput(file, "the input " + file);
    Outcome outcome = Outcome::Done;
    for (const std::string& file : request.files) outcome = Worse(outcome, DecodeFile(plugin, file, call));
    UnloadPluginLibrary(plugin);
    if (outcome == Outcome::Failed) return kSomeFailed;
    return outcome == Outcome::Skipped ? kSomeSkipped : kAllWritten;
}

}  // namespace

int main(int argc, char** argv) {
    WatchInterrupts();
    Request request;
    const std::wstring error = ParseArguments(argc, argv, request);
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

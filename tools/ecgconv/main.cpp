// ecgconv: converts X680x0 ECG pictures, one by one or whole folders of
// them, to PNG or BMP with the plug-in's own decode, so each output matches
// what the plug-in hands its host.
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "container_pictures.h"
#include "convert.h"
#include "file_system.h"
#include "input_list.h"
#include "exit_status.h"
#include "interrupt.h"
#include "messages.h"
#include "options.h"
#include "platform/platform.h"
#include "system_text.h"
#include "terminal.h"

namespace {

// Checks what must hold before anything is read or written.
bool Prepare(const Options& options, Messages& messages, ColourTable& given, FileIdentity& outputFolder) {
    // As gzip does: a picture's bytes on a screen are garbage and may set
    // the terminal's modes.
    if (ToStandardOutput(options) && !options.infoOnly && OutputIsTerminal()) {
        messages.Error("standard output is a terminal; the picture is not written to it (redirect it, or -O FILE)");
        return false;
    }
    if (!options.palettePath.empty() && !LoadGivenPalette(options.palettePath, given, messages)) return false;
    if (!options.outputFile.empty() && ExamineFile(options.inputs.front()).kind == FileKind::Folder) {
        messages.Error(options.inputs.front(), "is a folder; --output names the output of one picture");
        return false;
    }
    if (options.outputFolder.empty() || options.infoOnly) return true;
    const int error = MakeFolders(options.outputFolder);
    if (error != 0) {
        messages.Error(options.outputFolder, "cannot use as output folder: " + SystemReason(error));
        return false;
    }
    outputFolder = ExamineFile(options.outputFolder).identity;
    return true;
}

int ConvertAll(const Options& options, Messages& messages) {
    ColourTable given{};
    FileIdentity outputFolder;
    if (!Prepare(options, messages, given, outputFolder)) return kBadCall;
    const bool toFolder = !options.outputFolder.empty() && !options.infoOnly;
    InputList inputs = CollectInputs(options, toFolder ? &outputFolder : nullptr, messages);
    OutputGuard guard(options.force);
    for (const FileIdentity& input : inputs.identities) guard.ProtectInput(input, "an input of this call");
    if (!options.palettePath.empty()) guard.ProtectInput(options.palettePath, "an input of this call");

    ConversionRun run{options, options.palettePath.empty() ? nullptr : &given, guard, messages, {}, {}};
    bool anyPassedOver = false;
    for (std::size_t kind = 0; kind < kPassedOverKinds; ++kind) {
        run.tally.passedOver[kind] = inputs.passedOver[kind];
        anyPassedOver = anyPassedOver || inputs.passedOver[kind] != 0;
    }
    run.progressDone = inputs.refused;
    run.progressTotal = inputs.refused + inputs.pictures.size() - inputs.containers;
    for (std::size_t i = 0; i < inputs.pictures.size(); ++i) {
        const Input& input = inputs.pictures[i];
        if (input.wholeContainer) {
            ConvertContainer(input, run);
            continue;
        }
        messages.SayOnInterrupt(run.tally.converted, run.progressTotal - run.progressDone);
        ++run.progressDone;
        if (run.progressTotal > 1) messages.Progress(run.progressDone, run.progressTotal, input.path);
        ConvertPicture(input, run);
    }
    messages.QuietOnInterrupt();
    messages.EndProgress();
    run.tally.failed += inputs.refused;
    for (std::size_t kind = 0; kind < kPassedOverKinds; ++kind) anyPassedOver = anyPassedOver || run.tally.passedOver[kind] != 0;
    if ((run.progressTotal > 1 || anyPassedOver) && !options.infoOnly) messages.Summary(run.tally);
    messages.QuietSkips(run.tally.skipped);
    if (!options.infoOnly && !options.utf8Names) messages.SuggestUtf8Names(inputs.shiftJisNames + run.shiftJisNames);
    if (run.tally.failed > 0) return kSomeFailed;
    return run.tally.skipped > 0 ? kSomeSkipped : kAllWritten;
}

int Run(Messages& messages, const Options& options, const std::string& error) {
    if (!error.empty()) {
        messages.Error(error + " (ecgconv --help shows the usage)");
        return kBadCall;
    }
    if (options.help) {
        const std::string usage = kUsage;
        for (std::size_t start = 0, end; start < usage.size(); start = end + 1) {
            end = usage.find('\n', start);
            messages.Info(usage.substr(start, end - start));
        }
        return kAllWritten;
    }
    if (options.version) {
        messages.Info("ecgconv " ECG_VERSION);
        return kAllWritten;
    }
    return ConvertAll(options, messages);
}

}  // namespace

int main(int argc, char** argv) {
    WatchInterrupts();
    // The tree read stays as it is for the run: each folder listed once.
    KeepFolderListings();
    Options options;
    const std::string error = ParseOptions(argc, argv, options);
    Messages messages(options.quiet, ErrorTerminalColumns(), options.verbose);
    int status = kSomeFailed;
    try {
        status = Run(messages, options, error);
    } catch (const std::bad_alloc&) {
        // A picture's own memory fails that picture alone (convert.cpp);
        // what is left is the list of inputs itself: said, not an abort.
        messages.Error("cannot go on: " + SystemReason(ENOMEM) + " (the outputs written so far are kept)");
    }
    const bool allWritten = messages.AllWritten();
    return WithMessagesLost(status, allWritten);
}

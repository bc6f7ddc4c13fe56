// Everything the converter tells its user, in one place: errors and
// warnings on stderr, one line each naming the file ("ecgconv: FILE:
// problem"); results on stdout; the progress line, shown only on a
// terminal, while the inputs are gathered and then while they are
// converted, and erased before any other line is written; the summary; and
// the line an interrupt leaves ("interrupted: N converted, M not yet", and
// while a container is walked ", and the rest of NAME",
// written by the interrupt handling itself, the progress line erased
// first). With quiet only errors, that line, and one line counting the
// outputs left as they were are written; with verbose each file passed
// over is named too. A line that holds a control character (a name with a
// newline) is shown escaped (shown_text.h), so every message is one line. Whether every write reached its
// stream is kept for the exit status.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "console.h"

// Why an entry of a folder was not taken as a picture; each kind is
// counted in the summary.
enum class PassedOver {
    NotPicture,    // named .ECG, but its tail is not a picture's
    DanglingLink,  // a link that leads to nothing (or round in a loop)
    NotRegular,    // a FIFO, a device, a socket: never opened
    FolderLink,    // a link to a folder, followed only with -L
    FolderAgain,   // a folder visited before in this call
    NestedTooDeep,  // a container inside a container inside a container: not entered
};
constexpr std::size_t kPassedOverKinds = 6;

struct Tally {
    std::size_t converted = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;         // outputs that existed, left as they were
    std::size_t kept = 0;            // ... the same with --no-clobber, said only here
    std::size_t withoutPalette = 0;  // converted with no palette's colours
    std::size_t passedOver[kPassedOverKinds] = {};  // by PassedOver
};

class Messages {
public:
    // `progressColumns`: the terminal's width, or 0 for no progress line.
    Messages(bool quiet, unsigned progressColumns, bool verbose = false)
        : quiet_(quiet), verbose_(verbose && !quiet), columns_(quiet ? 0 : progressColumns) {}

    void Error(const std::string& file, const std::string& problem);
    void Error(const std::string& problem);  // about the whole call
    // Also for outputs left as they were: shown unless quiet.
    void Warning(const std::string& file, const std::string& problem);
    // A file passed over, with why, when verbose ("FILE: passed over: why").
    void PassedOverFile(const std::string& file, const std::string& why);
    // A converted file ("IN -> OUT"), unless quiet.
    void Result(const std::string& line);
    // What --info, --help or --version was asked for: always.
    void Info(const std::string& line);
    // "[done/total] name" on the terminal's line, rewritten in place.
    void Progress(std::size_t number, std::size_t total, const std::string& name);
    // "[N found] folder" on the same line while the inputs are gathered:
    // at once, then at most ten times a second, as writing it costs time.
    void Gathering(std::size_t found, const std::string& folder);
    // Erases the progress line, if shown.
    void EndProgress();
    // One line after a batch, unless quiet.
    void Summary(const Tally& tally);
    // What an interrupt from now on says: `converted` so far and `notYet`
    // still to do, the one being written among them; and, while a
    // container is walked, whose pictures are not all known yet, the rest
    // of `walking` (", and the rest of NAME").
    void SayOnInterrupt(std::size_t converted, std::size_t notYet, const std::string& walking = std::string());
    // From now on an interrupt says nothing.
    void QuietOnInterrupt();
    // With quiet, after a run that left `count` existing outputs as they
    // were: one line, so that exit status 3 never comes without a word.
    void QuietSkips(std::size_t count);
    // The picture written to stdout failed and was said: the end of the
    // run does not say it again.
    void StandardOutputFailureSaid();
    // After any run that met `count` names of Shift-JIS bytes and kept
    // them so: how --utf8-names writes them. Unless quiet.
    void SuggestUtf8Names(std::size_t count);

    // Whether every message reached its stream, stdout flushed now.
    bool AllWritten();

private:
    void Line(Stream stream, const std::string& text);
    void UpdateInterruptNote();
    void ShowProgress(const std::string& count, const std::string& name);

    bool quiet_;
    bool verbose_;
    unsigned columns_;
    std::size_t shown_ = 0;  // characters on the progress line now
    std::chrono::steady_clock::time_point gatheringShown_{};  // the last "[N found]"
    int stdoutError_ = 0;  // the first write to stdout that failed
    bool stdoutSaid_ = false;  // ... or a picture's, said already
    bool failed_ = false;  // a write to stderr failed
    bool noteArmed_ = false;  // an interrupt is to be said
    std::size_t converted_ = 0, notYet_ = 0;  // ... with these counts
    std::string walking_;
};

// Everything the converter tells its user, in one place: errors and
// warnings on stderr, one line each naming the file ("ecgconv: FILE:
// problem"); results on stdout; the progress line, shown only on a
// terminal, while the inputs are gathered and then while they are
// converted, and erased before any other line is written; and the summary.
// With quiet only errors are written. Whether every write reached its
// stream is kept for the exit status.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "console.h"

struct Tally {
    std::size_t converted = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;         // outputs that existed, left as they were
    std::size_t withoutPalette = 0;  // converted with no palette's colours
};

class Messages {
public:
    // `progressColumns`: the terminal's width, or 0 for no progress line.
    Messages(bool quiet, unsigned progressColumns) : quiet_(quiet), columns_(quiet ? 0 : progressColumns) {}

    void Error(const std::string& file, const std::string& problem);
    void Error(const std::string& problem);  // about the whole call
    // Also for outputs left as they were: shown unless quiet.
    void Warning(const std::string& file, const std::string& problem);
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

    // Whether every message reached its stream, stdout flushed now.
    bool AllWritten();

private:
    void Line(Stream stream, const std::string& text);
    void ShowProgress(const std::string& count, const std::string& name);

    bool quiet_;
    unsigned columns_;
    std::size_t shown_ = 0;  // characters on the progress line now
    std::chrono::steady_clock::time_point gatheringShown_{};  // the last "[N found]"
    int stdoutError_ = 0;  // the first write to stdout that failed
    bool failed_ = false;  // a write to stderr failed
};

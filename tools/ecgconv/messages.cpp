#include "messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The end of `name` that fits in `room` bytes, cut where no UTF-8
// sequence is split, behind "...".
std::string Fitted(const std::string& name, std::size_t room) {
    if (name.size() <= room) return name;
    if (room <= 3) return std::string();
    std::size_t start = name.size() - (room - 3);
    while (start < name.size() && (static_cast<unsigned char>(name[start]) & 0xC0u) == 0x80u) ++start;
    return "..." + name.substr(start);
}

}  // namespace

void Messages::Line(std::FILE* stream, const std::string& text) {
    EndProgress();
    if (std::fputs(text.c_str(), stream) >= 0 && std::fputc('\n', stream) != EOF) return;
    if (stream == stdout) {
        if (stdoutError_ == 0) stdoutError_ = errno != 0 ? errno : EIO;
    } else {
        failed_ = true;
    }
}

void Messages::Error(const std::string& file, const std::string& problem) {
    Line(stderr, "ecgconv: " + file + ": " + problem);
}

void Messages::Error(const std::string& problem) { Line(stderr, "ecgconv: " + problem); }

void Messages::Warning(const std::string& file, const std::string& problem) {
    if (!quiet_) Error(file, problem);
}

void Messages::Result(const std::string& line) {
    if (!quiet_) Line(stdout, line);
}

void Messages::Info(const std::string& line) { Line(stdout, line); }

void Messages::Progress(std::size_t number, std::size_t total, const std::string& name) {
    if (columns_ == 0) return;
    const std::string count = "[" + std::to_string(number) + "/" + std::to_string(total) + "] ";
    // One column spare: a line as wide as the terminal would wrap.
    const std::size_t room = columns_ > count.size() + 1 ? columns_ - count.size() - 1 : 0;
    const std::string line = count + Fitted(name, room);
    EndProgress();
    std::fflush(stdout);  // results written so far come before it
    if (std::fprintf(stderr, "\r%s", line.c_str()) < 0) failed_ = true;
    shown_ = line.size();
}

void Messages::EndProgress() {
    if (shown_ == 0) return;
    if (std::fprintf(stderr, "\r%*s\r", static_cast<int>(shown_), "") < 0) failed_ = true;
    shown_ = 0;
}

void Messages::Summary(const Tally& tally) {
    if (quiet_) return;
    Line(stderr, "ecgconv: " + std::to_string(tally.converted) + " converted, " + std::to_string(tally.failed) +
                     " failed, " + std::to_string(tally.skipped) + " skipped, " +
                     std::to_string(tally.withoutPalette) + " without a palette");
}

bool Messages::AllWritten() {
    EndProgress();
    if (std::fflush(stdout) != 0 && stdoutError_ == 0) stdoutError_ = errno != 0 ? errno : EIO;
    if (std::ferror(stdout) && stdoutError_ == 0) stdoutError_ = EIO;
    // Said on stderr, which may still work when stdout is a full disk.
    if (stdoutError_ != 0) Error(std::string("standard output: write error: ") + std::strerror(stdoutError_));
    const bool errorsShown = std::fflush(stderr) == 0 && std::ferror(stderr) == 0;
    return stdoutError_ == 0 && errorsShown && !failed_;
}

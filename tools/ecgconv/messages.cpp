#include "messages.h"

#include "console.h"
#include "interrupt.h"
#include "shown_text.h"
#include "system_text.h"

namespace {

// The end of `name` that fits in `room` bytes, cut where no UTF-8
// sequence is split, behind "...".
std::string Fitted(const std::string& name, std::size_t room) {
    if (name.size() <= room) return name;
    if (room <= 3) return std::string();
    // Room 10 and a name of 26 bytes give start 19: the last 7 bytes behind three dots. Moving on
    // past continuation bytes only shortens the result, so it never exceeds the room.
    std::size_t start = name.size() - (room - 3);
    while (start < name.size() && (static_cast<unsigned char>(name[start]) & 0xC0u) == 0x80u) ++start;
    return "..." + name.substr(start);
}

// "1 passed over: a dangling link", "3 passed over: not ECG pictures".
std::string PassedOverWords(PassedOver kind, std::size_t count) {
    static const char* const kOne[kPassedOverKinds] = {
        "not an ECG picture", "a dangling link", "not a regular file",
        "a link to a folder (-L follows links)", "a folder met before",
        "a container nested too deep"};
    static const char* const kMany[kPassedOverKinds] = {
        "not ECG pictures", "dangling links", "not regular files",
        "links to folders (-L follows links)", "folders met before",
        "containers nested too deep"};
    const std::size_t index = static_cast<std::size_t>(kind);
    return std::to_string(count) + " passed over: " + (count == 1 ? kOne : kMany)[index];
}

}  // namespace

void Messages::Line(Stream stream, const std::string& text) {
    EndProgress();
    const int error = WriteText(stream, ShownText(text) + "\n");
    if (error == 0) return;
    if (stream == Stream::Output) {
        if (stdoutError_ == 0) stdoutError_ = error;
    } else {
        failed_ = true;
    }
}

void Messages::Error(const std::string& file, const std::string& problem) {
    Line(Stream::Errors, "ecgconv: " + file + ": " + problem);
}

void Messages::Error(const std::string& problem) { Line(Stream::Errors, "ecgconv: " + problem); }

// Worded exactly like an error, but dropped when quiet; errors are always said.
void Messages::Warning(const std::string& file, const std::string& problem) {
    if (!quiet_) Error(file, problem);
}

void Messages::PassedOverFile(const std::string& file, const std::string& why) {
    if (verbose_) Error(file, "passed over: " + why);
}

void Messages::Result(const std::string& line) {
    if (!quiet_) Line(Stream::Output, line);
}

// Not silenced by quiet, unlike Result: help and version texts are what the user asked for.
void Messages::Info(const std::string& line) { Line(Stream::Output, line); }

void Messages::Progress(std::size_t number, std::size_t total, const std::string& name) {
    // With zero columns no progress line is ever drawn, so shown_ stays 0 and EndProgress writes
    // nothing.
    if (columns_ == 0) return;
    ShowProgress("[" + std::to_string(number) + "/" + std::to_string(total) + "] ", name);
}

void Messages::Gathering(std::size_t found, const std::string& folder) {
    if (columns_ == 0) return;
    const auto now = std::chrono::steady_clock::now();
    // At most about ten updates a second while a line is showing. Once another message has wiped
    // it, the next call draws it again at once.
    if (shown_ != 0 && now - gatheringShown_ < std::chrono::milliseconds(100)) return;
    gatheringShown_ = now;
    ShowProgress("[" + std::to_string(found) + " found] ", folder);
}

void Messages::ShowProgress(const std::string& count, const std::string& name) {
    // One column spare: a line as wide as the terminal would wrap.
    const std::size_t room = columns_ > count.size() + 1 ? columns_ - count.size() - 1 : 0;
    const std::string line = count + Fitted(ShownText(name), room);
    EndProgress();
    FlushText(Stream::Output);  // results written so far come before it
    shown_ = line.size();
    UpdateInterruptNote();  // before the line shows: an interrupt erases it
    if (WriteText(Stream::Errors, "\r" + line) != 0) failed_ = true;
}

void Messages::EndProgress() {
    if (shown_ == 0) return;
    if (WriteText(Stream::Errors, "\r" + std::string(shown_, ' ') + "\r") != 0) failed_ = true;
    // Cleared only after the wiping, so an interrupt in between still erases the line; erasing it
    // twice does no harm.
    shown_ = 0;
    UpdateInterruptNote();
}

void Messages::SayOnInterrupt(std::size_t converted, std::size_t notYet, const std::string& walking) {
    noteArmed_ = true;
    converted_ = converted;
    notYet_ = notYet;
    walking_ = walking;
    UpdateInterruptNote();
}

void Messages::QuietOnInterrupt() {
    noteArmed_ = false;
    UpdateInterruptNote();
}

void Messages::UpdateInterruptNote() {
    if (!noteArmed_) {
        WriteOnInterrupt(nullptr);
        return;
    }
    const std::string erase = shown_ == 0 ? "" : "\r" + std::string(shown_, ' ') + "\r";
    WriteOnInterrupt((erase + "ecgconv: interrupted: " + std::to_string(converted_) + " converted, " +
                      std::to_string(notYet_) + " not yet" +
                      (walking_.empty() ? std::string() : ", and the rest of " + ShownText(walking_)) + "\n")
                         .c_str());
}

// The first four counts are given even when zero; the rest appear only when there is something to
// tell, as in "3 converted, 1 failed, 0 skipped, 0 without a palette, 1 passed over: a dangling
// link".
void Messages::Summary(const Tally& tally) {
    if (quiet_) return;
    std::string line = "ecgconv: " + std::to_string(tally.converted) + " converted, " +
                       std::to_string(tally.failed) + " failed, " + std::to_string(tally.skipped) + " skipped, " +
                       std::to_string(tally.withoutPalette) + " without a palette";
    if (tally.kept > 0) line += ", " + std::to_string(tally.kept) + " left as they were (--no-clobber)";
    for (std::size_t kind = 0; kind < kPassedOverKinds; ++kind) {
        if (tally.passedOver[kind] != 0) line += ", " + PassedOverWords(PassedOver(kind), tally.passedOver[kind]);
    }
    Line(Stream::Errors, line);
}

void Messages::QuietSkips(std::size_t count) {
    if (!quiet_ || count == 0) return;
    Line(Stream::Errors, "ecgconv: " + std::to_string(count) +
                             (count == 1 ? " output existed and was left as it was"
                                         : " outputs existed and were left as they were") +
                             " (--force replaces, -n passes over without a word)");
}

void Messages::StandardOutputFailureSaid() { stdoutSaid_ = true; }

void Messages::SuggestUtf8Names(std::size_t count) {
    if (quiet_ || count == 0) return;
    Line(Stream::Errors, "ecgconv: " + std::to_string(count) + (count == 1 ? " name is" : " names are") +
                             " Shift-JIS bytes, written as they are; --utf8-names writes them as UTF-8");
}

bool Messages::AllWritten() {
    EndProgress();
    const int flushError = FlushText(Stream::Output);
    if (stdoutError_ == 0) stdoutError_ = flushError;
    // Said on stderr, which may still work when stdout is a full disk.
    if (stdoutError_ != 0 && !stdoutSaid_) Error("standard output: write error: " + SystemReason(stdoutError_));
    const bool errorsShown = FlushText(Stream::Errors) == 0;
    return stdoutError_ == 0 && errorsShown && !failed_;
}

// Interrupts on POSIX: a handler for SIGINT, SIGTERM, SIGHUP, SIGQUIT and
// SIGPIPE that unlinks the registered file, writes the registered note,
// restores the default action and raises the signal again. It calls only
// async-signal-safe functions and reads the name from a fixed buffer that
// is never in a half-written state while armed; the note is kept in two
// buffers, a new one written into the one the handler does not read.
// stdout is line-buffered, so nothing said there is lost to the signal.
// SIGXFSZ is ignored: a write past the file-size limit is a failed write.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "interrupt.h"

namespace {

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Longer than any name the system accepts (PATH_MAX), so any file that
// could be created can be registered.
char g_name[8192];
volatile std::sig_atomic_t g_armed = 0;

constexpr std::size_t kNoteRoom = 1000;
char g_notes[2][kNoteRoom + 1];
std::size_t g_noteLengths[2];
volatile std::sig_atomic_t g_note = -1;  // the buffer to write, or -1: none

void WriteNote() {
    const int note = g_note;
    if (note < 0) return;
    const char* text = g_notes[note];
    std::size_t left = g_noteLengths[note];
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

void OnInterrupt(int signal) {
    if (g_armed) unlink(g_name);
    WriteNote();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    // Delivered as soon as it is unblocked: the default action ends us.
    raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

}  // namespace

void WatchInterrupts() {
    // A line said reaches stdout whole before the next is begun, so an
    // interrupt, which ends the program without flushing stdio, loses none
    // of what was said to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    struct sigaction handling {};
    handling.sa_handler = OnInterrupt;
    sigemptyset(&handling.sa_mask);
    // No second interrupt cuts into the cleanup of the first.
    for (int signal : kSignals) sigaddset(&handling.sa_mask, signal);
    for (int signal : kSignals) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &handling, nullptr);
    }
    // A write past the file-size limit (ulimit -f) then fails with EFBIG,
    // said and counted as any failed write, its temporary removed, rather
    // than the signal ending the run with the temporary left behind.
    std::signal(SIGXFSZ, SIG_IGN);
}

void RemoveOnInterrupt(const char* name) {
    g_armed = 0;
    if (name == nullptr) return;
    const std::size_t length = std::strlen(name);
    if (length >= sizeof g_name) return;
    // The fences keep the copy between disarming and arming.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(g_name, name, length + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_armed = 1;
}

void WriteOnInterrupt(const char* text) {
    if (text == nullptr) {
        g_note = -1;
        return;
    }
    const int spare = g_note == 0 ? 1 : 0;
    const std::size_t length = std::min(std::strlen(text), kNoteRoom);
    std::memcpy(g_notes[spare], text, length);
    g_noteLengths[spare] = length;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_note = spare;
}

InterruptsDeferred::InterruptsDeferred() = default;
InterruptsDeferred::~InterruptsDeferred() = default;

// What happens when the user interrupts a tool that writes files (Ctrl-C,
// SIGTERM, a hang-up, a closed pipe): the output being written is removed,
// the tool's last word (WriteOnInterrupt) is written to stderr, then the
// program ends as the platform ends a program so interrupted (on
// POSIX, killed by that signal, so a shell sees 128 + its number). One
// definition per build.
#pragma once

// Installs the handling; interrupts the caller's parent had us ignore stay
// ignored. Called once, before any output is written. Every line written
// to stdout before an interrupt reaches it (on POSIX stdout is made
// line-buffered here). On POSIX a write past the file-size limit fails
// (EFBIG) instead of ending the program.
void WatchInterrupts();

// From now on an interrupt removes the file `name` (nullptr: none). The
// name is copied; it may name a file not created yet. A name is registered
// and its file created inside one InterruptsDeferred (below).
void RemoveOnInterrupt(const char* name);

// From now on an interrupt writes `text` to stderr, as it is, before the
// program ends (nullptr: nothing). The text is copied; one longer than 1000
// bytes is cut there. The text that an interrupt writes is always one
// given whole, never one half replaced. Not called inside an
// InterruptsDeferred.
void WriteOnInterrupt(const char* text);

// While one lives, an interrupt that arrives waits for its end, so that
// registering a name and creating the file under it are one step to the
// handling. Windows runs the handling on a thread of its own beside the
// program's; on POSIX it runs on the interrupted thread itself, between
// two of its steps, and this does nothing.
class InterruptsDeferred {
public:
    InterruptsDeferred();
    ~InterruptsDeferred();
    InterruptsDeferred(const InterruptsDeferred&) = delete;
    InterruptsDeferred& operator=(const InterruptsDeferred&) = delete;
};

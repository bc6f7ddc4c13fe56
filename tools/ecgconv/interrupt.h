// What happens when the user interrupts the converter (Ctrl-C, SIGTERM, a
// hang-up, a closed pipe): the output being written is removed, then the
// program ends as the platform ends a program so interrupted (on POSIX,
// killed by that signal, so a shell sees 128 + its number). One definition
// per build.
#pragma once

// Installs the handling; interrupts the caller's parent had us ignore stay
// ignored. Called once, before any output is written.
void WatchInterrupts();

// From now on an interrupt removes the file `name` (nullptr: none). The
// name is copied; it may name a file not created yet.
void RemoveOnInterrupt(const char* name);

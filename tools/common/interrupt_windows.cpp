// Interrupts on Windows: a console control handler for Ctrl-C, Ctrl-Break
// and the console being closed. The system runs it on a thread of its own
// while the program's thread goes on, so the two share one lock: the
// program holds it while it registers a name and creates that file, and
// the handler takes it and never lets it go, so no new temporary can
// appear once the registered one is removed. The process then ends at once
// with STATUS_CONTROL_C_EXIT, as the system's own handling would end it,
// but without running the runtime's cleanup: that would wait for the lock
// of a stream the program's thread may be writing. A program started
// with Ctrl-C turned off (a new process group) keeps it off: adding a
// handler does not turn it on again.
#include <windows.h>

#include <cstring>

#include "interrupt.h"

namespace {

constexpr UINT kControlCExit = 0xC000013Au;  // STATUS_CONTROL_C_EXIT

// Longer than any name the A functions accept.
char g_name[4096];
volatile LONG g_armed = 0;
SRWLOCK g_creating = SRWLOCK_INIT;

BOOL WINAPI OnControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    // A second event waits here until the first has ended the process.
    AcquireSRWLockExclusive(&g_creating);
    // Still open by the program, it goes when the process ends.
    if (InterlockedCompareExchange(&g_armed, 0, 0) != 0) DeleteFileA(g_name);
    TerminateProcess(GetCurrentProcess(), kControlCExit);
    return TRUE;
}

}  // namespace

void WatchInterrupts() {
    SetConsoleCtrlHandler(OnControl, TRUE);
}

void RemoveOnInterrupt(const char* name) {
    InterlockedExchange(&g_armed, 0);
    if (name == nullptr) return;
    const std::size_t length = std::strlen(name);
    if (length >= sizeof g_name) return;
    // Copied only while disarmed; the exchanges are full barriers.
    std::memcpy(g_name, name, length + 1);
    InterlockedExchange(&g_armed, 1);
}

InterruptsDeferred::InterruptsDeferred() {
    AcquireSRWLockExclusive(&g_creating);
}

InterruptsDeferred::~InterruptsDeferred() {
    ReleaseSRWLockExclusive(&g_creating);
}

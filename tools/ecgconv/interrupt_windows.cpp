// Interrupts on Windows: a console control handler for Ctrl-C, Ctrl-Break
// and the console being closed. The system runs it on a thread of its own
// while the converter's thread goes on, so the handler first stops that
// thread where it stands: from then on no new temporary can appear and the
// registered name is never half-written. It removes the file and ends the
// process as the system's own handling would, with STATUS_CONTROL_C_EXIT.
// A program started with Ctrl-C turned off (a new process group) keeps it
// off: adding a handler does not turn it on again.
#include <windows.h>

#include <cstring>

#include "interrupt.h"

namespace {

constexpr UINT kControlCExit = 0xC000013Au;  // STATUS_CONTROL_C_EXIT

// Longer than any name the A functions accept.
char g_name[4096];
volatile LONG g_armed = 0;
volatile LONG g_handling = 0;
HANDLE g_converter = nullptr;  // the thread that writes the files

BOOL WINAPI OnControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    // A second event while the first is handled waits for the end.
    if (InterlockedExchange(&g_handling, 1) != 0) {
        Sleep(INFINITE);
    }
    if (g_converter != nullptr && SuspendThread(g_converter) != static_cast<DWORD>(-1)) {
        // Asking for its registers waits until it has really stopped.
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        GetThreadContext(g_converter, &context);
    }
    // Still open by the stopped thread, it goes when the process ends.
    if (InterlockedCompareExchange(&g_armed, 0, 0) != 0) DeleteFileA(g_name);
    ExitProcess(kControlCExit);
    return TRUE;
}

}  // namespace

void WatchInterrupts() {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_converter,
                    THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0);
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

// Interrupts on Windows: a console control handler for Ctrl-C, Ctrl-Break
// and the console being closed. The system runs it on a thread of its own
// while the program's thread goes on, so the two share one lock: the
// program holds it while it registers a name and creates that file, and
// the handler takes it and never lets it go, so no new temporary can
// appear once the registered one is removed. A file still open is only
// marked for deletion, and goes when its last handle is closed: were that
// left to the end of the process, a parent could find the temporary still
// there after seeing the process end (Wine closes the handles after the
// parent has seen it). So the handler stops the program's thread and
// closes the file's handle itself, and the file is gone before the process
// ends. The note to write is changed under the same lock, so the handler
// writes one whole. The process then ends at once
// with STATUS_CONTROL_C_EXIT, as the system's own handling would end it,
// but without running the runtime's cleanup: that would wait for the lock
// of a stream the program's thread may be writing. A program started
// with Ctrl-C turned off (a new process group) keeps it off: adding a
// handler does not turn it on again.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "interrupt.h"
#include "interrupt_windows.h"

namespace {

constexpr UINT kControlCExit = 0xC000013Au;  // STATUS_CONTROL_C_EXIT

// Longer than any name the A functions accept.
char g_name[4096];
volatile LONG g_armed = 0;
HANDLE volatile g_open = nullptr;  // the registered file's handle, once created
SRWLOCK g_creating = SRWLOCK_INIT;

// The thread that registers files: the program's own, which WatchInterrupts runs on.
HANDLE g_program = nullptr;
DWORD g_programId = 0;

constexpr std::size_t kNoteRoom = 1000;
char g_note[kNoteRoom + 1];
DWORD g_noteLength = 0;

// Straight to the handle: the program's thread may hold the stream's lock.
void WriteNote() {
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (g_noteLength != 0 && errors != nullptr && errors != INVALID_HANDLE_VALUE) {
        WriteFile(errors, g_note, g_noteLength, &written, nullptr);
    }
}

// Stops the program's thread for good; true once it runs no more, so that
// no call of it can still use a handle closed under it. GetThreadContext
// returns only when the thread is stopped.
bool StopProgram() {
    if (g_program == nullptr || GetCurrentThreadId() == g_programId) return false;
    if (SuspendThread(g_program) == static_cast<DWORD>(-1)) return false;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    return GetThreadContext(g_program, &context) != 0;
}

BOOL WINAPI OnControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    // A second event waits here until the first has ended the process.
    AcquireSRWLockExclusive(&g_creating);
    if (InterlockedCompareExchange(&g_armed, 0, 0) != 0) {
        // Marked while the program still runs: the call may need the heap's
        // lock, which a stopped thread could hold. Closing its last handle
        // then removes the file at once.
        DeleteFileA(g_name);
        // Between a commit's close and its disarming the handle is closed
        // already; closing it again fails or closes one the stopped thread
        // opened since, and the process ends next either way.
        const HANDLE open = g_open;
        if (open != nullptr && StopProgram()) CloseHandle(open);
    }
    WriteNote();
    TerminateProcess(GetCurrentProcess(), kControlCExit);
    return TRUE;
}

}  // namespace

void WatchInterrupts() {
    g_programId = GetCurrentThreadId();
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_program,
                         THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0)) {
        g_program = nullptr;  // the file then goes when the process ends
    }
    SetConsoleCtrlHandler(OnControl, TRUE);
}

void RemoveOnInterrupt(const char* name) {
    InterlockedExchange(&g_armed, 0);
    InterlockedExchangePointer(const_cast<HANDLE*>(&g_open), nullptr);
    if (name == nullptr) return;
    const std::size_t length = std::strlen(name);
    if (length >= sizeof g_name) return;
    // Copied only while disarmed; the exchanges are full barriers.
    std::memcpy(g_name, name, length + 1);
    InterlockedExchange(&g_armed, 1);
}

void CloseOnInterrupt(HANDLE handle) { InterlockedExchangePointer(const_cast<HANDLE*>(&g_open), handle); }

void WriteOnInterrupt(const char* text) {
    const std::size_t length = text == nullptr ? 0 : std::min(std::strlen(text), kNoteRoom);
    AcquireSRWLockExclusive(&g_creating);
    if (length != 0) std::memcpy(g_note, text, length);
    g_noteLength = static_cast<DWORD>(length);
    ReleaseSRWLockExclusive(&g_creating);
}

InterruptsDeferred::InterruptsDeferred() {
    AcquireSRWLockExclusive(&g_creating);
}

InterruptsDeferred::~InterruptsDeferred() {
    ReleaseSRWLockExclusive(&g_creating);
}

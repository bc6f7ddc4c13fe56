// The Windows side of interrupt.h: the open handle of the file an
// interrupt removes, which the handling closes itself (the program's
// thread stopped first), so that the file is gone before the process ends
// rather than when the system closes the process's handles afterwards.
#pragma once

#include <windows.h>

// From now on an interrupt closes `handle`, the file RemoveOnInterrupt
// named, opened under that name; registered inside the same
// InterruptsDeferred, and forgotten by the next RemoveOnInterrupt.
void CloseOnInterrupt(HANDLE handle);

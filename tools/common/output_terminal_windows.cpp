// Whether stdout is a console on Windows: a console answers its mode; a
// file, a pipe or NUL does not.
#include <windows.h>

#include "terminal.h"

bool OutputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != FALSE;
}

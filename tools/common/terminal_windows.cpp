// The terminal seam on Windows: stderr is a console when the console tells
// its screen buffer's window; its width is that window's.
#include <windows.h>

#include "terminal.h"

unsigned ErrorTerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO information{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &information)) return 0;
    const int columns = information.srWindow.Right - information.srWindow.Left + 1;
    return columns > 0 ? static_cast<unsigned>(columns) : 80;
}

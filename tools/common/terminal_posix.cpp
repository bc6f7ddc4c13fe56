// The terminal seam on POSIX: isatty, and the width from TIOCGWINSZ.
#include <sys/ioctl.h>
#include <unistd.h>

#include "terminal.h"

unsigned ErrorTerminalColumns() {
    if (!isatty(STDERR_FILENO)) return 0;
    winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

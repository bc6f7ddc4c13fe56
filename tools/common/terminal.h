// Whether stderr is a terminal a progress line can be shown on, and how
// wide it is; whether stdout is one, which a picture is never written to.
// One definition per build.
#pragma once

// The columns of the terminal stderr writes to, or 0 when stderr is no
// terminal (a file, a pipe).
unsigned ErrorTerminalColumns();

// Whether stdout is a terminal (a console on Windows).
bool OutputIsTerminal();

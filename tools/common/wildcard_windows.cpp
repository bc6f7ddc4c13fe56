// The Windows build's command line: cmd.exe hands `*` and `?` to the
// program unexpanded, and Windows users expect `ecgconv -o png pics\*.ECG`
// to mean every picture there. MinGW-w64's start-up code asks the C runtime
// to expand them when the program defines this variable as non-zero; an
// argument that matches nothing, or has no wildcard, is passed on as typed.
// The start-up code refers to the name, so a static library listed before
// the runtime's own provides it as well as the program's sources do.
extern "C" {
extern int _dowildcard;
int _dowildcard = -1;
}

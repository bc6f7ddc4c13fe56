// Prints each argument as the program received it after the C runtime's
// start-up, one a line, as bytes in the ANSI code page with anything
// outside printable ASCII as \xNN, for wildcard_check.py. Linked with the
// converter's wildcard_windows.cpp, so `*` and `?` are expanded.
#include <cstdio>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        for (const char* at = argv[i]; *at != '\0'; ++at) {
            const auto byte = static_cast<unsigned char>(*at);
            if (byte < 0x20 || byte >= 0x7F || byte == '\\') {
                std::printf("\\x%02X", byte);
            } else {
                std::putchar(byte);
            }
        }
        std::putchar('\n');
    }
    return 0;
}

// The console seam on POSIX: stdio, whose buffer keeps stdout's lines
// together; errors found when it is flushed are told by FlushText.
#include <cerrno>
#include <cstdio>

#include "console.h"

namespace {

std::FILE* FileOf(Stream stream) { return stream == Stream::Output ? stdout : stderr; }

}  // namespace

int WriteText(Stream stream, const std::string& text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), FileOf(stream)) == text.size()) return 0;
    return errno != 0 ? errno : EIO;
}

int FlushText(Stream stream) {
    std::FILE* file = FileOf(stream);
    errno = 0;
    if (std::fflush(file) != 0) return errno != 0 ? errno : EIO;
    return std::ferror(file) ? EIO : 0;
}

std::FILE* BinaryOutput() {
    FlushText(Stream::Output);
    return stdout;
}

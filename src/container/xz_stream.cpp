#include "xz_stream.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>

namespace {

std::string Mebibytes(std::uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB"; }

}  // namespace

struct XzStream::State {
    lzma_stream stream = LZMA_STREAM_INIT;
    bool started = false;
    bool ended = false;
    std::uint8_t input[16 * 1024];
    ~State() { lzma_end(&stream); }
};

XzStream::XzStream(ByteSource& bytes, std::uint64_t size, std::uint64_t memoryLimit)
    : bytes_(&bytes), size_(size), memoryLimit_(memoryLimit), state_(new State) {}

XzStream::~XzStream() = default;

bool XzStream::Fail(const std::string& problem) {
    problem_ = problem;
    return false;
}

long XzStream::Read(std::uint8_t* into, std::size_t count) {
    State& s = *state_;
    if (!problem_.empty()) return -1;
    if (!s.started) {
        // Concatenated streams, as xz itself reads them.
        if (lzma_stream_decoder(&s.stream, memoryLimit_, LZMA_CONCATENATED) != LZMA_OK) {
            memoryWanting_ = true;
            Fail("there is not enough memory for its xz decompressor");
            return -1;
        }
        s.started = true;
    }
    if (s.ended || count == 0) return 0;
    s.stream.next_out = into;
    s.stream.avail_out = count;
    while (s.stream.avail_out == count) {
        if (s.stream.avail_in == 0 && position_ < size_) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof s.input, size_ - position_));
            const std::size_t got = bytes_->ReadAt(position_, s.input, want);
            if (got == 0) {
                Fail("the archive stopped giving bytes before its end");
                return -1;
            }
            position_ += got;
            s.stream.next_in = s.input;
            s.stream.avail_in = got;
        }
        const lzma_ret result = lzma_code(&s.stream, position_ < size_ ? LZMA_RUN : LZMA_FINISH);
        if (result == LZMA_STREAM_END) {
            s.ended = true;
            break;
        }
        if (result == LZMA_OK) continue;
        memoryWanting_ = result == LZMA_MEMLIMIT_ERROR || result == LZMA_MEM_ERROR;
        switch (result) {
        case LZMA_MEMLIMIT_ERROR:
            Fail("its xz compression needs " + Mebibytes(lzma_memusage(&s.stream)) + " of memory, more than the " +
                 Mebibytes(memoryLimit_) + " allowed");
            break;
        case LZMA_MEM_ERROR: Fail("there is not enough memory for its xz compression"); break;
        case LZMA_BUF_ERROR: Fail("it ends before its xz data does"); break;
        case LZMA_OPTIONS_ERROR: Fail("its xz compression uses options not read here"); break;
        default: Fail("its xz data is damaged"); break;
        }
        return -1;
    }
    return static_cast<long>(count - s.stream.avail_out);
}

bool StartsAsXz(const std::uint8_t* head, std::size_t length) {
    return length >= 6 && std::memcmp(head, "\xFD" "7zXZ\0", 6) == 0;
}

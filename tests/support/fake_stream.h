// A COM stream over bytes in memory, for the Explorer handler's stream
// reader built natively (fake_com/objidl.h): it hands over at most `piece`
// bytes a call, as a network file may, and every Read that would reach
// past `failFrom` bytes read in total fails with STG_E_READFAULT, as a
// failing disk does.
#pragma once

#include <objidl.h>

#include <cstdint>
#include <cstring>

class FakeStream final : public IStream {
public:
    FakeStream(const std::uint8_t* bytes, std::size_t size, ULONG piece, std::uint64_t failFrom)
        : bytes_(bytes), size_(size), piece_(piece == 0 ? 1 : piece), failFrom_(failFrom) {}

    HRESULT Read(void* into, ULONG count, ULONG* got) override {
        if (got != nullptr) *got = 0;
        const ULONG asked = count < piece_ ? count : piece_;
        if (readSoFar_ + asked > failFrom_) return STG_E_READFAULT;
        const std::uint64_t left = position_ < size_ ? size_ - position_ : 0;
        const ULONG n = asked < left ? asked : static_cast<ULONG>(left);
        if (n > 0) std::memcpy(into, bytes_ + position_, n);
        position_ += n;
        readSoFar_ += n;
        if (got != nullptr) *got = n;
        return n < asked ? S_FALSE : S_OK;  // fewer than a piece: its end
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
        const LONGLONG base = origin == STREAM_SEEK_SET ? 0
                              : origin == STREAM_SEEK_CUR ? static_cast<LONGLONG>(position_)
                                                          : static_cast<LONGLONG>(size_);
        const LONGLONG target = base + move.QuadPart;
        if (target < 0) return STG_E_INVALIDFUNCTION;
        position_ = static_cast<std::uint64_t>(target);
        if (now != nullptr) now->QuadPart = position_;
        return S_OK;
    }

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    ULONG piece_;
    std::uint64_t failFrom_;
    std::uint64_t position_ = 0;
    std::uint64_t readSoFar_ = 0;
};

// A read-only stream over bytes in memory that fails as a disk or network
// does: every Read that would reach past `failFrom` bytes read in total
// (counting all reads, the tail's included) delivers nothing and returns
// STG_E_READFAULT. Its Stat gives no name. Counts its references so a test
// can see that the handler gives back what it took.
#pragma once

#include <objidl.h>

#include <cstdint>
#include <vector>

class FailingStream final : public IStream {
public:
    FailingStream(std::vector<std::uint8_t> bytes, std::uint64_t failFrom)
        : bytes_(std::move(bytes)), failFrom_(failFrom) {}

    LONG References() const { return references_; }

    IFACEMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IStream) || IsEqualIID(iid, IID_ISequentialStream)) {
            *object = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    IFACEMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++references_); }
    // Lives on the test's stack: the count only says who still holds it.
    IFACEMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--references_); }

    IFACEMETHODIMP Read(void* into, ULONG count, ULONG* got) override {
        if (got != nullptr) *got = 0;
        if (readSoFar_ + count > failFrom_) return STG_E_READFAULT;
        ULONG n = 0;
        auto* to = static_cast<std::uint8_t*>(into);
        while (n < count && position_ < bytes_.size()) to[n++] = bytes_[static_cast<std::size_t>(position_++)];
        readSoFar_ += n;
        if (got != nullptr) *got = n;
        return n == count ? S_OK : S_FALSE;
    }
    IFACEMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
        const LONGLONG base = origin == STREAM_SEEK_SET ? 0
                              : origin == STREAM_SEEK_CUR ? static_cast<LONGLONG>(position_)
                                                          : static_cast<LONGLONG>(bytes_.size());
        const LONGLONG target = base + move.QuadPart;
        if (target < 0) return STG_E_INVALIDFUNCTION;
        position_ = static_cast<std::uint64_t>(target);
        if (now != nullptr) now->QuadPart = position_;
        return S_OK;
    }
    IFACEMETHODIMP Stat(STATSTG* stat, DWORD) override {
        *stat = {};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = bytes_.size();
        return S_OK;
    }
    IFACEMETHODIMP Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    IFACEMETHODIMP SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    IFACEMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    IFACEMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
    IFACEMETHODIMP Revert() override { return E_NOTIMPL; }
    IFACEMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    IFACEMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    IFACEMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t failFrom_;
    std::uint64_t position_ = 0;
    std::uint64_t readSoFar_ = 0;
    LONG references_ = 1;
};

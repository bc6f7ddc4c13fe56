// Just enough of COM's IStream for the Explorer handler's stream reader
// (integrations/explorer/stream_source.cpp) to build natively, so that the
// fuzzer and the ThreadSanitizer run drive it over a fake stream. Put on
// the include path of native builds only, in place of Windows' <objidl.h>;
// the names and values are COM's own.
#pragma once

#include <cstdint>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;

union LARGE_INTEGER {
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    ULONGLONG QuadPart;
};

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001Eu);
constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

enum : DWORD { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };

// The two calls the reader makes; a fake implements them.
struct IStream {
    virtual HRESULT Read(void* into, ULONG count, ULONG* got) = 0;
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) = 0;

protected:
    ~IStream() = default;
};

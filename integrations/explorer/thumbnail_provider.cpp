#include "thumbnail_provider.h"

#include <shlguid.h>
#include <shlwapi.h>

#include <cwchar>
#include <new>

#include "ansi_path.h"
#include "decode/file_source.h"
#include "module_count.h"
#include "stream_source.h"
#include "thumbnail_bitmap.h"

namespace {

std::unique_ptr<wchar_t[]> CopyOf(const wchar_t* text) {
    const std::size_t length = std::wcslen(text);
    std::unique_ptr<wchar_t[]> copy(new (std::nothrow) wchar_t[length + 1]);
    // The extra character is the NUL. Without memory the result is null, which callers must check.
    if (copy) std::wmemcpy(copy.get(), text, length + 1);
    return copy;
}

const HRESULT kAlreadyInitialized = HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);

}  // namespace

ThumbnailProvider::ThumbnailProvider() { ModuleAddRef(); }

// The module count is dropped last, so the DLL still counts as in use while the stream is
// released.
ThumbnailProvider::~ThumbnailProvider() {
    if (stream_ != nullptr) stream_->Release();
    ModuleRelease();
}

IFACEMETHODIMP ThumbnailProvider::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    // Each interface base brings its own IUnknown, so one must be chosen. COM compares objects by
    // their IUnknown pointer, so this must stay the same base on every call.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IThumbnailProvider))
        *object = static_cast<IThumbnailProvider*>(this);
    else if (IsEqualIID(iid, IID_IInitializeWithStream))
        *object = static_cast<IInitializeWithStream*>(this);
    else if (IsEqualIID(iid, IID_IInitializeWithFile))
        *object = static_cast<IInitializeWithFile*>(this);
    else if (IsEqualIID(iid, IID_IInitializeWithItem))
        *object = static_cast<IInitializeWithItem*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

IFACEMETHODIMP_(ULONG) ThumbnailProvider::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

IFACEMETHODIMP_(ULONG) ThumbnailProvider::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    // Uses the local copy, because references_ is gone once the object is deleted.
    return static_cast<ULONG>(left);
}

bool ThumbnailProvider::KeepPath(const wchar_t* path) {
    // If the copy fails, path_ stays null and Initialized() still says false, so another
    // Initialize call is accepted.
    path_ = CopyOf(path);
    return path_ != nullptr;
}

IFACEMETHODIMP ThumbnailProvider::Initialize(IStream* stream, DWORD) {
    if (stream == nullptr) return E_INVALIDARG;
    if (Initialized()) return kAlreadyInitialized;
    streamName_ = AnsiNameOfStream(stream);
    stream->AddRef();
    stream_ = stream;
    return S_OK;
}

IFACEMETHODIMP ThumbnailProvider::Initialize(LPCWSTR path, DWORD) {
    if (path == nullptr || *path == L'\0') return E_INVALIDARG;
    if (Initialized()) return kAlreadyInitialized;
    return KeepPath(path) ? S_OK : E_OUTOFMEMORY;
}

// An item outside the file system (in an archive, on a phone) has no path
// but may still hand over its bytes.
IFACEMETHODIMP ThumbnailProvider::Initialize(IShellItem* item, DWORD) {
    if (item == nullptr) return E_INVALIDARG;
    if (Initialized()) return kAlreadyInitialized;
    wchar_t* path = nullptr;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path != nullptr) {
        const bool kept = KeepPath(path);
        CoTaskMemFree(path);
        return kept ? S_OK : E_OUTOFMEMORY;
    }
    IStream* stream = nullptr;
    const HRESULT hr = item->BindToHandler(nullptr, BHID_Stream, IID_IStream, reinterpret_cast<void**>(&stream));
    if (FAILED(hr)) return hr;
    // BindToHandler already handed over a reference, so there is no AddRef here, unlike with a
    // stream passed in by the caller.
    stream_ = stream;
    return S_OK;
}

IFACEMETHODIMP ThumbnailProvider::GetThumbnail(UINT longest, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) {
    if (bitmap == nullptr || alpha == nullptr) return E_POINTER;
    *bitmap = nullptr;
    *alpha = WTSAT_UNKNOWN;
    if (!Initialized()) return E_UNEXPECTED;
    const HRESULT hr = path_ ? ThumbnailOfPath(longest, bitmap)
                             : ThumbnailOfStream(stream_, streamName_.usable ? streamName_.text : nullptr, longest, bitmap);
    if (SUCCEEDED(hr)) *alpha = WTSAT_RGB;
    return hr;
}

// A path the ANSI code page carries is read as the plug-in reads it, the
// palette beside it included. Any other is still read, through its wide
// name, but has no name the palette search could use.
HRESULT ThumbnailProvider::ThumbnailOfPath(UINT longest, HBITMAP* bitmap) {
    const AnsiPath ansi = ToAnsiPath(path_.get());
    if (ansi.usable) {
        NamedFileSource source(ansi.text);
        return MakeThumbnail(source, ansi.text, longest, bitmap);
    }
    IStream* stream = nullptr;
    const HRESULT opened =
        SHCreateStreamOnFileEx(path_.get(), STGM_READ | STGM_SHARE_DENY_NONE, FILE_ATTRIBUTE_NORMAL, FALSE, nullptr, &stream);
    if (FAILED(opened)) return opened;
    const HRESULT hr = ThumbnailOfStream(stream, nullptr, longest, bitmap);
    // The StreamSource that borrowed the stream ended with the call above, so nothing uses it any
    // more.
    stream->Release();
    return hr;
}

HRESULT ThumbnailProvider::ThumbnailOfStream(IStream* stream, const char* paletteName, UINT longest, HBITMAP* bitmap) {
    StreamSource source(stream);
    HRESULT hr = MakeThumbnail(source, paletteName, longest, bitmap);
    // A stream that failed part-way delivered rows of index 0 for what it lost.
    if (FAILED(source.Failure())) {
        if (*bitmap != nullptr) DeleteObject(*bitmap);
        *bitmap = nullptr;
        hr = source.Failure();
    }
    return hr;
}

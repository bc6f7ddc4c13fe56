// The COM object Explorer asks for a thumbnail. It is initialised once, in
// one of three ways, each leading to a path where one can be had, so the
// palette beside the picture is found by the plug-in's rules:
//   IInitializeWithFile  the path itself;
//   IInitializeWithItem  the item's file-system path, else its stream;
//   IInitializeWithStream the stream, and the name its Stat gives when that
//                        is a full path (an isolated handler may get a bare
//                        name: then the grey ramp).
// It holds the stream it was given (the caller's) and nothing else between
// calls: a path is opened and closed inside GetThumbnail.
#pragma once

#include <windows.h>
#include <propsys.h>
#include <shobjidl.h>
#include <thumbcache.h>

#include <memory>

#include "ansi_path.h"

class ThumbnailProvider final : public IInitializeWithStream,
                                public IInitializeWithFile,
                                public IInitializeWithItem,
                                public IThumbnailProvider {
public:
    ThumbnailProvider();
    ThumbnailProvider(const ThumbnailProvider&) = delete;
    ThumbnailProvider& operator=(const ThumbnailProvider&) = delete;

    // IUnknown
    IFACEMETHODIMP QueryInterface(REFIID iid, void** object) override;
    IFACEMETHODIMP_(ULONG) AddRef() override;
    IFACEMETHODIMP_(ULONG) Release() override;

    IFACEMETHODIMP Initialize(IStream* stream, DWORD mode) override;
    IFACEMETHODIMP Initialize(LPCWSTR path, DWORD mode) override;
    IFACEMETHODIMP Initialize(IShellItem* item, DWORD mode) override;

    IFACEMETHODIMP GetThumbnail(UINT longest, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) override;

private:
    ~ThumbnailProvider();
    bool Initialized() const { return stream_ != nullptr || path_ != nullptr; }
    // Keeps a copy of `path`; false when there is no memory for it.
    bool KeepPath(const wchar_t* path);
    HRESULT ThumbnailOfPath(UINT longest, HBITMAP* bitmap);
    // `paletteName`: the picture's name for the palette search, or null.
    HRESULT ThumbnailOfStream(IStream* stream, const char* paletteName, UINT longest, HBITMAP* bitmap);

    LONG references_ = 1;
    IStream* stream_ = nullptr;           // IInitializeWithStream, or an item without a path
    std::unique_ptr<wchar_t[]> path_;     // IInitializeWithFile/Item: the file's path
    AnsiPath streamName_;                 // the stream's own full path, when Stat gave one
};

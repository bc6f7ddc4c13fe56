// How the tests reach the handler and read what it gives back, as the
// shell would: a provider made by the built DLL's DllGetClassObject (no
// registration needed), or found through the registry; initialised by a
// path, a shell item or a stream; its bitmap read back as pixels.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <thumbcache.h>

#include <cstdint>
#include <string>
#include <vector>

#include "eel/colour.h"

// Releases a COM pointer when it goes.
template <typename T>
class Com {
public:
    Com() = default;
    ~Com() { Reset(); }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    T** Out() {
        Reset();
        return &pointer_;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    T* operator->() const { return pointer_; }
    T* Get() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    void Reset() {
        if (pointer_ != nullptr) pointer_->Release();
        pointer_ = nullptr;
    }

private:
    T* pointer_ = nullptr;
};

// Which way a provider is handed the picture.
enum class Init { File, Item, Stream };
const char* NameOf(Init init);

// What GetThumbnail gave: the HRESULT, and for a bitmap its size and
// pixels (0x00RRGGBB, alpha masked off, top row first as the bitmap's
// memory holds them).
struct Thumbnail {
    HRESULT hr = E_FAIL;
    bool bitmap = false;       // a bitmap came back
    bool dibSection32 = false;  // it is a 32-bpp DIB section
    bool topDown = false;       // its rows run from the top in memory
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t{y} * width + x]; }
};

// The built DLL's class factory, from its own DllGetClassObject.
HRESULT FactoryFromDll(Com<IClassFactory>& factory);
// The built DLL's class factory for another of its classes.
HRESULT FactoryFromDll(REFCLSID clsid, Com<IClassFactory>& factory);
// The built DLL's provider, through that factory.
HRESULT CreateFromDll(Com<IThumbnailProvider>& provider);
// The provider the registry names for .ecg, made by CoCreateInstance.
HRESULT CreateFromRegistry(Com<IThumbnailProvider>& provider);

// Initialises `provider` with the picture at `path` the way `init` says
// (the stream from SHCreateStreamOnFileEx, whose Stat names the path).
HRESULT InitialiseWith(IThumbnailProvider* provider, Init init, const std::wstring& path);
// Initialises it with a stream.
HRESULT InitialiseWith(IThumbnailProvider* provider, IStream* stream);

// Calls GetThumbnail with records filled with a pattern, reads the bitmap
// and deletes it.
Thumbnail GetThumbnail(IThumbnailProvider* provider, UINT longest);

// The colour a table entry is shown as, 0x00RRGGBB.
std::uint32_t Rgb(const ColourEntry& entry);

// The UTF-8 text (the fixtures' folders) as a wide path, and back.
std::wstring Wide(const std::string& utf8OrAnsi);

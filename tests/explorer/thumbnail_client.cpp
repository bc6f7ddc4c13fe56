#include "thumbnail_client.h"

#include <propsys.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include "handler_ids_for_tests.h"

// Declared by <thumbcache.h>, defined by no MinGW library; written down
// here, not taken from the handler.
extern "C" const IID IID_IThumbnailProvider = {
    0xe357fccd, 0xa995, 0x4576, {0xb0, 0x1f, 0x23, 0x46, 0x30, 0x15, 0x4e, 0x96}};

namespace {

using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

// The static loads the DLL on the first call only. Nothing here frees it, so the code behind a
// provider stays mapped while the provider lives.
HMODULE HandlerDll() {
    static HMODULE module = LoadLibraryW(Wide(ECG_THUMB_DLL).c_str());
    return module;
}

}  // namespace

const char* NameOf(Init init) {
    switch (init) {
        case Init::File: return "IInitializeWithFile";
        case Init::Item: return "IInitializeWithItem";
        case Init::Stream: return "IInitializeWithStream";
    }
    return "?";
}

HRESULT FactoryFromDll(Com<IClassFactory>& factory) { return FactoryFromDll(kTestHandlerClsid, factory); }

HRESULT FactoryFromDll(REFCLSID clsid, Com<IClassFactory>& factory) {
    HMODULE module = HandlerDll();
    if (module == nullptr) return HRESULT_FROM_WIN32(GetLastError());
    auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    if (get == nullptr) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    return get(clsid, IID_IClassFactory, factory.OutVoid());
}

HRESULT CreateFromDll(Com<IThumbnailProvider>& provider) {
    Com<IClassFactory> factory;
    const HRESULT hr = FactoryFromDll(factory);
    if (FAILED(hr)) return hr;
    return factory->CreateInstance(nullptr, IID_IThumbnailProvider, provider.OutVoid());
}

// As the shell finds a thumbnail handler: the class named under the
// extension's ShellEx key for IThumbnailProvider.
HRESULT CreateFromRegistry(Com<IThumbnailProvider>& provider) {
    wchar_t text[64] = {};
    // RegGetValueW counts in bytes, not characters: 64 wide characters less one leave 126 bytes. A
    // braced CLSID takes 38 characters and a terminator, 78 bytes; a value too long for the buffer
    // comes back as an error status.
    DWORD bytes = sizeof text - sizeof(wchar_t);
    const LONG status = RegGetValueW(HKEY_CLASSES_ROOT, L".ecg\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}",
                                     nullptr, RRF_RT_REG_SZ, nullptr, text, &bytes);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    CLSID clsid;
    HRESULT hr = CLSIDFromString(text, &clsid);
    if (FAILED(hr)) return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IThumbnailProvider, provider.OutVoid());
}

HRESULT InitialiseWith(IThumbnailProvider* provider, Init init, const std::wstring& path) {
    switch (init) {
        case Init::File: {
            Com<IInitializeWithFile> file;
            // QueryInterface gives another interface of the same object, so initialising through
            // it prepares `provider` itself. A handler without the interface fails here, and that
            // HRESULT is returned.
            HRESULT hr = provider->QueryInterface(IID_IInitializeWithFile, file.OutVoid());
            return FAILED(hr) ? hr : file->Initialize(path.c_str(), STGM_READ);
        }
        case Init::Item: {
            Com<IShellItem> item;
            HRESULT hr = SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem, item.OutVoid());
            if (FAILED(hr)) return hr;
            Com<IInitializeWithItem> initialise;
            hr = provider->QueryInterface(IID_IInitializeWithItem, initialise.OutVoid());
            return FAILED(hr) ? hr : initialise->Initialize(item.Get(), STGM_READ);
        }
        case Init::Stream: {
            Com<IStream> stream;
            HRESULT hr = SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE, FILE_ATTRIBUTE_NORMAL,
                                                FALSE, nullptr, stream.Out());
            // The local stream reference goes when this case returns, so a provider that reads
            // later must have taken its own in Initialize. The shell item above follows the same
            // rule.
            return FAILED(hr) ? hr : InitialiseWith(provider, stream.Get());
        }
    }
    return E_INVALIDARG;
}

HRESULT InitialiseWith(IThumbnailProvider* provider, IStream* stream) {
    Com<IInitializeWithStream> initialise;
    HRESULT hr = provider->QueryInterface(IID_IInitializeWithStream, initialise.OutVoid());
    return FAILED(hr) ? hr : initialise->Initialize(stream, STGM_READ);
}

Thumbnail GetThumbnail(IThumbnailProvider* provider, UINT longest) {
    Thumbnail result;
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(0x5A5A5A5A));
    // Starting from the wrong type means a handler that never writes it fails Difference's check
    // for WTSAT_RGB.
    WTS_ALPHATYPE alpha = WTSAT_ARGB;  // not what the handler reports
    result.hr = provider->GetThumbnail(longest, &bitmap, &alpha);
    result.alpha = alpha;
    // The pattern still in place means the handler wrote no handle. It must not reach GetObjectW
    // or DeleteObject as if it were one.
    if (bitmap == nullptr || bitmap == reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(0x5A5A5A5A))) return result;
    result.bitmap = true;
    DIBSECTION dib = {};
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns the
    // smaller size of a BITMAP.
    if (GetObjectW(bitmap, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBitsPixel == 32 && dib.dsBm.bmBits) {
        result.dibSection32 = true;
        result.width = static_cast<std::uint32_t>(dib.dsBm.bmWidth);
        result.height = static_cast<std::uint32_t>(dib.dsBm.bmHeight);
        // Which row the memory starts with, as GDI itself reads it: the
        // top row of a top-down bitmap is its first in memory.
        const auto* bits = static_cast<const std::uint32_t*>(dib.dsBm.bmBits);
        // Rows of 32-bit pixels need no padding, so the bitmap is one run of width x height
        // values: 1200 for 40 x 30.
        result.pixels.assign(bits, bits + std::size_t{result.width} * result.height);
        for (std::uint32_t& pixel : result.pixels) pixel &= 0x00FFFFFFu;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const COLORREF top = GetPixel(dc, 0, 0);  // 0x00BBGGRR
        // The bitmap must leave the DC before DeleteObject below, which fails on a bitmap still
        // selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        const std::uint32_t first = result.pixels.empty() ? 0 : result.pixels[0];
        // Swaps red and blue: a COLORREF of 0x00302010 becomes 0x00102030, the order `pixels`
        // uses.
        const std::uint32_t topRgb = (top & 0xFFu) << 16 | (top & 0xFF00u) | (top >> 16 & 0xFFu);
        // GetPixel counts from the top as shown, `pixels` from the start of memory. A single row
        // has no order to tell, so it passes.
        result.topDown = result.height == 1 || topRgb == first;
    }
    DeleteObject(bitmap);
    return result;
}

std::uint32_t Rgb(const ColourEntry& entry) {
    return std::uint32_t{entry.red} << 16 | std::uint32_t{entry.green} << 8 | entry.blue;
}

std::wstring Wide(const std::string& text) {
    // The fixtures' folders come from std::filesystem in the ANSI code page.
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    // With -1 the length includes the terminator: "CAT" gives 4, and the resize below cuts it to
    // 3. On failure the one placeholder character is cut, leaving an empty path.
    std::wstring wide(length > 0 ? static_cast<std::size_t>(length) : 1u, L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], length);
    wide.resize(wide.size() - 1);
    return wide;
}

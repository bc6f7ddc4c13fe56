#include "registration.h"

#include <olectl.h>
#include <shlobj.h>

#include <cwchar>

#include "handler_ids.h"

namespace {

constexpr wchar_t kHandlerName[] = L"ECG picture thumbnail handler";
constexpr wchar_t kDecoderName[] = L"ECG picture decoder";
constexpr DWORD kLongestKey = 512;
// WIC's category of decoders, and the one pixel format the decoder gives
// (GUID_WICPixelFormat8bppIndexed).
constexpr wchar_t kDecoderCategory[] = L"{7ed96837-96f0-4812-b211-f13c24117ed3}";
constexpr wchar_t kIndexedFormatKey[] = L"Formats\\{6fddc324-4e03-4bfe-b185-3d77768dc904}";
// What WIC finds a picture by: "EEL .ECG" 16 bytes before the end, each
// letter in either ASCII case (its bit 0x20 masked off), as the probe reads it.
constexpr BYTE kTailPattern[] = {'E', 'E', 'L', ' ', '.', 'E', 'C', 'G'};
constexpr BYTE kTailMask[] = {0xDF, 0xDF, 0xDF, 0xFF, 0xFF, 0xDF, 0xDF, 0xDF};
constexpr DWORD kTailFromEnd = 16;
// Windows Photo Viewer opens the types listed under its capabilities, with
// its TIFF class's verbs (which read through WIC).
constexpr wchar_t kPhotoViewerTypes[] = L"Software\\Microsoft\\Windows Photo Viewer\\Capabilities\\FileAssociations";
constexpr wchar_t kPhotoViewerClass[] = L"PhotoViewer.FileAssoc.Tiff";

HKEY RootOf(RegistrationScope scope) {
    return scope == RegistrationScope::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// "Software\Classes\" + the parts, or false when it would not fit.
bool ClassesKey(wchar_t (&key)[kLongestKey], const wchar_t* first, const wchar_t* second = nullptr,
                const wchar_t* third = nullptr) {
    // A missing part drops its backslash too: ".ecg" alone gives Software\Classes\.ecg. %ls means
    // a wide string in every C runtime, which %s does not.
    const int written = std::swprintf(key, kLongestKey, L"Software\\Classes\\%ls%ls%ls%ls%ls", first,
                                      second ? L"\\" : L"", second ? second : L"", third ? L"\\" : L"",
                                      third ? third : L"");
    // swprintf returns a negative number when the text does not fit.
    return written > 0 && static_cast<DWORD>(written) < kLongestKey;
}

bool SetText(HKEY root, const wchar_t* key, const wchar_t* name, const wchar_t* value) {
    // REG_SZ data is counted in bytes with its NUL: "Apartment" is 9 characters, so (9 + 1) * 2 =
    // 20.
    const DWORD bytes = static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t));
    return RegSetKeyValueW(root, key, name, REG_SZ, value, bytes) == ERROR_SUCCESS;
}

bool SetNumber(HKEY root, const wchar_t* key, const wchar_t* name, DWORD value) {
    return RegSetKeyValueW(root, key, name, REG_DWORD, &value, sizeof value) == ERROR_SUCCESS;
}

template <std::size_t N>
bool SetBytes(HKEY root, const wchar_t* key, const wchar_t* name, const BYTE (&value)[N]) {
    return RegSetKeyValueW(root, key, name, REG_BINARY, value, N) == ERROR_SUCCESS;
}

bool MakeKey(HKEY root, const wchar_t* key) {
    HKEY made = nullptr;
    if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &made, nullptr) != ERROR_SUCCESS) return false;
    RegCloseKey(made);
    return true;
}

bool KeyExists(HKEY root, const wchar_t* key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// The text value NAME of KEY is `expected` (case ignored).
bool ValueIs(HKEY root, const wchar_t* key, const wchar_t* name, const wchar_t* expected) {
    wchar_t value[64] = {};
    DWORD bytes = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS) return false;
    return _wcsicmp(value, expected) == 0;
}

bool DeleteValue(HKEY root, const wchar_t* key, const wchar_t* name) {
    const LONG status = RegDeleteKeyValueW(root, key, name);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool DeleteTree(HKEY root, const wchar_t* key) {
    const LONG status = RegDeleteTreeW(root, key);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// The key exists and holds neither a value nor a subkey.
bool IsEmptyKey(HKEY root, const wchar_t* key) {
    HKEY opened = nullptr;
    // A key that is missing or cannot be opened counts as not empty, so DeleteKeys leaves it
    // alone.
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    DWORD subkeys = 0, values = 0;
    const LONG status =
        RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr);
    RegCloseKey(opened);
    return status == ERROR_SUCCESS && subkeys == 0 && values == 0;
}

// The thumbnail key of .ecg names this handler.
bool ShellExIsOurs(HKEY root, const wchar_t* key) { return ValueIs(root, key, nullptr, kHandlerClsidText); }

// The keys Microsoft documents for a WIC decoder: the class with what WIC
// clients are told of it, its pattern, and its entry in WIC's category.
bool WriteDecoderKeys(HKEY root, const wchar_t* path) {
    wchar_t decoder[kLongestKey], server[kLongestKey], format[kLongestKey], pattern[kLongestKey],
        instance[kLongestKey];
    wchar_t instanceFolder[kLongestKey];
    if (std::swprintf(instanceFolder, kLongestKey, L"%ls\\Instance", kDecoderCategory) <= 0) return false;
    return ClassesKey(decoder, L"CLSID", kDecoderClsidText) &&
           ClassesKey(server, L"CLSID", kDecoderClsidText, L"InprocServer32") &&
           ClassesKey(format, L"CLSID", kDecoderClsidText, kIndexedFormatKey) &&
           ClassesKey(pattern, L"CLSID", kDecoderClsidText, L"Patterns\\0") &&
           ClassesKey(instance, L"CLSID", instanceFolder, kDecoderClsidText) &&
           SetText(root, decoder, nullptr, kDecoderName) && SetText(root, decoder, L"FriendlyName", kDecoderName) &&
           SetText(root, decoder, L"Author", L"the ecgload authors") &&
           SetText(root, decoder, L"Vendor", kVendorText) &&
           SetText(root, decoder, L"ContainerFormat", kContainerFormatText) &&
           SetText(root, decoder, L"Version", L"1.0.0.0") && SetText(root, decoder, L"SpecVersion", L"1.0.0.0") &&
           SetText(root, decoder, L"FileExtensions", L".ecg") &&
           SetText(root, decoder, L"MimeTypes", L"image/x-ecg") &&
           SetNumber(root, decoder, L"SupportAnimation", 0) && SetNumber(root, decoder, L"SupportChromakey", 0) &&
           SetNumber(root, decoder, L"SupportLossless", 1) && SetNumber(root, decoder, L"SupportMultiframe", 0) &&
           // Both: WIC clients call decoders from any thread; the decoder
           // reads its stream under a lock.
           SetText(root, server, nullptr, path) && SetText(root, server, L"ThreadingModel", L"Both") &&
           MakeKey(root, format) &&
           SetNumber(root, pattern, L"Position", kTailFromEnd) &&
           SetNumber(root, pattern, L"Length", sizeof kTailPattern) && SetBytes(root, pattern, L"Pattern", kTailPattern) &&
           SetBytes(root, pattern, L"Mask", kTailMask) && SetNumber(root, pattern, L"EndOfStream", 1) &&
           SetText(root, instance, L"CLSID", kDecoderClsidText) && SetText(root, instance, L"FriendlyName", kDecoderName);
}

// Only where Windows Photo Viewer is, and only for every user: it keeps
// its list of types for the machine.
bool WritePhotoViewerKeys(HKEY root) {
    if (root != HKEY_LOCAL_MACHINE || !KeyExists(root, kPhotoViewerTypes)) return true;
    wchar_t progIds[kLongestKey];
    return ClassesKey(progIds, L".ecg\\OpenWithProgids") && SetText(root, kPhotoViewerTypes, L".ecg", kPhotoViewerClass) &&
           SetText(root, progIds, kPhotoViewerClass, L"");
}

bool DeletePhotoViewerKeys(HKEY root) {
    wchar_t progIds[kLongestKey];
    if (!ClassesKey(progIds, L".ecg\\OpenWithProgids")) return false;
    bool removed = true;
    if (ValueIs(root, kPhotoViewerTypes, L".ecg", kPhotoViewerClass)) removed = DeleteValue(root, kPhotoViewerTypes, L".ecg");
    removed = DeleteValue(root, progIds, kPhotoViewerClass) && removed;
    if (IsEmptyKey(root, progIds)) RegDeleteKeyW(root, progIds);
    return removed;
}

bool DeleteDecoderKeys(HKEY root) {
    wchar_t decoder[kLongestKey], instance[kLongestKey], instanceFolder[kLongestKey];
    if (std::swprintf(instanceFolder, kLongestKey, L"%ls\\Instance", kDecoderCategory) <= 0) return false;
    if (!ClassesKey(decoder, L"CLSID", kDecoderClsidText) || !ClassesKey(instance, L"CLSID", instanceFolder, kDecoderClsidText))
        return false;
    const bool instanceGone = DeleteTree(root, instance);
    return DeleteTree(root, decoder) && instanceGone;
}

bool WriteKeys(HMODULE module, HKEY root) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;  // a cut path would name another file
    if (!WriteDecoderKeys(root, path) || !WritePhotoViewerKeys(root)) return false;
    wchar_t handler[kLongestKey], server[kLongestKey], shellEx[kLongestKey];
    return ClassesKey(handler, L"CLSID", kHandlerClsidText) &&
           ClassesKey(server, L"CLSID", kHandlerClsidText, L"InprocServer32") &&
           ClassesKey(shellEx, L".ecg\\ShellEx", kThumbnailShellExKey) &&
           SetText(root, handler, nullptr, kHandlerName) &&
           // In Explorer's own process, where the shell hands over the
           // picture's path and so its palette is found (see docs/explorer.md).
           SetNumber(root, handler, L"DisableProcessIsolation", 1) &&
           SetText(root, server, nullptr, path) && SetText(root, server, L"ThreadingModel", L"Apartment") &&
           SetText(root, shellEx, nullptr, kHandlerClsidText);
}

bool DeleteKeys(HKEY root) {
    wchar_t handler[kLongestKey], shellEx[kLongestKey], shellExFolder[kLongestKey], extension[kLongestKey];
    if (!ClassesKey(handler, L"CLSID", kHandlerClsidText) || !ClassesKey(shellEx, L".ecg\\ShellEx", kThumbnailShellExKey) ||
        !ClassesKey(shellExFolder, L".ecg\\ShellEx") || !ClassesKey(extension, L".ecg"))
        return false;
    bool removed = DeleteDecoderKeys(root);
    removed = DeletePhotoViewerKeys(root) && removed;
    if (ShellExIsOurs(root, shellEx)) removed = RegDeleteKeyW(root, shellEx) == ERROR_SUCCESS && removed;
    if (IsEmptyKey(root, shellExFolder)) RegDeleteKeyW(root, shellExFolder);
    if (IsEmptyKey(root, extension)) RegDeleteKeyW(root, extension);
    return DeleteTree(root, handler) && removed;
}

}  // namespace

HRESULT RegisterHandler(HMODULE module, RegistrationScope scope) {
    const HKEY root = RootOf(scope);
    if (!WriteKeys(module, root)) {
        DeleteKeys(root);  // no half-registered handler left behind
        return SELFREG_E_CLASS;
    }
    // Explorer caches which handler an extension has.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return S_OK;
}

HRESULT UnregisterHandler(RegistrationScope scope) {
    if (!DeleteKeys(RootOf(scope))) return SELFREG_E_CLASS;
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return S_OK;
}

/*
 * Writes and removes the registry keys that tie the .ecg extension to this DLL, under the root the
 * scope picks. Both directions build their key names with ClassesKey before touching the registry.
 * Registering that fails part-way runs the same removal as unregistering, and a success either way
 * ends by telling the shell that associations changed.
 */
#include "registration.h"

#include <olectl.h>
#include <shlobj.h>

#include <cwchar>

#include "handler_ids.h"

namespace {

constexpr wchar_t kHandlerName[] = L"ECG picture thumbnail handler";
constexpr DWORD kLongestKey = 512;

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
bool ShellExIsOurs(HKEY root, const wchar_t* key) {
    wchar_t value[64] = {};
    // 126 of the 128 bytes are offered. The class id text needs 78 (38 characters and a NUL); a
    // value too long for the buffer makes the call fail and so counts as another handler's.
    DWORD bytes = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(root, key, nullptr, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS) return false;
    return _wcsicmp(value, kHandlerClsidText) == 0;
}

bool WriteKeys(HMODULE module, HKEY root) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    // A path that does not fit returns the buffer size, hence >= and not just 0.
    if (length == 0 || length >= MAX_PATH) return false;  // a cut path would name another file
    wchar_t handler[kLongestKey], server[kLongestKey], shellEx[kLongestKey];
    // The chain stops at the first failure. The key that points .ecg at the handler is written
    // last, when the class and its server path are already in place.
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
    bool removed = true;
    // Another handler's key is skipped and removed stays true, so that is no failure.
    if (ShellExIsOurs(root, shellEx)) removed = RegDeleteKeyW(root, shellEx) == ERROR_SUCCESS;
    // Inner key first: .ecg can only become empty once its ShellEx is gone.
    if (IsEmptyKey(root, shellExFolder)) RegDeleteKeyW(root, shellExFolder);
    if (IsEmptyKey(root, extension)) RegDeleteKeyW(root, extension);
    const LONG status = RegDeleteTreeW(root, handler);
    // A class key that is already gone counts as removed, so unregistering twice succeeds.
    return removed && (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND);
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

#include "plugin_library.h"

namespace {

// Through void(*)(): the one function pointer type that any other converts
// to without a warning about incompatible signatures.
template <typename Function>
Function Export(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

std::wstring LastErrorText() {
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    return message;
}

bool LoadPluginLibrary(const std::string& path, PluginLibrary& plugin, std::wstring& error) {
    // A full path, and the DLL's own folder searched for what it imports.
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        error = L"cannot load: the path is too long";
        return false;
    }
    plugin.module = LoadLibraryExA(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (plugin.module == nullptr) {
        error = L"cannot load: " + LastErrorText();
        return false;
    }
    plugin.getInfo = Export<GetInfoFunction>(plugin.module, "_DPGetInfo");
    plugin.decode = Export<DecodeFunction>(plugin.module, "_DPDecode");
    if (plugin.getInfo == nullptr || plugin.decode == nullptr) {
        error = plugin.getInfo == nullptr ? L"not a plug-in: no export _DPGetInfo"
                                          : L"not a plug-in: no export _DPDecode";
        UnloadPluginLibrary(plugin);
        return false;
    }
    return true;
}

void UnloadPluginLibrary(PluginLibrary& plugin) {
    if (plugin.module != nullptr) FreeLibrary(plugin.module);
    plugin = PluginLibrary{};
}

#include "plugin_library.h"

#include "console_wide.h"
#include "windows_error.h"

namespace {

// Through void(*)(): the one function pointer type that any other converts
// to without a warning about incompatible signatures.
template <typename Function>
Function Export(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

bool LoadPluginLibrary(const std::wstring& path, PluginLibrary& plugin, std::wstring& error) {
    // A full path, and the DLL's own folder searched for what it imports.
    wchar_t full[MAX_PATH];
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        error = L"cannot load: the path is too long";
        return false;
    }
    plugin.module = LoadLibraryExW(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (plugin.module == nullptr) {
        // The system's text may name the file (%1): the name as the user gave it.
        error = L"cannot load: " + LastErrorText(path);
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

// Loads a plug-in DLL by path as a host does: LoadLibrary (by its UTF-16
// name, which any name spells), then both exports by name. On failure `error` says what went wrong and nothing stays loaded.
#pragma once

#include <windows.h>

#include <string>

#include "plugin_records.h"

struct PluginLibrary {
    HMODULE module = nullptr;
    GetInfoFunction getInfo = nullptr;
    DecodeFunction decode = nullptr;
};

bool LoadPluginLibrary(const std::wstring& path, PluginLibrary& plugin, std::wstring& error);
void UnloadPluginLibrary(PluginLibrary& plugin);

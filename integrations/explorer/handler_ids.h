// The handler's class id, as registered and as its tests ask for it, and
// the interface id MinGW's libuuid lacks.
#pragma once

#include <windows.h>

// {17e96a44-f417-4da9-9cb7-512adfc45031}: the 32-bit and 64-bit builds
// share it, so either view of the registry names the same handler.
extern "C" const CLSID CLSID_EcgThumbnailHandler;
constexpr wchar_t kHandlerClsidText[] = L"{17e96a44-f417-4da9-9cb7-512adfc45031}";

// The shell's key for thumbnail handlers under an extension's ShellEx.
constexpr wchar_t kThumbnailShellExKey[] = L"{e357fccd-a995-4576-b01f-234630154e96}";

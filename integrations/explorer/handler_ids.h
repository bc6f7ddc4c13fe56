// The classes' ids, as registered and as their tests ask for them, and the
// interface id MinGW's libuuid lacks.
#pragma once

#include <windows.h>

// {17e96a44-f417-4da9-9cb7-512adfc45031}: the 32-bit and 64-bit builds
// share it, so either view of the registry names the same handler.
extern "C" const CLSID CLSID_EcgThumbnailHandler;
constexpr wchar_t kHandlerClsidText[] = L"{17e96a44-f417-4da9-9cb7-512adfc45031}";

// The shell's key for thumbnail handlers under an extension's ShellEx.
constexpr wchar_t kThumbnailShellExKey[] = L"{e357fccd-a995-4576-b01f-234630154e96}";

// The WIC decoder, shared by both builds like the handler; the container
// format WIC clients are told an ECG picture has, and the vendor named.
extern "C" const CLSID CLSID_EcgWicDecoder;
constexpr wchar_t kDecoderClsidText[] = L"{c378af48-ee99-4d4b-b077-526dcd9249bb}";
extern "C" const GUID GUID_ContainerFormatEcg;
constexpr wchar_t kContainerFormatText[] = L"{5613298d-dfa9-4a2f-b500-c36bdadcda9b}";
constexpr wchar_t kVendorText[] = L"{a8fb424e-8829-4ba4-ae10-8109c6074725}";

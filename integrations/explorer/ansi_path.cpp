#include "ansi_path.h"

#include <cwchar>

#include "platform/platform.h"

AnsiPath ToAnsiPath(const wchar_t* wide) {
    AnsiPath path;
    if (wide == nullptr || *wide == L'\0') return path;
    const int capacity = static_cast<int>(BuildNameRules().longestName);
    BOOL lossy = FALSE;
    // WC_NO_BEST_FIT_CHARS: no look-alike stands in for a missing character.
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, path.text, capacity, nullptr, &lossy);
    if (bytes <= 0 || lossy) return path;
    // Some code pages map several characters to one byte sequence without
    // calling it lossy; only a path that comes back unchanged is the same file.
    wchar_t back[kPathBufferSize];
    const int chars = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.text, -1, back, kPathBufferSize);
    path.usable = chars > 0 && std::wcscmp(back, wide) == 0;
    if (!path.usable) path.text[0] = '\0';
    return path;
}

bool IsFullPath(const wchar_t* path) {
    if (path == nullptr) return false;
    const bool drive = ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                       path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    const bool share = path[0] == L'\\' && path[1] == L'\\';
    return drive || share;
}

AnsiPath AnsiNameOfStream(IStream* stream) {
    STATSTG stat = {};
    AnsiPath name;
    if (FAILED(stream->Stat(&stat, STATFLAG_DEFAULT)) || stat.pwcsName == nullptr) return name;
    if (IsFullPath(stat.pwcsName)) name = ToAnsiPath(stat.pwcsName);
    CoTaskMemFree(stat.pwcsName);
    return name;
}

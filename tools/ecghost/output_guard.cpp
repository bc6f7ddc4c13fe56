#include "output_guard.h"

#include <windows.h>

bool OutputGuard::Identify(const std::string& path, Identity& identity) {
    // No access asked for: only the file's information is read, even of a
    // file someone holds open; BACKUP_SEMANTICS lets a folder open too.
    const HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    identity = Identity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
    return known;
}

void OutputGuard::Protect(const std::string& path, const std::wstring& who) {
    Identity identity{};
    if (Identify(path, identity)) known_.push_back(Known{identity, false, who});
}

Claim OutputGuard::Check(const std::string& target, std::wstring& who) const {
    Identity identity{};
    if (!Identify(target, identity)) {
        // Not there, or there but not to be opened (then the write decides).
        return GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES ? Claim::Free : Claim::Exists;
    }
    for (const Known& known : known_) {
        if (known.identity.volume != identity.volume || known.identity.indexHigh != identity.indexHigh ||
            known.identity.indexLow != identity.indexLow) {
            continue;
        }
        who = known.who;
        return known.written ? Claim::WrittenBefore : Claim::Protected;
    }
    return Claim::Exists;
}

void OutputGuard::Written(const std::string& target) {
    Identity identity{};
    if (Identify(target, identity)) known_.push_back(Known{identity, true, std::wstring()});
}

// Files for the Windows tests of the tools, through the A functions as the
// tools name them (code page 932 under the tests' Wine): a folder of each
// test's own under the temporary folder, and small files in it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace windows_files {

// A new empty folder, removed with all it holds at the end of the test.
class TempFolder {
public:
    // The process id keeps apart runs at the same time, and the counter the folders within one
    // run. GetTempPathA ends its path with a backslash, so none is added.
    TempFolder() {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        static unsigned count = 0;
        path_ = std::string(base) + "ecghost-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(count++);
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TempFolder() { Remove(path_); }
    // A copy's destructor would remove the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

    // The names in `folder` (relative to this one), sorted.
    std::vector<std::string> List(const std::string& folder = "") const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        const std::string pattern = (folder.empty() ? path_ : *this / folder) + "\\*";
        const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
        // A folder that cannot be searched gives the same empty list as one that holds nothing.
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::string name = found.cFileName;
            if (name != "." && name != "..") names.push_back(name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        // FindNextFileA promises no order; sorting by byte value lets a test compare the whole
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    // Works from the inside out, because RemoveDirectoryA takes only an empty folder.
    static void Remove(const std::string& path) {
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = found.cFileName;
                // Following these would recurse into the same folder without end or climb out of
                // it.
                if (name == "." || name == "..") continue;
                const std::string inside = path + "\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    Remove(inside);
                } else {
                    // DeleteFileA refuses a read-only file, so that attribute is cleared first.
                    SetFileAttributesA(inside.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileA(inside.c_str());
                }
            } while (FindNextFileA(search, &found));
            // An open search keeps the folder in use, so it is closed before the removal.
            FindClose(search);
        }
        RemoveDirectoryA(path.c_str());
    }

    std::string path_;
};

inline void PutFile(const std::string& path, const std::string& bytes) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Closed before the check, since a failed ASSERT returns at once and would leave the handle
    // open.
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size()) << path;
}

inline std::string ReadFileBytes(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A text of its own, so that a missing file is not taken for an empty one.
    if (file == INVALID_HANDLE_VALUE) return "(no file)";
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

inline bool IsFolder(const std::string& path) {
    // INVALID_FILE_ATTRIBUTES has every bit set, the folder bit included, so it must be ruled out
    // as well.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace windows_files

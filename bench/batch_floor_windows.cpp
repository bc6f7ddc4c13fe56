// The floor for ecgconv.exe's batch under Wine: a plain Windows program
// doing the least a converter must per picture. It lists the folder once,
// reads each picture and its palette (NAME.EPL) whole with fopen/fread, and
// writes the picture's bytes to OUT\NAME.png through a temporary created
// with CREATE_NEW beside it and moved into place with MoveFileExA (never
// replacing), as ecgconv writes its outputs. Nothing is decoded or encoded.
//   ecg_batch_floor.exe IN OUT      (Windows paths; OUT is made)
// Prints the number of pictures written; exits 0, 1 on a usage error, 2 when
// a file cannot be read or written.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool ReadWhole(const std::string& name, std::vector<char>& bytes) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) return false;
    bytes.resize(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return true;
}

bool WriteThroughTemporary(const std::string& folder, const std::string& target, const std::vector<char>& bytes) {
    const std::string temporary = folder + "\\.floor.part";
    const HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool complete = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                          written == bytes.size();
    CloseHandle(file);
    if (complete && MoveFileExA(temporary.c_str(), target.c_str(), 0)) return true;
    DeleteFileA(temporary.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ecg_batch_floor IN OUT\n");
        return 1;
    }
    const std::string in = argv[1];
    const std::string out = argv[2];
    CreateDirectoryA(out.c_str(), nullptr);
    WIN32_FIND_DATAA entry{};
    const HANDLE search = FindFirstFileA((in + "\\*.ECG").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "ecg_batch_floor: %s: no pictures\n", in.c_str());
        return 2;
    }
    std::vector<char> picture;
    std::vector<char> palette;
    int count = 0;
    do {
        const std::string name = entry.cFileName;
        const std::string stem = name.substr(0, name.size() - 4);
        if (!ReadWhole(in + "\\" + name, picture) || !ReadWhole(in + "\\" + stem + ".EPL", palette) ||
            !WriteThroughTemporary(out, out + "\\" + stem + ".png", picture)) {
            std::fprintf(stderr, "ecg_batch_floor: %s: cannot read or write it\n", name.c_str());
            FindClose(search);
            return 2;
        }
        ++count;
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    std::printf("%d\n", count);
    return 0;
}

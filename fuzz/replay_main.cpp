// Replays files through a fuzz target without libFuzzer, so the seed corpus
// and every crasher kept run as ordinary tests under any compiler:
//   <target>_replay FILE|FOLDER...
// Folders are walked recursively, in name order; notes (*.md) beside the
// inputs are skipped. Exits 0 when every input passed, 1 on a usage error
// or when a file or folder named holds no input; a failed check aborts
// with the input's name.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool ReadAll(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    const bool complete = std::ferror(file) == 0;
    std::fclose(file);
    return complete;
}

// The files named, with folders replaced by the files under them.
bool Collect(const std::string& argument, std::vector<std::string>& files) {
    std::error_code error;
    if (fs::is_regular_file(argument, error)) {
        files.push_back(argument);
        return true;
    }
    if (!fs::is_directory(argument, error)) return false;
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(argument, error))
        if (entry.is_regular_file() && entry.path().extension() != ".md") found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: %s FILE|FOLDER...\nRuns every file through the fuzz target; exits 0 when all pass.\n",
                    argv[0]);
        return argc < 2 ? 1 : 0;
    }
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::size_t before = files.size();
        if (!Collect(argv[i], files)) {
            std::fprintf(stderr, "%s: %s: no such file or folder\n", argv[0], argv[i]);
            return 1;
        }
        // A folder of kept inputs that lost them would otherwise pass unseen.
        if (files.size() == before) {
            std::fprintf(stderr, "%s: %s: no input found to replay\n", argv[0], argv[i]);
            return 1;
        }
    }
    for (const std::string& file : files) {
        std::vector<std::uint8_t> bytes;
        if (!ReadAll(file, bytes)) {
            std::fprintf(stderr, "%s: %s: cannot read\n", argv[0], file.c_str());
            return 1;
        }
        fuzzcheck::CurrentInput() = file.c_str();
        static const std::uint8_t kNothing = 0;  // libFuzzer never passes a null pointer
        LLVMFuzzerTestOneInput(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed, all passed\n", files.size());
    return 0;
}

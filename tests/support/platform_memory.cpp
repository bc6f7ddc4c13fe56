// The build seam over files in memory: fmemopen streams over the bytes put
// with memoryfiles::Put. Linked instead of a real platform's rules.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "eel/platform.h"
#include "memory_files.h"

namespace {

bool NoLeadBytes(unsigned char) { return false; }

const NameRules kMemoryRules = {NoLeadBytes, false, '/', 4096};

std::map<std::string, std::vector<std::uint8_t>>& Files() {
    static std::map<std::string, std::vector<std::uint8_t>> files;
    return files;
}

int g_openStreams = 0;
std::vector<std::string> g_openedNames;

// An empty vector may hold no buffer at all; glibc serves a zero-length
// one as an empty file.
std::FILE* OpenBytes(std::vector<std::uint8_t>& bytes) {
    static unsigned char nothing[1];
    return fmemopen(bytes.empty() ? nothing : bytes.data(), bytes.size(), "rb");
}

}  // namespace

namespace memoryfiles {

void Put(const std::string& name, std::vector<std::uint8_t> bytes) { Files()[name] = std::move(bytes); }

void Put(const std::string& name, const std::uint8_t* data, std::size_t size) {
    Files()[name].assign(data, data + size);
}

void Remove(const std::string& name) { Files().erase(name); }

int OpenStreams() { return g_openStreams; }

const std::vector<std::string>& OpenedNames() { return g_openedNames; }

void ForgetOpenedNames() { g_openedNames.clear(); }

}  // namespace memoryfiles

const NameRules& BuildNameRules() { return kMemoryRules; }

OpenedFile OpenNamedFile(const char* name) {
    g_openedNames.emplace_back(name);
    auto found = Files().find(name);
    if (found == Files().end()) return {nullptr, ENOENT};
    std::FILE* stream = OpenBytes(found->second);
    if (stream == nullptr) return {nullptr, errno};
    ++g_openStreams;
    return {stream, 0};
}

void CloseNamedFile(std::FILE* stream) {
    --g_openStreams;
    std::fclose(stream);
}

void UseNameOfFileOpened(char*) {}

bool FollowLink(const char*, char*, std::size_t) { return false; }

bool SameIgnoringAsciiCase(const char* a, const char* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
        if (a[i] == '\0') return true;
    }
    return true;
}

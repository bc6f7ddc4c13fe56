// The build seam over files in memory: fmemopen streams over the bytes put
// with memoryfiles::Put. Linked instead of a real platform's rules.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdio_ext.h>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "memory_files.h"

namespace {

bool NoLeadBytes(unsigned char) { return false; }

const NameRules kMemoryRules = {NoLeadBytes, false, '/', 4096};

// A handful of files at a time: a plain list, looked through in order, is
// quicker than a tree and leaves the fuzzers less library code to steer by.
struct File {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::vector<File>& Files() {
    static std::vector<File> files;
    return files;
}

File* Find(const char* name) {
    for (File& file : Files())
        if (std::strcmp(file.name.c_str(), name) == 0) return &file;
    return nullptr;
}

// The file named, made empty when there was none.
std::vector<std::uint8_t>& BytesOf(const std::string& name) {
    if (File* file = Find(name.c_str())) return file->bytes;
    Files().push_back({name, {}});
    return Files().back().bytes;
}

int g_openStreams = 0;
std::vector<std::string> g_openedNames;

// Stdio buffers of our own for the streams: glibc would allocate one per
// stream, and an unbuffered stream reads byte by byte. A decode has one
// or two streams open at a time; past the pool, glibc's own are used.
struct StreamBuffer {
    std::FILE* user = nullptr;
    char bytes[16384];
};
StreamBuffer g_buffers[8];

void GiveBuffer(std::FILE* stream) {
    // One thread reads each stream: the lock per read would only cost time.
    __fsetlocking(stream, FSETLOCKING_BYCALLER);
    for (StreamBuffer& buffer : g_buffers) {
        if (buffer.user != nullptr) continue;
        buffer.user = stream;
        std::setvbuf(stream, buffer.bytes, _IOFBF, sizeof buffer.bytes);
        return;
    }
}

void TakeBufferBack(std::FILE* stream) {
    for (StreamBuffer& buffer : g_buffers)
        if (buffer.user == stream) buffer.user = nullptr;
}

// An empty vector may hold no buffer at all; glibc serves a zero-length
// one as an empty file.
std::FILE* OpenBytes(std::vector<std::uint8_t>& bytes) {
    static unsigned char nothing[1];
    return fmemopen(bytes.empty() ? nothing : bytes.data(), bytes.size(), "rb");
}

}  // namespace

namespace memoryfiles {

void Put(const std::string& name, std::vector<std::uint8_t> bytes) { BytesOf(name) = std::move(bytes); }

void Put(const std::string& name, const std::uint8_t* data, std::size_t size) { BytesOf(name).assign(data, data + size); }

void Remove(const std::string& name) {
    std::vector<File>& files = Files();
    if (File* file = Find(name.c_str())) {
        std::swap(*file, files.back());
        files.pop_back();
    }
}

int OpenStreams() { return g_openStreams; }

const std::vector<std::string>& OpenedNames() { return g_openedNames; }

void ForgetOpenedNames() { g_openedNames.clear(); }

}  // namespace memoryfiles

const NameRules& BuildNameRules() { return kMemoryRules; }

OpenedFile OpenNamedFile(const char* name) {
    g_openedNames.emplace_back(name);
    File* found = Find(name);
    if (found == nullptr) return {nullptr, ENOENT};
    std::FILE* stream = OpenBytes(found->bytes);
    if (stream == nullptr) return {nullptr, errno};
    GiveBuffer(stream);
    ++g_openStreams;
    return {stream, 0};
}

void CloseNamedFile(std::FILE* stream) {
    --g_openStreams;
    TakeBufferBack(stream);  // free again once fclose returns
    std::fclose(stream);
}

void UseNameOfFileOpened(char*) {}

bool FollowLink(const char*, char*, std::size_t) { return false; }

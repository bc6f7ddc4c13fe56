// A file written under a temporary name beside its target and renamed over
// the target only once complete, so a failed conversion never leaves a
// partial picture behind. The temporary is removed unless committed.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

class OutputFile {
public:
    explicit OutputFile(std::string target) : target_(std::move(target)) {}
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The stream to write to, or nullptr with errno set.
    std::FILE* Open();
    // Closes and renames; false with errno set when either fails.
    bool Commit();

private:
    std::string target_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

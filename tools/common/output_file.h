// A file written under a temporary name in its target's folder and moved
// onto the target only once complete, so that a failed or interrupted
// conversion never leaves a partial picture behind: the temporary is
// removed unless committed, and an interrupt removes it too (interrupt.h).
// Commit is the same everywhere (output_file.cpp); opening the temporary
// and moving it into place have one definition per build.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "file_system.h"

enum class CommitResult {
    Done,          // the target now holds the complete file
    TargetExists,  // not replaced (replace was false); the temporary is gone
    Failed,        // errno says why; the temporary is gone
};

class OutputFile {
public:
    explicit OutputFile(std::string target) : target_(std::move(target)) {}
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The stream to write to, or nullptr with errno set.
    std::FILE* Open();
    // Flushes and closes the stream and moves the temporary onto the
    // target, replacing a file already there only when `replace`: a target
    // that appeared since the caller looked is never replaced silently.
    CommitResult Commit(bool replace);
    // After Commit returned Done: which file the target now is, or false
    // when the system could not say.
    bool Written(FileIdentity& identity) const {
        identity = written_;
        return known_;
    }

private:
    std::string target_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
    FileIdentity written_;
    bool known_ = false;
};

// Moves the complete temporary onto `target`, replacing a file there only
// when `replace` (atomically, where the system can). One definition per
// build.
CommitResult MoveIntoPlace(const std::string& temporary, const std::string& target, bool replace);

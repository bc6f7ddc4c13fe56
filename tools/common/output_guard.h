// What one call of a tool must not write over, and what it may: never an
// input of the call, never an output the call already wrote, never a
// folder or something that is not a regular file; an existing file only
// when the call may replace outputs (--force), else it is left alone.
// Files are told apart by their identity (file_system.h), so any other
// spelling of a name (case, '/' for '\', "..", a short 8.3 name, a second
// hard link, a symbolic link) is the same file.
#pragma once

#include <map>
#include <string>

#include "file_system.h"

enum class Claim {
    Free,     // nothing there: write it
    Replace,  // a file there, and the call may replace it
    Skip,     // a file there, left as it is: the caller says so
    Refused,  // must not be written; the reason is given
};

class OutputGuard {
public:
    explicit OutputGuard(bool replaceExisting) : replaceExisting_(replaceExisting) {}

    // `who` completes "is ... ; not overwritten": "an input of this call",
    // "the input X.ECG", "the plug-in P.DLL". A name that leads to no file
    // protects nothing.
    void ProtectInput(const std::string& path, const std::string& who);
    void ProtectInput(const FileIdentity& identity, const std::string& who);
    // After `target` was written (from the input `from`, when given): from
    // now on it is refused, naming `from`.
    void RecordWritten(const std::string& target, const std::string& from = std::string());
    void RecordWritten(const FileIdentity& identity, const std::string& from = std::string()) {
        written_.emplace(identity, from);
    }

    // Whether `target` may be written; for Refused, `problem` says why
    // ("is an input of this call; not overwritten", "already written from
    // A.ECG in this call; not overwritten").
    Claim ClaimOutput(const std::string& target, std::string& problem) const;

private:
    bool replaceExisting_;
    std::map<FileIdentity, std::string> inputs_;  // and who each is
    std::map<FileIdentity, std::string> written_;  // and from which input
};

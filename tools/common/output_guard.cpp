/*
 * Decides whether an output name may be written by looking up the file now behind it in two maps
 * keyed by identity: inputs to protect and outputs already written. Entries must be made before
 * the claim they should affect, and a claim itself records nothing.
 */
#include "output_guard.h"

#include <cerrno>

#include "system_text.h"

void OutputGuard::ProtectInput(const std::string& path, const std::string& who) {
    const FileFacts facts = ExamineFile(path);
    if (facts.kind != FileKind::Missing) ProtectInput(facts.identity, who);
}

void OutputGuard::ProtectInput(const FileIdentity& identity, const std::string& who) {
    inputs_.emplace(identity, who);  // the first name given says who it is
}

// The target must exist by now, because its identity is what gets stored; a missing one is passed
// over silently.
void OutputGuard::RecordWritten(const std::string& target, const std::string& from) {
    const FileFacts facts = ExamineFile(target);
    if (facts.kind != FileKind::Missing) written_.emplace(facts.identity, from);
}

Claim OutputGuard::ClaimOutput(const std::string& target, std::string& problem) const {
    const FileFacts facts = ExamineFile(target);
    if (facts.kind == FileKind::Missing) return Claim::Free;
    // Both maps come before the question of replacing, so a protected file is refused even when
    // existing files may be replaced.
    const auto input = inputs_.find(facts.identity);
    if (input != inputs_.end()) {
        problem = "is " + input->second + "; not overwritten";
        return Claim::Refused;
    }
    const auto written = written_.find(facts.identity);
    if (written != written_.end()) {
        const std::string from = written->second.empty() ? "another input" : written->second;
        problem = "already written from " + from + " in this call; not overwritten";
        return Claim::Refused;
    }
    if (facts.kind == FileKind::Folder) {
        problem = "cannot write: " + SystemReason(EISDIR);
        return Claim::Refused;
    }
    if (facts.kind == FileKind::Other) {
        problem = std::string("exists and is ") + facts.otherKind + "; not replaced";
        return Claim::Refused;
    }
    return replaceExisting_ ? Claim::Replace : Claim::Skip;
}

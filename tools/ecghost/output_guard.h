// What a call of the host program must not write over: its inputs (the
// plug-in and every file named, whichever comes first in the call) and the
// outputs it has already written. Files are told apart by what the file
// system says they are (volume serial number and file index), so other
// spellings of a name (case, '/' for '\', "..", a short 8.3 name, a second
// hard link) are the same file. A file that does not exist is nobody's.
#pragma once

#include <string>
#include <vector>

enum class Claim {
    Free,           // nothing there
    Exists,         // some other file is there
    Protected,      // an input of this call
    WrittenBefore,  // an output this call wrote
};

class OutputGuard {
public:
    // `who` describes the file for messages: "the input X.ECG", "the plug-in".
    void Protect(const std::string& path, const std::wstring& who);
    // What is at `target` now; for Protected, `who` says which input.
    Claim Check(const std::string& target, std::wstring& who) const;
    void Written(const std::string& target);

private:
    struct Identity {
        unsigned long volume;
        unsigned long indexHigh;
        unsigned long indexLow;
    };
    struct Known {
        Identity identity;
        bool written;      // an output of this call, else an input
        std::wstring who;
    };
    static bool Identify(const std::string& path, Identity& identity);
    std::vector<Known> known_;
};

// The one command-line parser of the tools. Each program declares its
// options in a table; the parser reads the usual forms: "-o DIR", "-oDIR",
// bundled short options ("-qr"), "--output-dir DIR", "--output-dir=DIR",
// unique prefixes of long names where the table allows them, options
// anywhere among the other arguments, "--" ending the options and "-"
// being an argument. What the values mean is the program's business; the
// parser only says which option was given how, in the order given.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct OptionRow {
    int id;                  // the program's own name for it
    char shortName;          // '\0': long only
    const char* longName;    // nullptr: short only
    bool takesValue;
    // The whole message for a missing value; nullptr: "missing value for -o".
    const char* missingValue = nullptr;
};

// Every program's --help and --version carry these ids, so that the
// caller can ask HelpOrVersion before it checks what else is missing.
constexpr int kHelpOption = -1;
constexpr int kVersionOption = -2;

struct OptionTable {
    const OptionRow* rows;
    std::size_t count;
    bool longPrefixes;  // "--out" stands for the one long name it begins
};

struct GivenOption {
    int id;
    std::string written;  // "-o", or "--" and the whole long name
    std::string value;    // "" for an option that takes none
};

struct CommandLine {
    std::vector<GivenOption> options;   // in the order given
    std::vector<std::string> operands;  // every other argument, in order
    std::string error;                  // "", or the first problem in one line
};

// Reads argv[1] to argv[argc - 1]; the caller's array is left as it is.
// The problems said: "unknown option '-x'" (for the whole argument when
// its first letter is unknown: "-x.ECG" reads as a mistyped name), "unknown
// option '--name'", "ambiguous option '--out' (--output-dir or --output)",
// "option '--info' takes no value", "missing value for -o".
CommandLine ReadCommandLine(int argc, const char* const* argv, const OptionTable& table);

// Whether an option with `id` was given.
bool Given(const CommandLine& line, int id);

// Whether --help or --version was asked for: then nothing else is needed.
inline bool HelpOrVersion(const CommandLine& line) { return Given(line, kHelpOption) || Given(line, kVersionOption); }

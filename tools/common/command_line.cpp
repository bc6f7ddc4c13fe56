/*
 * Walks the arguments once, from argv[1] on, and sorts them into options and operands by a table
 * of rows. Long and short forms are split up separately, and both turn to one shared step when a
 * value may have to come from the next argument. That step moves the same index as the main loop,
 * so a value is never read again as an option. The first problem ends the walk; what was gathered
 * before it stays in the result.
 */
#include "command_line.h"

#include <cstring>

namespace {

class Reader {
public:
    Reader(int argc, const char* const* argv, const OptionTable& table) : argc_(argc), argv_(argv), table_(table) {}

    CommandLine Read() {
        bool optionsEnded = false;
        for (next_ = 1; next_ < argc_ && line_.error.empty();) {
            const std::string argument = argv_[next_++];
            // An empty argument and a lone "-" are too short to be options. After "--" everything
            // is an operand, even a second "--".
            if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
                line_.operands.push_back(argument);
            } else if (argument == "--") {
                optionsEnded = true;
            } else if (argument[1] == '-') {
                Long(argument.substr(2));
            } else {
                Shorts(argument);
            }
        }
        return std::move(line_);
    }

private:
    // "name" or "name=value", after the "--".
    void Long(const std::string& text) {
        // Only the first '=' splits, so "--output-dir=a=b" has the value "a=b".
        const std::size_t equals = text.find('=');
        const std::string name = text.substr(0, equals);
        const OptionRow* row = FindLong(name);
        if (row == nullptr) return;
        const std::string written = std::string("--") + row->longName;
        if (equals != std::string::npos) {
            if (!row->takesValue) Fail("option '" + written + "' takes no value");
            else line_.options.push_back({row->id, written, text.substr(equals + 1)});
            return;
        }
        Take(*row, written);
    }

    // The exact long name, else the one it begins where the table allows.
    const OptionRow* FindLong(const std::string& name) {
        // Exact names go first, so that "--output" is not ambiguous beside "--output-dir".
        for (std::size_t i = 0; i < table_.count; ++i) {
            const OptionRow& row = table_.rows[i];
            if (row.longName != nullptr && name == row.longName) return &row;
        }
        const OptionRow* found = nullptr;
        std::string matches;
        int count = 0;
        // An empty name, as in "--=x", would be a prefix of every row, so it is kept out and
        // reported as unknown.
        for (std::size_t i = 0; i < table_.count && table_.longPrefixes && !name.empty(); ++i) {
            const OptionRow& row = table_.rows[i];
            if (row.longName == nullptr || std::strncmp(row.longName, name.c_str(), name.size()) != 0) continue;
            found = &row;
            matches += std::string(count++ == 0 ? "--" : " or --") + row.longName;
        }
        if (count == 1) return found;
        Fail(count > 1 ? "ambiguous option '--" + name + "' (" + matches + ")" : "unknown option '--" + name + "'");
        return nullptr;
    }

    // "-abc": flags, the last of which may take the rest or the next argument.
    void Shorts(const std::string& argument) {
        for (std::size_t at = 1; at < argument.size(); ++at) {
            const OptionRow* row = FindShort(argument[at]);
            if (row == nullptr) {
                Fail("unknown option '" + (at == 1 ? argument : std::string("-") + argument[at]) + "'");
                return;
            }
            const std::string written = std::string("-") + argument[at];
            if (!row->takesValue) {
                line_.options.push_back({row->id, written, std::string()});
            } else if (at + 1 < argument.size()) {
                // The rest is taken as it stands: "-o=DIR" gives "=DIR".
                line_.options.push_back({row->id, written, argument.substr(at + 1)});
                return;
            } else {
                Take(*row, written);
                return;
            }
        }
    }

    const OptionRow* FindShort(char name) const {
        for (std::size_t i = 0; i < table_.count; ++i) {
            if (table_.rows[i].shortName != '\0' && table_.rows[i].shortName == name) return &table_.rows[i];
        }
        return nullptr;
    }

    // An option written alone: its value, if it takes one, is the next
    // argument whatever it looks like.
    void Take(const OptionRow& row, const std::string& written) {
        if (!row.takesValue) {
            line_.options.push_back({row.id, written, std::string()});
        } else if (next_ < argc_) {
            // Even "--" is taken as a value here, and then does not end the options.
            line_.options.push_back({row.id, written, argv_[next_++]});
        } else {
            Fail(row.missingValue != nullptr ? row.missingValue : "missing value for " + written);
        }
    }

    void Fail(const std::string& problem) {
        if (line_.error.empty()) line_.error = problem;
    }

    int argc_;
    const char* const* argv_;
    // Held by reference, so the table must outlive the reader.
    const OptionTable& table_;
    int next_ = 1;
    CommandLine line_;
};

}  // namespace

// The result holds its own copies of the texts, not pointers into argv.
CommandLine ReadCommandLine(int argc, const char* const* argv, const OptionTable& table) {
    return Reader(argc, argv, table).Read();
}

// Also works on a line with an error: in "--help --bad" the help option was stored before the walk
// stopped.
bool Given(const CommandLine& line, int id) {
    for (const GivenOption& option : line.options) {
        if (option.id == id) return true;
    }
    return false;
}

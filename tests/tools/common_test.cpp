// The tools' shared pieces the same on every build: the one command-line
// parser, and files written under a temporary name then moved into place.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "command_line.h"
#include "eel_fixture.h"
#include "output_file.h"
#include "shown_text.h"

namespace {

using fixture::Bytes;

// Ids the rows below hand to the parser and Given() looks up. They share one table with
// kHelpOption and kVersionOption, so none of them may equal either of those two.
enum { kFlag, kOther, kValue, kLongValue };

// The names are picked for their overlaps: "flag" is whole in itself and also the start of
// "flagrant", while "val" starts only "value". A '\0' marks a row with no short letter, the bool
// says whether the option takes a value, and the optional last text replaces the usual "missing
// value for ..." message.
const OptionRow kSpecs[] = {
    {kFlag, 'f', "flag", false},
    {kOther, 'g', "flagrant", false},
    {kValue, 'v', "value", true},
    {kLongValue, '\0', "long-value", true, "--long-value needs a word"},
    {kHelpOption, 'h', "help", false},
    {kVersionOption, '\0', "version", false},
};

// "id=value" for each option, then "| operands".
std::string Read(std::vector<const char*> args, bool prefixes) {
    // The parser expects the argv layout, program name first. The vector is taken by value, so the
    // caller's row stays unchanged.
    args.insert(args.begin(), "tool");
    const OptionTable table{kSpecs, sizeof kSpecs / sizeof kSpecs[0], prefixes};
    const CommandLine line = ReadCommandLine(static_cast<int>(args.size()), args.data(), table);
    // An error hides whatever was read before it, so a failing row compares the message alone.
    if (!line.error.empty()) return "error: " + line.error;
    std::string text;
    // `written` holds the full name even when a prefix was typed: with prefixes on, "--val=3"
    // gives "--value=3 ".
    for (const GivenOption& option : line.options) text += option.written + "=" + option.value + " ";
    text += "|";
    for (const std::string& operand : line.operands) text += " " + operand;
    return text;
}

// Each row is checked through Read() as one string, which fixes the order of options and operands
// as well as their values. In "-fv" "Y" the v ends its cluster, so its value comes from the next
// argument; in "-vX" the rest of the cluster is the value.
TEST(CommandLine, ReadsEveryFormTheToolsTake) {
    const struct {
        std::vector<const char*> args;
        bool prefixes;
        const char* expected;
    } cases[] = {
        {{"a", "-f", "b"}, false, "-f= | a b"},
        {{"-fg", "-vX", "-fv", "Y"}, false, "-f= -g= -v=X -f= -v=Y |"},
        {{"-v", "-f"}, false, "-v=-f |"},                  // a value is the next argument, whatever it is
        {{"--value=", "--value", "--flag"}, false, "--value= --value=--flag |"},
        {{"--", "-f", "--"}, false, "| -f --"},
        {{"-", ""}, false, "| - "},                        // "-" and "" are arguments
        {{"--val=3"}, true, "--value=3 |"},                // a unique prefix, written in full
        {{"--h"}, true, "--help= |"},
        {{"--ver"}, true, "--version= |"},
        {{"--val=3"}, false, "error: unknown option '--val'"},
        {{"--flag"}, true, "--flag= |"},                   // a whole name is no prefix of another
        {{"--fla"}, true, "error: ambiguous option '--fla' (--flag or --flagrant)"},
        {{"--flag=1"}, true, "error: option '--flag' takes no value"},
        {{"-x"}, false, "error: unknown option '-x'"},
        {{"-x.ECG"}, false, "error: unknown option '-x.ECG'"},  // a mistyped name, said whole
        {{"-fx"}, false, "error: unknown option '-x'"},
        {{"a", "-v"}, false, "error: missing value for -v"},
        {{"--value"}, false, "error: missing value for --value"},
        {{"--long-value"}, false, "error: --long-value needs a word"},
        {{"-x", "--bad"}, false, "error: unknown option '-x'"},  // the first problem
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.args, c.prefixes), c.expected) << (c.args.empty() ? "(none)" : c.args[0]);
    }
}

// The counts passed to ReadCommandLine are the array lengths, program name included, and must
// change with the arrays.
TEST(CommandLine, TellsHelpAndVersionApart) {
    const char* help[] = {"tool", "a", "--help"};
    const char* version[] = {"tool", "--version"};
    const char* neither[] = {"tool", "-f"};
    const OptionTable table{kSpecs, sizeof kSpecs / sizeof kSpecs[0], false};
    const CommandLine withHelp = ReadCommandLine(3, help, table);
    EXPECT_TRUE(Given(withHelp, kHelpOption) && HelpOrVersion(withHelp) && !Given(withHelp, kVersionOption));
    const CommandLine withVersion = ReadCommandLine(2, version, table);
    EXPECT_TRUE(Given(withVersion, kVersionOption) && HelpOrVersion(withVersion));
    EXPECT_FALSE(HelpOrVersion(ReadCommandLine(2, neither, table)));
}

// A set gives a sorted listing, since directory_iterator promises no order.
std::set<std::string> EntriesOf(const fixture::TempFolder& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string Contents(const std::string& path) {
    const Bytes bytes = fixture::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Writes `text` through a fresh OutputFile and commits it.
CommitResult WriteThrough(const std::string& target, const char* text, bool replace) {
    // The object lives until the return, so its destructor runs after Commit() on success and on
    // refusal alike.
    OutputFile file(target);
    std::FILE* stream = file.Open();
    if (stream == nullptr) return CommitResult::Failed;
    std::fputs(text, stream);
    return file.Commit(replace);
}

// Every control byte escaped as ls -b writes it, the ends of the range
// among them; a line without one is left byte for byte, backslashes and
// Shift-JIS trail bytes (0x5C) included.
TEST(ShownText, EscapesControlBytesAsLsDoes) {
    const struct {
        std::string line, shown;
    } cases[] = {
        {"a/b.ECG -> out/b.png", "a/b.ECG -> out/b.png"},
        {"\x95\x5C.ECG and a\\b", "\x95\x5C.ECG and a\\b"},
        {"a\nb", "a\\nb"},
        {"\t\r\a\b\f\v", "\\t\\r\\a\\b\\f\\v"},
        {std::string("\0", 1) + "x", "\\000x"},
        {"\x1b[31m", "\\033[31m"},
        {"\x1f\x7f", "\\037\\177"},
        {" ~\x80\xff", " ~\x80\xff"},
        {"back\\slash\n", "back\\\\slash\\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownText(c.line), c.shown) << c.shown;
}

TEST(OutputFile, CompleteOrNothingAndNoTargetReplacedUnasked) {
    fixture::TempFolder folder;
    const std::string target = folder / "OUT.png";
    {
        // The inner block ends without a Commit(), so leaving it makes the destructor discard the
        // temporary.
        OutputFile file(target);
        std::FILE* stream = file.Open();
        ASSERT_NE(stream, nullptr);
        std::fputs("partial", stream);
        EXPECT_EQ(EntriesOf(folder).size(), 1u);  // the temporary, beside the target
        EXPECT_EQ(EntriesOf(folder).count("OUT.png"), 0u);
    }
    EXPECT_TRUE(EntriesOf(folder).empty()) << "an uncommitted file stays";

    EXPECT_EQ(WriteThrough(target, "first", false), CommitResult::Done);
    EXPECT_EQ(Contents(target), "first");
    // A target that appeared since the caller looked is left as it is.
    EXPECT_EQ(WriteThrough(target, "second", false), CommitResult::TargetExists);
    EXPECT_EQ(Contents(target), "first");
    EXPECT_EQ(WriteThrough(target, "third", true), CommitResult::Done);
    EXPECT_EQ(Contents(target), "third");
    // Three commits, one of them refused, leave just the target: the refused one has removed its
    // temporary too.
    EXPECT_EQ(EntriesOf(folder), (std::set<std::string>{"OUT.png"}));

    // Open() reports a missing parent folder instead of making it. errno is cleared first so that
    // ENOENT cannot be left over from an earlier call.
    OutputFile nowhere(folder / "missing/OUT.png");
    errno = 0;
    EXPECT_EQ(nowhere.Open(), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace

#include "host_options.h"

#include <windows.h>

#include "command_line.h"
#include "console_wide.h"

const wchar_t kUsage[] =
    L"usage: ecghost [OPTIONS] [--] PLUGIN.DLL [FILE...]\n"
    L"Loads the plug-in, prints its information, and decodes each FILE through it,\n"
    L"writing each picture as NAME.bmp beside the file (or into DIR). A FILE with\n"
    L"* or ? stands for every name it matches.\n"
    L"  -o DIR     write the pictures into DIR (created with its parents if missing)\n"
    L"  --block    also write NAME.block: the plug-in's block byte for byte, from its\n"
    L"             start to the end of the last row\n"
    L"  --force    replace outputs that already exist (never an input of the call,\n"
    L"             nor an output this call wrote); without it they are left alone\n"
    L"  --         end of the options: what follows are names, even if they start with '-'\n"
    L"  --help     show this help\n"
    L"  --version  show the version\n"
    L"Exit status, as ecgconv's: 0 every file decoded and written; 1 some file not\n"
    L"(the others are still decoded); 2 bad command line, the plug-in cannot be\n"
    L"loaded or DIR cannot be made; 3 nothing failed but some outputs already\n"
    L"existed and were left as they were; 4 a message could not be written (stdout\n"
    L"or stderr failed). Interrupted (Ctrl-C), it removes the output being written.";

namespace {

// These ids share one switch with kHelpOption and kVersionOption, so their values must differ from
// those two.
enum OptionId { kFolder, kBlock, kForce };

const OptionRow kOptions[] = {
    {kFolder, 'o', nullptr, true, "-o needs a folder"},
    {kBlock, '\0', "block", false},
    {kForce, '\0', "force", false},
    {kHelpOption, 'h', "help", false},
    {kVersionOption, '\0', "version", false},
};

// Long names in full only: "--forc" is more likely a slip than a wish.
const OptionTable kTable{kOptions, sizeof kOptions / sizeof kOptions[0], false};

}  // namespace

std::wstring ParseArguments(int argc, const char* const* argv, Request& request) {
    const CommandLine line = ReadCommandLine(argc, argv, kTable);
    if (!line.error.empty()) return FromCodePage(CP_UTF8, line.error.c_str());
    for (const GivenOption& given : line.options) {
        switch (given.id) {
            case kFolder:
                if (given.value.empty()) return L"-o needs a folder";
                request.folder = given.value;
                break;
            case kBlock: request.writeBlock = true; break;
            case kForce: request.force = true; break;
            case kHelpOption: request.help = true; break;
            case kVersionOption: request.version = true; break;
        }
    }
    for (const std::string& name : line.operands) {
        if (name.empty()) return L"an empty name";
        if (request.plugin.empty()) request.plugin = name;
        else request.files.push_back(name);
    }
    if (request.plugin.empty() && !HelpOrVersion(line)) return L"no plug-in named";
    return std::wstring();
}

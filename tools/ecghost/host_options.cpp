#include "host_options.h"

#include "console_text.h"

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
    L"Exit status: 0 every file decoded and written, 1 some file not (the others\n"
    L"are still decoded), 2 bad command line, the plug-in cannot be loaded or DIR\n"
    L"cannot be made.";

namespace {

void TakeName(const std::string& arg, Request& request) {
    if (request.plugin.empty()) {
        request.plugin = arg;
    } else {
        request.files.push_back(arg);
    }
}

}  // namespace

std::wstring ParseArguments(int argc, const char* const* argv, Request& request) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (arg.empty()) return L"an empty name";
            TakeName(arg, request);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            request.help = true;
        } else if (arg == "--version") {
            request.version = true;
        } else if (arg == "--block") {
            request.writeBlock = true;
        } else if (arg == "--force") {
            request.force = true;
        } else if (arg == "-o") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return L"-o needs a folder";
            request.folder = argv[++i];
        } else {
            return L"unknown option '" + FromAnsi(arg) + L"'";
        }
    }
    if (request.plugin.empty() && !request.help && !request.version) return L"no plug-in named";
    return std::wstring();
}

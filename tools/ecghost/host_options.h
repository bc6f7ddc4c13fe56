// The host program's command line, a table for the tools' one parser
// (command_line.h): options anywhere, `--` ending them so that names
// starting with '-' can follow; the first other argument names the
// plug-in, the rest the files to decode.
#pragma once

#include <string>
#include <vector>

extern const wchar_t kUsage[];

struct Request {
    std::string plugin;
    std::vector<std::string> files;
    std::string folder;       // empty: each picture beside its file
    bool writeBlock = false;
    bool force = false;       // replace outputs that already exist
    bool help = false;
    bool version = false;
};

// An empty string, or why the command line is unusable. The arguments and
// so the request's names are UTF-8.
std::wstring ParseArguments(int argc, const char* const* argv, Request& request);

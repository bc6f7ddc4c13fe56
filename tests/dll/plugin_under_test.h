// The built plug-in as a host sees it: loaded once with LoadLibrary from the
// test program's folder, its exports looked up by name, and its imports of
// the message box, global memory and file streams routed through recorders
// that can also make them fail. Tests call Reset() before each case.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "plugin/plugin_api.h"

using DecodeFunction = int(__cdecl*)(const char*, DecodeRecord*);
using InfoFunction = int(__cdecl*)(InfoRecord*);

struct MessageSeen {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
};

// What the plug-in did on the platform since the last Reset().
struct PlatformLog {
    std::vector<SIZE_T> allocations;       // byte counts asked of GlobalAlloc
    std::vector<UINT> allocationFlags;
    std::map<HGLOBAL, SIZE_T> liveBlocks;  // allocated and not freed by the plug-in
    int frees = 0;
    std::vector<MessageSeen> messages;
    std::vector<std::string> opened;       // every fopen path, in order
    std::vector<std::string> openModes;
    std::map<FILE*, std::string> openFiles;  // opened and not yet closed
};

// Faults to inject; -1 means none.
struct PlatformFaults {
    int failAllocation = -1;         // index of the GlobalAlloc call to fail
    std::string failOpenPath;        // fopen of this path fails...
    int failOpenOccurrence = -1;     // ...on its n-th open (0-based)
};

class PluginUnderTest {
public:
    static PluginUnderTest& Get();

    HMODULE module() const { return module_; }
    DecodeFunction decode = nullptr;
    InfoFunction info = nullptr;

    void Reset();
    PlatformLog log;
    PlatformFaults faults;

    // Hands the blocks of a successful decode back, as a host must.
    static void ReleaseResult(const DecodeRecord& record);

private:
    PluginUnderTest();
    HMODULE module_ = nullptr;
};

// GetProcAddress as a plain address, to be cast to the export's own type.
void* ExportAddress(HMODULE module, LPCSTR nameOrOrdinal);

// The folder this test program runs from, with a trailing backslash.
std::string ProgramFolder();

/*
 * Loads the plug-in once and redirects five of its imports to recorders that log each call in the
 * shared PluginUnderTest. The allocation and open recorders can also return a failure chosen in
 * faults; otherwise all but the message box forward to the original address saved when the slot
 * was patched. The log and faults outlive a test, so Reset() has to separate one case from the
 * next.
 */
#include "plugin_under_test.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "import_patch.h"

namespace {

using GlobalAllocFunction = HGLOBAL(WINAPI*)(UINT, SIZE_T);
using GlobalFreeFunction = HGLOBAL(WINAPI*)(HGLOBAL);
using MessageBoxFunction = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
using FopenFunction = FILE*(__cdecl*)(const char*, const char*);
using FcloseFunction = int(__cdecl*)(FILE*);

GlobalAllocFunction g_globalAlloc;
GlobalFreeFunction g_globalFree;
FopenFunction g_fopen;
FcloseFunction g_fclose;

PlatformLog& Log() { return PluginUnderTest::Get().log; }
PlatformFaults& Faults() { return PluginUnderTest::Get().faults; }

HGLOBAL WINAPI RecordingGlobalAlloc(UINT flags, SIZE_T bytes) {
    // Taken before the push, so it is 0-based: failAllocation = 2 fails the third call since the
    // log was cleared. The failed request is still logged, but never becomes a live block.
    const int index = static_cast<int>(Log().allocations.size());
    Log().allocations.push_back(bytes);
    Log().allocationFlags.push_back(flags);
    if (index == Faults().failAllocation) return nullptr;
    HGLOBAL block = g_globalAlloc(flags, bytes);
    if (block != nullptr) Log().liveBlocks[block] = bytes;
    return block;
}

HGLOBAL WINAPI RecordingGlobalFree(HGLOBAL block) {
    ++Log().frees;
    // Only blocks handed out through RecordingGlobalAlloc are in the map, so a second free of the
    // same block fails here too.
    EXPECT_EQ(Log().liveBlocks.erase(block), 1u) << "the plug-in freed a block it did not allocate";
    return g_globalFree(block);
}

// Never shows anything, so no test can block on a dialog.
int WINAPI RecordingMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    Log().messages.push_back({owner, text ? text : "", caption ? caption : "", flags});
    return IDOK;
}

FILE* __cdecl RecordingFopen(const char* path, const char* mode) {
    // Counts earlier opens of the same path text. With failOpenOccurrence = 1 the first open
    // counts 0 and goes through, the second counts 1 and fails.
    const long occurrence = std::count(Log().opened.begin(), Log().opened.end(), path);
    Log().opened.push_back(path);
    Log().openModes.push_back(mode);
    if (path == Faults().failOpenPath && occurrence == Faults().failOpenOccurrence) return nullptr;
    FILE* file = g_fopen(path, mode);
    if (file != nullptr) Log().openFiles[file] = path;
    return file;
}

int __cdecl RecordingFclose(FILE* file) {
    EXPECT_EQ(Log().openFiles.erase(file), 1u) << "the plug-in closed a stream it did not open";
    return g_fclose(file);
}

template <typename F>
void Route(HMODULE module, const char* dll, const char* function, F replacement, F& original) {
    void** slot = FindImportSlot(module, dll, function);
    if (slot == nullptr) {
        ADD_FAILURE() << "the plug-in does not import " << function << " from " << dll;
        return;
    }
    original = reinterpret_cast<F>(PatchImportSlot(slot, reinterpret_cast<void*>(replacement)));
}

}  // namespace

void* ExportAddress(HMODULE module, LPCSTR nameOrOrdinal) {
    return reinterpret_cast<void*>(GetProcAddress(module, nameOrOrdinal));
}

std::string ProgramFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    // The + 1 keeps the separator, so a file name can be appended directly.
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

PluginUnderTest& PluginUnderTest::Get() {
    static PluginUnderTest plugin;
    return plugin;
}

// Any failure here leaves decode and info null or an import unrouted, and is reported to the
// running test. Routing follows LoadLibraryA, so calls the DLL makes while loading are not
// recorded.
PluginUnderTest::PluginUnderTest() {
    module_ = LoadLibraryA((ProgramFolder() + "ecgload.dll").c_str());
    if (module_ == nullptr) {
        ADD_FAILURE() << "LoadLibrary of ecgload.dll failed: " << GetLastError();
        return;
    }
    decode = reinterpret_cast<DecodeFunction>(ExportAddress(module_, "_DPDecode"));
    info = reinterpret_cast<InfoFunction>(ExportAddress(module_, "_DPGetInfo"));
    // Route needs somewhere to store the old address; it is dropped because RecordingMessageBox
    // never forwards.
    MessageBoxFunction originalMessageBox = nullptr;
    Route(module_, "KERNEL32.dll", "GlobalAlloc", &RecordingGlobalAlloc, g_globalAlloc);
    Route(module_, "KERNEL32.dll", "GlobalFree", &RecordingGlobalFree, g_globalFree);
    Route(module_, "USER32.dll", "MessageBoxA", &RecordingMessageBox, originalMessageBox);
    Route(module_, "msvcrt.dll", "fopen", &RecordingFopen, g_fopen);
    Route(module_, "msvcrt.dll", "fclose", &RecordingFclose, g_fclose);
}

void PluginUnderTest::Reset() {
    log = PlatformLog{};
    faults = PlatformFaults{};
}

void PluginUnderTest::ReleaseResult(const DecodeRecord& record) {
    // The host's own GlobalFree, not the plug-in's import: these are the
    // host's blocks now.
    GlobalFree(record.headerTable[0]);
    // Freed only after its first entry has been read, since that entry lives in this block.
    GlobalFree(record.headerTable);
    GlobalFree(record.bitsTable);
}

/*
 * Walks a loaded module's PE headers to the import descriptors, finds the address slot of one
 * named function, and swaps the pointer held there. Names are read through OriginalFirstThunk,
 * since the loader has overwritten the FirstThunk entries with addresses; the two arrays run in
 * parallel, so the index of a name is also that of its slot.
 */
#include "import_patch.h"

#include <cstring>

namespace {

template <typename T>
T* At(BYTE* base, DWORD rva) {
    return reinterpret_cast<T*>(base + rva);
}

// An import by ordinal carries no name to compare, so it never matches.
bool ImportsByName(BYTE* base, const IMAGE_THUNK_DATA* name, const char* function) {
    if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) return false;
    const auto* byName = At<IMAGE_IMPORT_BY_NAME>(base, name->u1.AddressOfData);
    return std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0;
}

}  // namespace

void** FindImportSlot(HMODULE module, const char* dllName, const char* function) {
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = At<IMAGE_DOS_HEADER>(base, 0);
    const auto* nt = At<IMAGE_NT_HEADERS>(base, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(base, imports.VirtualAddress); entry->Name != 0; ++entry) {
        if (_stricmp(At<char>(base, entry->Name), dllName) != 0) continue;
        auto* name = At<IMAGE_THUNK_DATA>(base, entry->OriginalFirstThunk);
        auto* slot = At<IMAGE_THUNK_DATA>(base, entry->FirstThunk);
        for (; name->u1.AddressOfData != 0; ++name, ++slot) {
            if (ImportsByName(base, name, function)) return reinterpret_cast<void**>(&slot->u1.Function);
        }
    }
    return nullptr;
}

void* PatchImportSlot(void** slot, void* replacement) {
    // The slot may lie in a read-only page, so it is made writable just for the swap.
    DWORD oldProtection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &oldProtection);
    void* original = *slot;
    *slot = replacement;
    VirtualProtect(slot, sizeof *slot, oldProtection, &oldProtection);
    return original;
}

// Replaces one entry of a loaded module's import address table, so that the
// module's calls to a platform function reach the test host first. The
// original address is returned so the replacement can forward to it.
#pragma once

#include <windows.h>

// The import slot of `function` imported by `module` from `dllName` (case
// ignored), or nullptr when the module does not import it.
void** FindImportSlot(HMODULE module, const char* dllName, const char* function);

// Writes `replacement` into the slot and returns what was there.
void* PatchImportSlot(void** slot, void* replacement);

// What keeps the DLL loaded: live handler objects and IClassFactory locks.
// DllCanUnloadNow answers from these.
#pragma once

void ModuleAddRef();
void ModuleRelease();
bool ModuleInUse();

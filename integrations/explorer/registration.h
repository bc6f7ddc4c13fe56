// The registry keys Microsoft documents for a thumbnail handler, written
// under HKLM\Software\Classes (every user) or HKCU\Software\Classes (one
// user, no administrator needed):
//   CLSID\{handler}                  its name; DisableProcessIsolation = 1
//   CLSID\{handler}\InprocServer32   this DLL's path; ThreadingModel = Apartment
//   .ecg\ShellEx\{e357fccd-...}      {handler}
// Removing takes away exactly these, and .ecg\ShellEx and .ecg only when
// nothing else is left in them; a thumbnail key naming another handler is
// left alone.
#pragma once

#include <windows.h>

enum class RegistrationScope { Machine, User };

HRESULT RegisterHandler(HMODULE module, RegistrationScope scope);
HRESULT UnregisterHandler(RegistrationScope scope);

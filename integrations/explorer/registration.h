// The registry keys Microsoft documents for a thumbnail handler and for a
// WIC decoder, written under HKLM\Software\Classes (every user) or
// HKCU\Software\Classes (one user, no administrator needed):
//   CLSID\{handler}                  its name; DisableProcessIsolation = 1
//   CLSID\{handler}\InprocServer32   this DLL's path; ThreadingModel = Apartment
//   .ecg\ShellEx\{e357fccd-...}      {handler}
//   CLSID\{decoder}                  its name, vendor, container format,
//                                    FileExtensions .ecg, MimeTypes image/x-ecg
//   CLSID\{decoder}\InprocServer32   this DLL's path; ThreadingModel = Both
//   CLSID\{decoder}\Formats\{8bppIndexed}
//   CLSID\{decoder}\Patterns\0       "EEL .ECG" 16 bytes before the end, letters
//                                    in either case
//   CLSID\{7ed96837-...}\Instance\{decoder}  WIC's list of decoders
// For every user, and only where Windows Photo Viewer is installed (its
// key HKLM\Software\Microsoft\Windows Photo Viewer\Capabilities\FileAssociations
// exists), .ecg in that list and .ecg\OpenWithProgids, both
// naming PhotoViewer.FileAssoc.Tiff.
// Removing takes away exactly these, and .ecg\ShellEx, .ecg\OpenWithProgids
// and .ecg only when nothing else is left in them; a thumbnail key naming
// another handler, or Photo Viewer's .ecg naming another class, is left alone.
#pragma once

#include <windows.h>

enum class RegistrationScope { Machine, User };

HRESULT RegisterHandler(HMODULE module, RegistrationScope scope);
HRESULT UnregisterHandler(RegistrationScope scope);

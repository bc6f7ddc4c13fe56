// The one class factory DllGetClassObject hands out: it makes
// ThumbnailProvider objects. It lives as long as the DLL; its locks count
// toward DllCanUnloadNow.
#pragma once

#include <windows.h>

IClassFactory& HandlerFactory();

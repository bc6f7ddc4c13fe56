// The class factories DllGetClassObject hands out: one makes
// ThumbnailProvider objects, one WicDecoder objects. They live as long as
// the DLL; their locks count toward DllCanUnloadNow.
#pragma once

#include <windows.h>

IClassFactory& HandlerFactory();
IClassFactory& DecoderFactory();

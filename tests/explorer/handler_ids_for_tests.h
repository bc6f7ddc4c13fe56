// The handler's class id as the tests write it down themselves: a test
// that took it from the handler's sources would pass whatever they said.
#pragma once

#include <windows.h>

constexpr CLSID kTestHandlerClsid = {0x17e96a44, 0xf417, 0x4da9, {0x9c, 0xb7, 0x51, 0x2a, 0xdf, 0xc4, 0x50, 0x31}};

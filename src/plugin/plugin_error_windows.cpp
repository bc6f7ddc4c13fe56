/*
 * Shows the text through the ANSI message box, which reads its bytes in the system's ANSI code
 * page.
 */
#include "plugin_error.h"

#include <windows.h>

#include "plugin_texts.h"

void ShowPluginError(const char* text) {
    MessageBoxA(nullptr, text, texts::kErrorCaption, MB_OK);
}

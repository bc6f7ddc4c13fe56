// The plug-in's one message: a modal box with only an OK button and no
// owner window, under the plug-in's caption. Returns when it is closed.
#pragma once

void ShowPluginError(const char* text);

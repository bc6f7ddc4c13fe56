// _DPGetInfo: what the plug-in is and which files it opens.
#include "plugin_api.h"
#include "plugin_texts.h"

extern "C" int PLUGIN_CALL _DPGetInfo(InfoRecord* info) {
    // info->size is deliberately not read: any host's record is filled.
    info->infoCode = kInfoCode;
    info->name = texts::kName;
    info->fileTypeText = texts::kFileType;
    info->extension = texts::kExtension;
    info->copyright = texts::kCopyright;
    info->version = texts::kVersion;
    info->description = texts::kDescription;
    return 1;
}

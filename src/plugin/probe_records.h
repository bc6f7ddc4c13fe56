// The probe as the plug-in's interface has it: ProbeEelFile keeps the
// records it last read in module-wide storage, so it is not re-entrant and
// calls into the plug-in must not overlap; its callers read the dimensions
// right after a probe. Only the plug-in's decode probes this way; every
// other host reads tails as values (eel/probe.h) and may decode on several
// threads at once.
#pragma once

#include "eel/probe.h"

// Opens `path` (ANSI code page), reads its tail and classifies it. On
// ProbeImage the image header record, on ProbePalette the palette header
// record, holds the file's dimensions; other results leave both as they were.
ProbeResult ProbeEelFile(const char* path);
// The same probe, also handing back the reading (for the reason a file
// could not be opened).
ProbeResult ProbeEelFile(const char* path, TailReading& reading);

// The module-wide records: the trailer of the last openable file, and the
// header of the last file that probed as a picture or as a palette.
const EelTrailer& ProbedTrailer();
const EelHeader& ProbedImageHeader();
const EelHeader& ProbedPaletteHeader();

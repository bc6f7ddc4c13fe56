// Where a picture decoded from `input` is written: its file name with its
// extension replaced by `extension`, in `folder`, or beside the input when
// `folder` is empty. Names are ANSI code page strings; the scan steps over
// double-byte characters, whose second byte may look like a backslash.
#pragma once

#include <string>

std::string OutputName(const std::string& input, const std::string& folder, const std::string& extension);

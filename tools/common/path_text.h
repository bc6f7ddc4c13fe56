// Names of files and folders as text, under the build's NameRules: which
// bytes separate folders (double-byte characters stepped over, so a trail
// byte 0x5C is no separator) and which separator is written between a
// folder and a name. Nothing here touches the file system.
#pragma once

#include <cstddef>
#include <string>

// Where the last component starts: after the last separator, else 0.
std::size_t NameOffset(const std::string& path);

// The folder part without its last separator ("/" for a name in the root);
// "" for a bare name.
std::string FolderOfPath(const std::string& path);

// `name` inside `folder`, with one separator between them; `name` alone
// when `folder` is empty.
std::string JoinPath(const std::string& folder, const std::string& name);

// `name` (one component) with its extension, the text from its last dot
// unless that dot starts the name, replaced by `extension` (with its dot).
// Unlike the plug-in's companion names, a dot in a folder never counts.
std::string WithExtension(const std::string& name, const char* extension);

// Where the output of `input` is written: its file name WithExtension, in
// `folder`, or beside `input` when `folder` is empty.
std::string OutputNameFor(const std::string& input, const std::string& folder, const char* extension);

// Names for the plug-in, which takes them in the ANSI code page. Windows
// would turn a character the code page lacks into a lookalike ("ü" into
// "u" under 932, "Ω" into "O" under 1252) or into "?": another file, or
// none. So ecghost reads its command line as UTF-16 and hands on only a
// name that means the same file: the name itself when the code page spells
// it exactly, else the short 8.3 spelling the volume keeps for each part
// the code page cannot spell; otherwise none, and the file is refused.
#pragma once

#include <string>

// `name` in the ANSI code page when it spells every character exactly (to
// ANSI and back gives the same text); false otherwise.
bool ExactAnsi(const std::wstring& name, std::string& ansi);

// `name` in UTF-16, as the command line arrives in UTF-8.
std::wstring FromUtf8(const std::string& text);
std::string ToUtf8(const std::wstring& text);

enum class AnsiSpelling {
    Exact,   // the name itself
    Short,   // a part of it is the short name of that part
    None,    // no spelling means the same file; `reason` says why
};

// How the existing file or folder `name` is spelt for A calls: its folder
// and its last part each as themselves where the code page spells them,
// else as their short names.
AnsiSpelling SpellInAnsi(const std::wstring& name, std::string& ansi, std::wstring& reason);

// After a Short spelling of a picture: whether the plug-in, given `ansi`,
// finds the palettes `name` has, its companion (the extension replaced by
// EPL) and default.epl beside it, each missing under both names or the
// same file under both. When not, `why` says which palette it would miss
// ("it would not find the palette ü.EPL") or take in the place of none.
bool SamePalettes(const std::wstring& name, const std::string& ansi, std::wstring& why);

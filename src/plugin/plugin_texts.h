// The plug-in's texts as code page 932 bytes. They are written as byte
// escapes so that no source encoding or compiler setting can change them;
// each carries its readable form in a comment.
#pragma once

namespace texts {

// X680x0 ECG loader
constexpr char kName[] = "X680x0 ECG loader";
// X680x0 ECG (*.ECG)
constexpr char kFileType[] = "X680x0 ECG (*.ECG)";
constexpr char kExtension[] = "ECG";
constexpr char kCopyright[] = "Copyright (C) 2026 The X680x0 ECG loader authors";
// The plug-in's own version text, which hosts show: fixed with the other
// texts, apart from the release's number (project() in the top
// CMakeLists.txt, which the packages and the programs' --version carry).
constexpr char kVersion[] = "0.20";
// X680x0 EELのECGﾌｧｲﾙをﾛｰﾄﾞ
constexpr char kDescription[] =
    "X680x0 EEL\x82\xCC" "ECG\xCC\xA7\xB2\xD9\x82\xF0\xDB\xB0\xC4\xDE";

// X680x0 ECG ローダアドイン
constexpr char kErrorCaption[] =
    "X680x0 ECG \x83\x8D\x81[\x83_\x83" "A\x83h\x83" "C\x83\x93";
// このプラグインは 使用されているアプリケーションに対応していません\n
// プラグインの新しいバージョンを取得してください\n\n
// ｴﾗｰ:構造体のサイズが不正
constexpr char kRecordSizeError[] =
    "\x82\xB1\x82\xCC\x83v\x83\x89\x83O\x83" "C\x83\x93\x82\xCD \x8Eg\x97p\x82\xB3\x82\xEA"
    "\x82\xC4\x82\xA2\x82\xE9\x83" "A\x83v\x83\x8A\x83P\x81[\x83V\x83\x87\x83\x93\x82\xC9"
    "\x91\xCE\x89\x9E\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1"
    "\n"
    "\x83v\x83\x89\x83O\x83" "C\x83\x93\x82\xCC\x90V\x82\xB5\x82\xA2\x83o\x81[\x83W\x83\x87"
    "\x83\x93\x82\xF0\x8E\xE6\x93\xBE\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
    "\n\n"
    "\xB4\xD7\xB0:\x8D\x5C\x91\xA2\x91\xCC\x82\xCC\x83T\x83" "C\x83Y\x82\xAA\x95s\x90\xB3";

}  // namespace texts

// Text to stdout and stderr, one definition per build. The text is in the
// build's own bytes (raw bytes on POSIX, the ANSI code page on Windows, as
// names come from the command line). On POSIX the bytes go out as they
// are, through stdio; on Windows they become UTF-16 and go to a console as
// wide text (WriteConsoleW), or, when the stream is a file or a pipe, as
// UTF-8, with "\n" line ends and nothing added (console_wide.h).
#pragma once

#include <cstdio>
#include <string>

enum class Stream { Output, Errors };

// Writes `text` as it is (line ends included by the caller); 0, or the
// system's reason (errno value) when it did not all reach the stream.
int WriteText(Stream stream, const std::string& text);

// Hands on what is buffered of `stream`; 0, or the reason a write of it
// failed, now or before.
int FlushText(Stream stream);

// stdout for a file's bytes (a picture written to standard output), every
// byte as it is: on Windows switched out of text mode, on POSIX as it is.
// Text already written through WriteText is flushed first.
std::FILE* BinaryOutput();

// Files served from memory through the build's name-to-file seam, for the
// fuzzers and tests that would otherwise write every input to disk. Names
// follow the POSIX rules ('/' separates, no lead bytes) but match exactly;
// a name not put here opens nothing (ENOENT). Streams are counted, so a
// caller can tell whether the code under test closed every one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace memoryfiles {

void Put(const std::string& name, std::vector<std::uint8_t> bytes);
void Put(const std::string& name, const std::uint8_t* data, std::size_t size);
void Remove(const std::string& name);

// Streams opened and not yet closed.
int OpenStreams();
// How many streams were opened in all, and under which names, in order.
const std::vector<std::string>& OpenedNames();
void ForgetOpenedNames();

}  // namespace memoryfiles

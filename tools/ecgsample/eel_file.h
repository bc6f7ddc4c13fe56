// Writes an EEL file: the data area followed by the 32-byte tail (a header
// with the big-endian width and height, a trailer with "EEL " and the type).
// Returns false, leaving no file behind, when the file cannot be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool WriteEelFile(const std::string& path, const std::vector<std::uint8_t>& data,
                  std::uint16_t width, std::uint16_t height, const char (&type)[5]);

// Colour words as they are stored: big-endian, entry 0 first.
std::vector<std::uint8_t> StoredWords(const std::vector<std::uint16_t>& words);

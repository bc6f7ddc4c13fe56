// A picture the plug-in handed over: its BITMAPINFO and its rows, checked to
// lie inside the global blocks that hold them before anything is read, and
// laid out as a BMP file. Also how a host gives the blocks back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugin_records.h"
#include "whole_file.h"

struct HandedPicture {
    const std::uint8_t* info = nullptr;  // BITMAPINFOHEADER, then the colour table
    const std::uint8_t* bits = nullptr;  // the rows
    std::uint32_t infoBytes = 0;
    std::uint32_t rowBytes = 0;          // all rows
    std::int32_t width = 0;
    std::int32_t height = 0;             // as the header says: positive for bottom-up
    std::uint16_t bitCount = 0;
};

// False, with the reason in `error`, for a compressed or malformed header or
// for sizes the blocks do not hold.
bool ViewHandedPicture(void* header, void* bits, HandedPicture& picture, std::wstring& error);

// The BMP file's parts: the 14-byte file header (filled into `fileHeader`,
// which must outlive the parts), the BITMAPINFO and the rows, the file
// header's offset pointing just past the colour table.
std::vector<FilePart> BmpFileParts(const HandedPicture& picture, BITMAPFILEHEADER& fileHeader);

// The block byte for byte from its start to the end of the last row, when
// the rows lie in the header's block. False otherwise.
bool BlockFileParts(const HandedPicture& picture, std::vector<FilePart>& parts);

// Each picture's block, each rows block that lies outside it, then both
// tables, all with GlobalFree.
void ReleaseDecodeBlocks(const DecodeRecord& record);

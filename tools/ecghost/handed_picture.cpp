/*
 * Checks a bitmap header and its rows against the sizes of their global blocks, then describes
 * them as pieces of a file. ViewHandedPicture comes first: the two functions that build parts rely
 * on the sizes and pointers it stored. Those pointers borrow the plug-in's blocks, so
 * ReleaseDecodeBlocks may run only once the parts are written.
 */
#include "handed_picture.h"

#include <cstdlib>

namespace {

// Whether [at, at + length) lies inside the global block starting at `block`.
bool InsideBlock(const void* block, const void* at, std::uint64_t length) {
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    const std::uint64_t size = GlobalSize(const_cast<void*>(block));
    // Subtracting only after address >= start, and comparing with the room left, keeps this test
    // from wrapping: in a 100-byte block, offset 60 leaves room for a length up to 40.
    return address >= start && address - start <= size && length <= size - (address - start);
}

// Entries in the colour table: biClrUsed when given, at any depth, else the full table up to 8
// bits. 4 bits gives 16, 24 bits none.
std::uint64_t ColourCount(const BITMAPINFOHEADER& header) {
    if (header.biClrUsed != 0) return header.biClrUsed;
    return header.biBitCount <= 8 ? std::uint64_t{1} << header.biBitCount : 0;
}

bool IsUncompressed(const BITMAPINFOHEADER& info) {
    const unsigned bits = info.biBitCount;
    return info.biSize >= sizeof info && info.biPlanes == 1 && info.biCompression == BI_RGB &&
           (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

// All rows, each padded to 4 bytes; a negative height means top-down rows.
std::uint64_t RowBytes(const BITMAPINFOHEADER& info) {
    const auto width = static_cast<std::uint64_t>(std::llabs(info.biWidth));
    const auto height = static_cast<std::uint64_t>(std::llabs(info.biHeight));
    // Three pixels of 24 bits are 72 bits: (72 + 31) / 32 is 3 words, so 12 bytes a row.
    return (width * info.biBitCount + 31u) / 32u * 4u * height;
}

}  // namespace

bool ViewHandedPicture(void* header, void* bits, HandedPicture& picture, std::wstring& error) {
    if (!InsideBlock(header, header, sizeof(BITMAPINFOHEADER))) {
        error = L"the header block is smaller than a BITMAPINFOHEADER";
        return false;
    }
    const auto& info = *static_cast<const BITMAPINFOHEADER*>(header);
    if (!IsUncompressed(info)) {
        error = L"not an uncompressed bitmap header";
        return false;
    }
    const std::uint64_t rowBytes = RowBytes(info);
    const std::uint64_t infoBytes = info.biSize + ColourCount(info) * 4u;
    // The 14 is the BMP file header, counted so that bfSize fits 32 bits too. The rows may lie in
    // the header's block or start a block of their own.
    if (!InsideBlock(header, header, infoBytes) || 14u + infoBytes + rowBytes > UINT32_MAX ||
        !(InsideBlock(header, bits, rowBytes) || InsideBlock(bits, bits, rowBytes))) {
        error = L"the blocks are smaller than the bitmap header says";
        return false;
    }
    picture = HandedPicture{static_cast<const std::uint8_t*>(header), static_cast<const std::uint8_t*>(bits),
                            static_cast<std::uint32_t>(infoBytes), static_cast<std::uint32_t>(rowBytes),
                            info.biWidth, info.biHeight, info.biBitCount};
    return true;
}

std::vector<FilePart> BmpFileParts(const HandedPicture& picture, BITMAPFILEHEADER& fileHeader) {
    static_assert(sizeof fileHeader == 14, "the BMP file header is 14 bytes");
    fileHeader = BITMAPFILEHEADER{};
    fileHeader.bfType = 0x4D42;  // "BM"
    fileHeader.bfOffBits = sizeof fileHeader + picture.infoBytes;
    fileHeader.bfSize = fileHeader.bfOffBits + picture.rowBytes;
    return {FilePart{&fileHeader, sizeof fileHeader}, FilePart{picture.info, picture.infoBytes},
            FilePart{picture.bits, picture.rowBytes}};
}

bool BlockFileParts(const HandedPicture& picture, std::vector<FilePart>& parts) {
    if (picture.bits < picture.info) return false;
    // Measured from the header, so a gap between the colour table and the rows is included.
    const std::uint64_t length = static_cast<std::uint64_t>(picture.bits - picture.info) + picture.rowBytes;
    if (length > UINT32_MAX || !InsideBlock(picture.info, picture.info, length)) return false;
    parts = {FilePart{picture.info, static_cast<std::uint32_t>(length)}};
    return true;
}

void ReleaseDecodeBlocks(const DecodeRecord& record) {
    for (std::uint32_t i = 0; i < record.imageCount; ++i) {
        void* header = record.headerTable[i];
        void* bits = record.bitsTable[i];
        // Tested before the header is freed, as InsideBlock asks for that block's size. Rows
        // inside it go with the header and must not be freed on their own.
        if (bits != nullptr && !InsideBlock(header, bits, 0)) GlobalFree(bits);
        if (header != nullptr) GlobalFree(header);
    }
    GlobalFree(record.bitsTable);
    GlobalFree(record.headerTable);
}

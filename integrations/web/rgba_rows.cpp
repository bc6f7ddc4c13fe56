#include "rgba_rows.h"

#include <cstdlib>
#include <cstring>

namespace {

// A word of two pixels for each pair of indices.
constexpr unsigned kPairWords = 1u << 16;
// From this many pixels the pair words pay for the 512 KiB they take and
// the time to fill them (an eighth of the pairs such a picture widens); a
// smaller picture widens one pixel at a time.
constexpr std::uint64_t kPairsFrom = 1u << 20;

class RgbaRows : public RowSink {
public:
    // With `pairs` (room for kPairWords), one load widens two indices: this
    // loop is most of the page's cost, and in the module a load and a store
    // cost about as much for two pixels as for one.
    RgbaRows(const ColourTable& colours, std::uint8_t* row, std::uint8_t* rgba, std::uint32_t width,
             std::uint64_t* pairs)
        : row_(row), out_(rgba), width_(width), pairs_(pairs) {
        for (unsigned i = 0; i < 256; ++i) {
            const ColourEntry& c = colours.entries[i];
            table_[i] = std::uint32_t{c.red} | std::uint32_t{c.green} << 8 | std::uint32_t{c.blue} << 16 | 0xFF000000u;
        }
        if (pairs_ == nullptr) return;
        // Two indices read as a little-endian 16-bit word put the left one
        // low; so does the word of their two pixels.
        for (unsigned two = 0; two < kPairWords; ++two) {
            pairs_[two] = table_[two & 0xFF] | std::uint64_t{table_[two >> 8]} << 32;
        }
    }

    std::uint8_t* RowRoom() override { return row_; }

    // The whole row is widened: past what the file delivered it is index 0.
    // (Locals, so that no store into the RGBA is taken to change them.)
    void TakeRow(const std::uint8_t* indices, std::size_t /*delivered*/) override {
        const std::uint32_t* table = table_;
        std::uint8_t* out = out_;
        const std::uint32_t width = width_;
        std::uint32_t i = 0;
        if (const std::uint64_t* pairs = pairs_) {
            for (; i + 2 <= width; i += 2) {
                std::uint16_t two;
                std::memcpy(&two, indices + i, 2);
                std::memcpy(out + 4 * i, &pairs[two], 8);
            }
        }
        for (; i < width; ++i) std::memcpy(out + 4 * i, &table[indices[i]], 4);
        out_ = out + 4 * std::size_t{width};
    }

    void TakeBlankRows(std::uint32_t count) override {
        const std::size_t pixels = std::size_t{count} * width_;
        for (std::size_t i = 0; i < pixels; ++i) std::memcpy(out_ + 4 * i, &table_[0], 4);
        out_ += 4 * pixels;
    }

private:
    std::uint32_t table_[256];
    std::uint8_t* row_;
    std::uint8_t* out_;
    std::uint32_t width_;
    std::uint64_t* pairs_;
};

}  // namespace

bool ReadRgbaRows(PictureSource& source, EcgPicture& picture, std::uint8_t* rgba) {
    auto* row = static_cast<std::uint8_t*>(std::malloc(picture.width == 0 ? 1 : picture.width));
    if (row == nullptr) return false;
    // Without room for the pair words the picture is widened one pixel at
    // a time.
    auto* pairs = PixelCount(picture) >= kPairsFrom
                      ? static_cast<std::uint64_t*>(std::malloc(kPairWords * sizeof(std::uint64_t)))
                      : nullptr;
    RgbaRows sink(picture.colours, row, rgba, picture.width, pairs);
    ReadEcgRows(source, picture, sink);
    std::free(pairs);
    std::free(row);
    return true;
}

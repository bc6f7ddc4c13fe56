#include "thumbnail_size.h"

namespace {

// shorter * limit / longer, rounded half up; 16-bit sides and a 32-bit
// limit cannot wrap in 64 bits.
std::uint32_t Scaled(std::uint32_t shorter, std::uint32_t longer, std::uint32_t limit) {
    const std::uint64_t scaled = (std::uint64_t{shorter} * limit * 2 + longer) / (std::uint64_t{longer} * 2);
    return scaled == 0 ? 1u : static_cast<std::uint32_t>(scaled);
}

}  // namespace

ThumbnailSize FitWithin(std::uint32_t width, std::uint32_t height, std::uint32_t limit) {
    if (width <= limit && height <= limit) return {width, height};
    if (width >= height) return {limit, Scaled(height, width, limit)};
    return {Scaled(width, height, limit), limit};
}

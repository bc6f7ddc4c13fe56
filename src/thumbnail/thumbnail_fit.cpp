#include "thumbnail_fit.h"

namespace {

// shorter * longest / longer, rounded half up; 32-bit sides cannot wrap in 64 bits.
std::uint32_t Scaled(std::uint32_t shorter, std::uint32_t longer, std::uint32_t longest) {
    const std::uint64_t scaled = (std::uint64_t{shorter} * longest * 2 + longer) / (std::uint64_t{longer} * 2);
    return scaled == 0 ? 1u : static_cast<std::uint32_t>(scaled);
}

}  // namespace

ThumbnailSize FitThumbnail(std::uint32_t width, std::uint32_t height, std::uint32_t longest) {
    if (width == 0 || height == 0 || longest == 0) return {};
    if (width <= longest && height <= longest) return {width, height};
    if (width >= height) return {longest, Scaled(height, width, longest)};
    return {Scaled(width, height, longest), longest};
}

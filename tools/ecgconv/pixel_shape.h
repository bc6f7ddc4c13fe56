// The picture's shape on output: pixel-aspect correction for pictures drawn
// for the X680x0's non-square pixels, stretched, never shrunk, by nearest
// neighbour; and an integer scale that repeats every pixel alike. Either
// way the palette indices stay exact.
#pragma once

#include <cstdint>
#include <string>

#include "indexed_image.h"

// Pixel width : pixel height, each 1 to kMaxAspectTerm: 4:3 for a 512 x 512
// picture shown on a 4:3 screen, 8:9 for 768 x 512.
struct PixelAspect {
    unsigned across = 1;
    unsigned down = 1;
};

// Ample for the screen modes' ratios, and small enough that no product of
// a term with a 16-bit size can wrap even in 32 bits.
constexpr unsigned kMaxAspectTerm = 16;

// Reads "X:Y"; false for anything else or terms outside 1..kMaxAspectTerm.
bool ParsePixelAspect(const std::string& text, PixelAspect& aspect);

// Each pixel repeated `across` times across and `down` times down, each 1
// to kMaxScaleTerm: 4:3 turns 512 x 512 into 2048 x 1536, every output
// pixel a whole copy, unlike the stretch of a pixel aspect.
struct PixelScale {
    unsigned across = 1;
    unsigned down = 1;
};

constexpr unsigned kMaxScaleTerm = 16;

// Reads "X:Y" as ParsePixelAspect does, with terms 1..kMaxScaleTerm.
bool ParsePixelScale(const std::string& text, PixelScale& scale);

struct OutputSize {
    std::uint64_t width;
    std::uint64_t height;
};

// Wider pixels widen the picture, taller pixels heighten it, rounded to the
// nearest whole pixel; 64-bit, so no size can wrap.
OutputSize CorrectedSize(std::uint32_t width, std::uint32_t height, PixelAspect aspect);

// `image` resampled to CorrectedSize, which the caller has checked fits.
IndexedImage CorrectAspect(const IndexedImage& image, PixelAspect aspect);

// width x across by height x down, in 64 bits so nothing can wrap.
OutputSize ScaledSize(std::uint64_t width, std::uint64_t height, PixelScale scale);

// `image` scaled, to ScaledSize, which the caller has checked fits.
IndexedImage ScalePixels(const IndexedImage& image, PixelScale scale);

// Writing the tests' pictures and palettes, and comparing a thumbnail with
// what the tests' own model of the format says it must show.
#pragma once

#include <functional>
#include <string>

#include "eel_model.h"
#include "fixture_gtest.h"
#include "thumbnail_client.h"

using Creator = HRESULT (*)(Com<IThumbnailProvider>&);

// The first way `thumbnail` differs from a successful width x height
// 32-bpp top-down RGB thumbnail whose pixel (x, y) is `expected(x, y)`;
// "" when it does not.
std::string Difference(const Thumbnail& thumbnail, std::uint32_t width, std::uint32_t height,
                       const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& expected);

// A thumbnail of the picture at `path`, from a provider `create` made and
// initialised the way `init` says.
Thumbnail ThumbnailOf(Creator create, Init init, const std::string& path, UINT longest);

// For a 40 x 30 recipe picture with its companion palette, with only
// default.epl beside it, and with none: every way of initialising shows
// it at its own size, each pixel in the colour the model gives (the grey
// ramp when no palette is usable).
void CheckPaletteSituations(Creator create);

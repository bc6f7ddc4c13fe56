// What the converter says about a picture, in the words of its messages:
// why a decode failed, which palette coloured it, how its data falls short.
// Text only; the caller decides where each line goes.
#pragma once

#include <cstdint>
#include <string>

#include "eel/palette_words.h"  // ShortPaletteWords, every host's words
#include "picture_decode.h"
#include "system_text.h"

// "W x H".
std::string Dimensions(std::uint64_t width, std::uint64_t height);

// Why a decode that did not succeed failed.
std::string DecodeProblem(const DecodedPicture& decoded);

// "palette NAME", noting one found beside a link's target, or that none
// was found and how the picture is shown (black, or with `grey` a ramp).
std::string PaletteWords(const PaletteFound& found, bool grey);

// Why `found.passedOver` did not colour `picture`, and what did instead:
// `why` when given (a container's words for its entry), else the system's
// words for found.passedOverError.
std::string UnreadablePaletteWords(const PaletteFound& found, const std::string& picture,
                                   const std::string& why = std::string());

// How many data bytes are missing and what fills their place.
std::string ShortfallWords(const Shortfall& shortfall, std::uint16_t width, std::uint16_t height);

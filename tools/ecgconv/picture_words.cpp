#include "picture_words.h"

#include <cerrno>

std::string Dimensions(std::uint64_t width, std::uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string DecodeProblem(const DecodedPicture& decoded) {
    const EcgPicture& picture = decoded.picture;
    switch (decoded.status) {
        case PictureStatus::CannotOpen:
            return "cannot open: " + SystemReason(picture.systemError);
        case PictureStatus::NotEcg:
            return "not an ECG picture (no \"EEL \" tail of type .ECG)";
        case PictureStatus::TooLarge:
            return Dimensions(picture.width, picture.height) + " picture is too large to convert";
        case PictureStatus::NoMemory:
            return Dimensions(picture.width, picture.height) + " picture cannot be held in memory: " +
                   SystemReason(ENOMEM);
        case PictureStatus::PictureGone:
            return "gone before its pixels were read: " + SystemReason(picture.systemError);
        case PictureStatus::Decoded:
            break;
    }
    return "internal error: a decoded picture reported as a problem";
}

std::string PaletteWords(const PaletteFound& found, bool grey) {
    // `grey` matters only here; a palette that was found is named the same way with or without it.
    if (found.origin == PaletteOrigin::None) {
        return grey ? "no palette found: shown as a grey ramp of its indices" : "no palette found: colours are black";
    }
    return std::string("palette ") + found.name + (found.besideLinkTarget ? " (beside the link's target)" : "");
}

std::string UnreadablePaletteWords(const PaletteFound& found, const std::string& picture, const std::string& why) {
    std::string text =
        "cannot read palette: " + (why.empty() ? SystemReason(found.passedOverError) : why) + "; " + picture;
    if (found.origin == PaletteOrigin::None) return text + " has no other";
    return text + " is coloured from " + found.name + " instead";
}

std::string ShortfallWords(const Shortfall& shortfall, std::uint16_t width, std::uint16_t height) {
    // For 256 x 256 and a file of 65500 bytes: 68 bytes short, the next 32 pixels from the tail,
    // the last 36 index 0. Meant for a shortfall above 0, which is not checked here.
    std::string text = "data is " + std::to_string(shortfall.missing) + " bytes short of " +
                       Dimensions(width, height) + " pixels: the tail's bytes fill the next " +
                       std::to_string(shortfall.fromTail) + " pixels";
    // Left out when at most the tail's length is missing, as the tail then fills every pixel.
    if (shortfall.zero > 0) text += ", the last " + std::to_string(shortfall.zero) + " stay index 0";
    return text + ", as the plug-in shows it";
}

#pragma once
// Whole frames for the screen tests: an RGB picture read from the screen or a
// PNG file, written back as PNG, and compared with a stored reference within
// a tolerance, with rectangles left out of the comparison.
#include "engine/core/Types.h"

#include <string>
#include <vector>

namespace corvado {
namespace test {

struct SRgbImage {
    u32 width = 0;
    u32 height = 0;
    // 0x00RRGGBB, row after row from the top.
    std::vector<u32> pixels;

    bool isEmpty() const { return pixels.empty(); }
    u32 at(u32 x, u32 y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void resize(u32 newWidth, u32 newHeight, u32 fill = 0)
    {
        width = newWidth;
        height = newHeight;
        pixels.assign(static_cast<size_t>(newWidth) * newHeight, fill);
    }
};

// An 8-bit RGB or RGBA PNG (any colour type libpng can expand to 8-bit RGB;
// alpha is dropped). False, out unchanged, when the file is missing or not a PNG.
bool readPngFile(const std::string& path, SRgbImage& out);
// An 8-bit RGB PNG; the folders must exist. False when it cannot be written.
bool writePngFile(const std::string& path, const SRgbImage& image);

struct SImageComparison {
    bool sameSize = false;
    // Pixels outside the masks.
    u64 compared = 0;
    // Of those, pixels where a channel differs by more than the tolerance.
    u64 differing = 0;
    // The largest channel difference met anywhere outside the masks.
    u32 largestDifference = 0;
    // The first differing pixel, for the failure message.
    s32 firstX = -1;
    s32 firstY = -1;

    double differingShare() const { return compared ? double(differing) / double(compared) : 0.0; }
};

// Compares two pictures pixel by pixel, leaving out every pixel inside one of
// masks (rectangles in pixels, right and bottom excluded). Pictures of
// different sizes compare nothing (sameSize false).
SImageComparison compareImages(const SRgbImage& actual, const SRgbImage& expected, u32 channelTolerance,
                               const std::vector<core::recti>& masks = {});

} // namespace test
} // namespace corvado

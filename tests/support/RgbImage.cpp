/*
 * Moves whole pictures between PNG files and packed 0x00RRGGBB pixels, and compares two of them.
 * Reading and writing go through libpng's simplified interface with a tightly packed buffer of
 * three bytes per pixel. compareImages walks both pictures in step, skips masked pixels and judges
 * each remaining one by its worst channel.
 */
#include "tests/support/RgbImage.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace corvado {
namespace test {

namespace {

struct SFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, SFileCloser>;

// The subtraction is done on signed values, as an unsigned one would wrap when b is larger. With
// shift 8, 0x00102030 and 0x00102530 give |32 - 37| = 5.
u32 channelDifference(u32 a, u32 b, u32 shift)
{
    const int x = static_cast<int>((a >> shift) & 0xFF);
    const int y = static_cast<int>((b >> shift) & 0xFF);
    return static_cast<u32>(std::abs(x - y));
}

// A mask from (10, 10) to (20, 20) covers x and y from 10 to 19, so masks that share an edge do
// not overlap and one of zero width covers nothing.
bool isMasked(const std::vector<core::recti>& masks, s32 x, s32 y)
{
    for (const core::recti& mask : masks)
        if (x >= mask.UpperLeftCorner.X && x < mask.LowerRightCorner.X && y >= mask.UpperLeftCorner.Y
            && y < mask.LowerRightCorner.Y)
            return true;
    return false;
}

} // namespace

bool readPngFile(const std::string& path, SRgbImage& out)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, file.get()))
        return false;
    // Set after the header is read, since that step stores the file's own format here; libpng then
    // converts to RGB while finishing the read, and PNG_IMAGE_SIZE below counts three bytes per
    // pixel.
    image.format = PNG_FORMAT_RGB;
    // Frames of a test are small; anything beyond this is not one of ours.
    if (image.width == 0 || image.height == 0 || image.width > 8192 || image.height > 8192) {
        png_image_free(&image);
        return false;
    }
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // Filled apart from out and moved at the end, so that a failed read leaves the caller's
    // picture as it was.
    SRgbImage read;
    read.resize(image.width, image.height);
    for (size_t i = 0; i < read.pixels.size(); ++i)
        read.pixels[i] = (u32(bytes[3 * i]) << 16) | (u32(bytes[3 * i + 1]) << 8) | u32(bytes[3 * i + 2]);
    out = std::move(read);
    return true;
}

bool writePngFile(const std::string& path, const SRgbImage& picture)
{
    // libpng reads width * height * 3 bytes from the buffer, so a pixel count that does not match
    // the size must not get that far.
    if (picture.isEmpty() || picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
        return false;
    std::vector<png_byte> bytes(picture.pixels.size() * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        // The casts keep the low eight bits: 0x00123456 shifted by 8 is 0x1234, which leaves 0x34
        // for green.
        bytes[3 * i] = static_cast<png_byte>(picture.pixels[i] >> 16);
        bytes[3 * i + 1] = static_cast<png_byte>(picture.pixels[i] >> 8);
        bytes[3 * i + 2] = static_cast<png_byte>(picture.pixels[i]);
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGB;
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

SImageComparison compareImages(const SRgbImage& actual, const SRgbImage& expected, u32 channelTolerance,
                               const std::vector<core::recti>& masks)
{
    SImageComparison result;
    // Two empty pictures do not count as the same size, so comparing nothing is not taken for a
    // match.
    result.sameSize = actual.width == expected.width && actual.height == expected.height && !actual.isEmpty()
                      && actual.pixels.size() == expected.pixels.size();
    if (!result.sameSize)
        return result;
    for (u32 y = 0; y < actual.height; ++y)
        for (u32 x = 0; x < actual.width; ++x) {
            if (isMasked(masks, s32(x), s32(y)))
                continue;
            ++result.compared;
            const u32 a = actual.at(x, y);
            const u32 b = expected.at(x, y);
            u32 largest = 0;
            for (u32 shift : {16u, 8u, 0u})
                largest = std::max(largest, channelDifference(a, b, shift));
            result.largestDifference = std::max(result.largestDifference, largest);
            // The tolerance itself still passes: with 8, a difference of 8 is accepted and 9 is
            // counted.
            if (largest > channelTolerance) {
                if (result.differing == 0) {
                    result.firstX = s32(x);
                    result.firstY = s32(y);
                }
                ++result.differing;
            }
        }
    return result;
}

} // namespace test
} // namespace corvado

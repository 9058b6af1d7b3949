/*
 * Turns PNG bytes in memory into tightly packed 8-bit pixels, then into an Irrlicht image.
 * decodePng checks header and size, sets up the libpng reader and runs decodeInto, which pulls its
 * input through readBytes. A libpng error stores its text and jumps back to decodeInto's setjmp,
 * so it ends as a plain false return. makeIrrlichtImage later hands the finished buffer to the
 * image.
 */
#include "engine/platform/graphics/PngDecoder.h"

#include "engine/platform/graphics/ImageHeaders.h"

#include <irrlicht/IImage.h>
#include <irrlicht/IVideoDriver.h>

#include <png.h>

#include <cstring>
#include <vector>

namespace corvado {

namespace {

const size_t SIGNATURE_BYTES = 8;

struct SSource {
    const u8* data;
    size_t size;
    size_t at;
};

// libpng's errors end the decode through its jump buffer; the text is kept.
void onError(png_structp png, png_const_charp message)
{
    std::string* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message ? message : "PNG error";
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep target, png_size_t length)
{
    SSource* source = static_cast<SSource*>(png_get_io_ptr(png));
    // at never passes size, so the subtraction cannot wrap: with size 100 and at 90, a request for
    // 16 bytes is refused.
    if (length > source->size - source->at)
        png_error(png, "Read beyond the end of the file");
    std::memcpy(target, source->data + source->at, length);
    source->at += length;
}

// What setjmp may leave: everything that outlives a jump is reached through
// this, not through locals changed after the setjmp.
struct SDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<u8[]> pixels;
    std::vector<png_bytep> rows;
    // Runs in decodePng's frame, outside the jump, so the reader is freed on success and failure
    // alike; a null png makes the call do nothing.
    ~SDecode() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

bool decodeInto(SDecode& decode, SSource& source, SDecodedPng& image)
{
    png_structp png = decode.png;
    png_infop info = decode.info;
    // Gives 0 at first; png_longjmp comes back here with 1. Locals set further down may then be
    // stale, so this branch reads none.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &source, &readBytes);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    // Irrlicht's PNG loader's transformations, in its order.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    // Gray samples are scaled to the full range, so a 1-bit 1 becomes 255; the rest are only
    // spread to one per byte, since a palette index must keep its value.
    if (bitDepth < 8) {
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_expand_gray_1_2_4_to_8(png);
        else
            png_set_packing(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    const double screenGamma = 2.2;
    const double defaultGamma = 0.45455;
    int intent = 0;
    double fileGamma = defaultGamma;
    // An sRGB chunk outranks gAMA, and a file with neither gets the default. 2.2 times 0.45455 is
    // about 1, which leaves the values practically unchanged.
    if (png_get_sRGB(png, info, &intent) || !png_get_gAMA(png, info, &fileGamma))
        fileGamma = defaultGamma;
    png_set_gamma(png, screenGamma, fileGamma);
    // Applies the transformations to info, so the second png_get_IHDR describes the output: a
    // 4-bit palette file with transparency now reads as 8-bit RGB with alpha.
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    const bool alpha = colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    const size_t pixelBytes = alpha ? 4 : 3;
    // Irrlicht's A8R8G8B8 is a little-endian word: blue first.
    if (alpha)
        png_set_bgr(png);
    if (bitDepth != 8 || png_get_rowbytes(png, info) != size_t(width) * pixelBytes ||
        !imageSizeAllowed(width, height))
        png_error(png, "Unexpected PNG pixel layout");

    const size_t pitch = size_t(width) * pixelBytes;
    decode.pixels.reset(new u8[pitch * height]);
    decode.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        decode.rows[y] = decode.pixels.get() + pitch * y;
    png_read_image(png, decode.rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels still fails; image is filled
    // only after this.
    png_read_end(png, nullptr);

    image.width = width;
    image.height = height;
    image.hasAlpha = alpha;
    image.pixels = std::move(decode.pixels);
    return true;
}

} // namespace

bool decodePng(const u8* data, size_t size, SDecodedPng& image, std::string& error)
{
    image = SDecodedPng();
    const SImageHeader header = readPngHeader(data, u32(size > 0xffffffffu ? 0xffffffffu : size));
    if (!data || size < SIGNATURE_BYTES || !header.recognised) {
        error = "Not a PNG file";
        return false;
    }
    if (!imageSizeAllowed(header.width, header.height)) {
        error = "Image size refused";
        return false;
    }
    SDecode decode;
    decode.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, &onError, &onWarning);
    if (decode.png)
        decode.info = png_create_info_struct(decode.png);
    if (!decode.info) {
        error = "Could not make the PNG reader";
        return false;
    }
    SSource source = {data, size, 0};
    if (!decodeInto(decode, source, image)) {
        if (error.empty())
            error = "PNG error";
        return false;
    }
    return true;
}

video::IImage* makeIrrlichtImage(video::IVideoDriver* driver, SDecodedPng& image)
{
    if (!driver || !image.pixels)
        return nullptr;
    const video::ECOLOR_FORMAT format = image.hasAlpha ? video::ECF_A8R8G8B8 : video::ECF_R8G8B8;
    const core::dimension2d<u32> size(image.width, image.height);
    // The image owns the pixels from here and frees them with delete[].
    video::IImage* made = driver->createImageFromData(format, size, image.pixels.get(), true, true);
    // Without an image the unique_ptr still owns the buffer and the reset below frees it; with one
    // it must let go, or the buffer would be freed twice.
    if (made)
        image.pixels.release();
    image = SDecodedPng();
    return made;
}

} // namespace corvado

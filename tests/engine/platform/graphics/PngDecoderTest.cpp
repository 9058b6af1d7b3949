// The worker-safe PNG decoder against Irrlicht's PNG loader (through the image
// registry): the same format and the same bytes for every kind of PNG the
// loader expands, and a clear failure for files it must not take.
#include "engine/platform/graphics/PngDecoder.h"

#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/graphics/CImage.h"
#include "engine/platform/graphics/CImageLoaderRegistry.h"
#include "tests/engine/platform/graphics/ImageFileBytes.h"

#include <irrlicht/IImage.h>

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>
#include <vector>

namespace corvado {
namespace {

using testing::pngChunk;
using testing::putBigEndian;

// Five pixels make packed rows end inside a byte, with 5 bits at depth 1 and 20 bits at depth 4,
// so padding bits are covered too.
const u32 frameWidth = 5;
const u32 frameHeight = 3;

// One PNG variant for pngOf to build. The depth and colour type go straight into the header, so
// they have to be a pair the PNG format allows.
struct SPngKind {
    const char* name;
    u8 bitDepth;
    u8 colourType;
    std::string extraChunks; // between IHDR and IDAT, made by chunk()
};

std::string chunk(const char* type, const std::string& data)
{
    std::string out;
    pngChunk(out, type, data);
    return out;
}

u32 channelsOf(u8 colourType)
{
    switch (colourType) {
    case 0: return 1; // gray
    case 2: return 3; // RGB
    case 3: return 1; // palette
    case 4: return 2; // gray and alpha
    default: return 4; // RGBA
    }
}

// A frameWidth x frameHeight file of the kind, every sample a different value.
std::string pngOf(const SPngKind& kind)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBigEndian(header, frameWidth);
    putBigEndian(header, frameHeight);
    header += char(kind.bitDepth);
    header += char(kind.colourType);
    // The explicit length is needed because a string of zero bytes would otherwise be taken as
    // empty. The bytes are the compression method, the filter method and no interlacing.
    header += std::string("\x00\x00\x00", 3);
    pngChunk(png, "IHDR", header);
    // Palette, transparency and gamma chunks have to precede the pixel data, and tRNS has to
    // follow PLTE.
    png += kind.extraChunks;
    // Samples are packed and each row is rounded up to whole bytes: RGBA at 16 bits gives 5 * 4 *
    // 16 = 320 bits or 40 bytes, a 4-bit palette gives 20 bits or 3 bytes.
    const u32 rowBits = frameWidth * channelsOf(kind.colourType) * kind.bitDepth;
    const u32 rowBytes = (rowBits + 7) / 8;
    std::string raw;
    u32 value = 7;
    for (u32 y = 0; y < frameHeight; ++y) {
        raw += '\0'; // no filter
        for (u32 i = 0; i < rowBytes; ++i) {
            // A fixed recurrence makes the file the same on each run. From 7 come 552 and 40337,
            // which the shift turns into bytes 69 and 178; later unsigned overflow simply wraps.
            value = value * 73 + 41;
            u8 byte = u8(value >> 3);
            if (kind.colourType == 3 && kind.bitDepth == 8)
                byte %= 4; // inside the palette
            raw += char(byte);
        }
    }
    std::vector<Bytef> packed(compressBound(uLong(raw.size())));
    // Goes in as the buffer's capacity and comes back as the compressed length, so the chunk takes
    // packedSize bytes, not packed.size().
    uLongf packedSize = uLongf(packed.size());
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
    pngChunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    pngChunk(png, "IEND", "");
    return png;
}

// gAMA holds gamma times 100000, so 100000 means 1.0 and 45455 about 1/2.2.
std::string gammaChunk(unsigned long gamma)
{
    std::string data;
    putBigEndian(data, gamma);
    return chunk("gAMA", data);
}

// Sixteen entries, so a 4-bit index is valid without reduction. Must stay above KINDS, which
// copies it: these objects are initialised in order of definition.
const std::string palette = chunk("PLTE", std::string("\x10\x20\x30\x90\x80\x70\xff\x00\x7f\x01\x02\x03"
                                                      "\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff"
                                                      "\x12\x34\x56\x65\x43\x21\x0f\xf0\x0f\xf0\x0f\xf0"
                                                      "\x11\x22\x33\x33\x22\x11\x5a\x5a\x5a\xa5\xa5\xa5",
                                                      48));

// Tests also pick entries by position, 0 for plain 8-bit RGBA and 10 for the palette with
// transparency, so new kinds belong at the end.
const SPngKind KINDS[] = {
    {"RGBA 8", 8, 6, ""},
    {"RGB 8", 8, 2, ""},
    {"RGBA 16", 16, 6, ""},
    {"RGB 16", 16, 2, ""},
    {"gray 8", 8, 0, ""},
    {"gray 1", 1, 0, ""},
    {"gray 4 with transparency", 4, 0, chunk("tRNS", std::string("\x00\x03", 2))},
    {"gray and alpha 8", 8, 4, ""},
    {"palette 8", 8, 3, palette},
    {"palette 4", 4, 3, palette},
    {"palette 8 with transparency", 8, 3, palette + chunk("tRNS", std::string("\x00\x80\xff", 3))},
    {"RGB 8 with transparency", 8, 2, chunk("tRNS", std::string("\x00\x10\x00\x20\x00\x30", 6))},
    {"RGB 8, linear gamma", 8, 2, gammaChunk(100000)},
    {"RGBA 8, gamma 1/2.2", 8, 6, gammaChunk(45455)},
    {"RGB 8, sRGB", 8, 2, chunk("sRGB", std::string("\x00", 1))},
};

CImage* loadThroughRegistry(const std::string& bytes)
{
    CSharedRef<CMemoryReadFile> file(new CMemoryReadFile(bytes.data(), long(bytes.size()), "picture.png", false));
    return CImageLoaderRegistry::Instance().loadImage(file.get(), CContentKey(nullptr, "picture.png"));
}

TEST(PngDecoder, GivesTheRegistrysImageForEveryKind)
{
    video::IVideoDriver* driver = CImageLoaderRegistry::Instance().getNullDriver();
    ASSERT_NE(nullptr, driver);
    for (const SPngKind& kind : KINDS) {
        SCOPED_TRACE(kind.name);
        const std::string bytes = pngOf(kind);
        CSharedRef<CImage> expected(loadThroughRegistry(bytes));
        ASSERT_TRUE(expected);
        const video::IImage* want = expected->getImage();

        SDecodedPng decoded;
        std::string error;
        ASSERT_TRUE(decodePng(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), decoded, error)) << error;
        EXPECT_EQ(want->getColorFormat() == video::ECF_A8R8G8B8, decoded.hasAlpha);
        video::IImage* made = makeIrrlichtImage(driver, decoded);
        ASSERT_NE(nullptr, made);
        // makeIrrlichtImage takes the pixel buffer over and leaves decoded without one.
        EXPECT_FALSE(decoded.pixels);
        EXPECT_EQ(want->getColorFormat(), made->getColorFormat());
        ASSERT_EQ(want->getDimension(), made->getDimension());
        ASSERT_EQ(want->getPitch(), made->getPitch());
        // The byte count comes from the expected image alone. The assertions on size and pitch
        // stop the test first if they differ; otherwise memcmp could read past the end of made.
        const size_t size = size_t(want->getPitch()) * want->getDimension().Height;
        EXPECT_EQ(0, std::memcmp(const_cast<video::IImage*>(want)->lock(), made->lock(), size));
        const_cast<video::IImage*>(want)->unlock();
        made->unlock();
        made->drop();
    }
}

TEST(PngDecoder, RefusesWhatItMustNotTake)
{
    const std::string good = pngOf(KINDS[0]);
    // In good the signature takes 8 bytes and IHDR 25, so the IDAT data starts at 41: the damaged
    // case keeps the IDAT length and type and overwrites the rest. Cutting 20 bytes removes the
    // 12-byte IEND, the 4-byte IDAT checksum and the last 4 data bytes. A null error means that
    // any non-empty message will do.
    const struct {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"not a PNG", "BM" + std::string(64, '\0'), "Not a PNG file"},
        {"a bare signature", good.substr(0, 8), "Not a PNG file"},
        {"a size over the limit", testing::pngClaiming(65536, 65536), "Image size refused"},
        {"a zero width", testing::pngClaiming(0, 4), "Image size refused"},
        {"cut inside its pixels", good.substr(0, good.size() - 20), nullptr},
        {"damaged pixel data", good.substr(0, 41) + std::string(good.size() - 41, '\x5a'), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SDecodedPng decoded;
        std::string error;
        EXPECT_FALSE(decodePng(reinterpret_cast<const u8*>(c.bytes.data()), c.bytes.size(), decoded, error));
        EXPECT_FALSE(decoded.pixels);
        EXPECT_FALSE(error.empty());
        if (c.error) {
            EXPECT_EQ(c.error, error);
        }
        // A failed decode holds no pixels, and making an image from it has to give null.
        EXPECT_EQ(nullptr, makeIrrlichtImage(CImageLoaderRegistry::Instance().getNullDriver(), decoded));
    }
}

TEST(PngDecoder, DecodesOnSeveralThreadsAtOnce)
{
    const std::string bytes = pngOf(KINDS[10]);
    SDecodedPng first;
    std::string error;
    ASSERT_TRUE(decodePng(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), first, error));
    const size_t size = size_t(first.width) * first.height * first.bytesPerPixel();
    std::vector<std::future<bool>> workers;
    // The async policy forces separate threads; a deferred task would run inside get() on this
    // one. The workers share bytes, first and size by reference and only read them, while each
    // round decodes into its own objects.
    for (int i = 0; i < 4; ++i)
        workers.push_back(std::async(std::launch::async, [&] {
            bool same = true;
            for (int round = 0; round < 50 && same; ++round) {
                SDecodedPng decoded;
                std::string why;
                // The comparison runs only after a successful decode, as there are no pixels
                // otherwise.
                same = decodePng(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), decoded, why) &&
                       std::memcmp(decoded.pixels.get(), first.pixels.get(), size) == 0;
            }
            return same;
        }));
    for (std::future<bool>& worker : workers)
        EXPECT_TRUE(worker.get());
}

} // namespace
} // namespace corvado

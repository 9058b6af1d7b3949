#include "engine/platform/graphics/ImageDecoders.h"

#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CIrrFileAdapters.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/graphics/CImageLoaderRegistry.h"
#include "tests/engine/platform/files/TestFiles.h"

#include <irrlicht/IImage.h>
#include <irrlicht/IVideoDriver.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace corvado {
namespace {

using Bytes = std::vector<u8>;
using Decode = video::IImage* (*)(video::IVideoDriver*, const u8*, u32);

video::IVideoDriver* driver()
{
    return CImageLoaderRegistry::Instance().getNullDriver();
}

video::SColor patternAt(u32 x, u32 y)
{
    return video::SColor(255, (x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255);
}

// Irrlicht's own writer's bytes for a pattern 13 wide (row padding), or 14
// for PCX: Irrlicht's PCX writer leaves out the pad byte of odd-width lines
// that its header announces.
u32 widthFor(const char* extension)
{
    return std::string(extension) == "pcx" ? 14 : 13;
}

Bytes writtenByIrrlicht(const char* extension)
{
    const u32 width = widthFor(extension);
    video::IImage* image = driver()->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(width, 7));
    for (u32 y = 0; y < 7; ++y)
        for (u32 x = 0; x < width; ++x)
            image->setPixel(x, y, patternAt(x, y));
    testing::CTempFolder folder;
    const core::stringc path = folder.at(std::string("image.") + extension);
    const bool written = driver()->writeImageToFile(image, path, 100);
    image->drop();
    EXPECT_TRUE(written) << extension;
    const std::string text = folder.read(std::string("image.") + extension);
    return Bytes(text.begin(), text.end());
}

void put16(Bytes& b, u32 v)
{
    b.push_back(u8(v));
    b.push_back(u8(v >> 8));
}

void put32(Bytes& b, u32 v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// An 8-bit BMP of the given size, palette entries 0 to 3 and its pixel data.
Bytes bmp8(s32 width, s32 height, u32 compression, const Bytes& pixels)
{
    Bytes b = {'B', 'M'};
    put32(b, u32(14 + 40 + 16 + pixels.size()));
    put32(b, 0);
    put32(b, 14 + 40 + 16);
    put32(b, 40);
    put32(b, u32(width));
    put32(b, u32(height));
    put16(b, 1);
    put16(b, 8);
    put32(b, compression);
    put32(b, u32(pixels.size()));
    put32(b, 0);
    put32(b, 0);
    put32(b, 4);
    put32(b, 0);
    const u8 palette[] = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}; // BGRx: black, red, green, blue
    b.insert(b.end(), palette, palette + 16);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

u32 argbAt(video::IImage* image, u32 x, u32 y)
{
    return image->getPixel(x, y).color;
}

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Every Netpbm kind, plain and raw, with comments, a maximum other than 255
// and two-byte samples: a 2 x 2 picture each, read row by row.
TEST(ImageDecoders, NetpbmKindsReadTheirSamples)
{
    const u32 black = 0xff000000, white = 0xffffffff;
    const struct {
        const char* name;
        std::string bytes;
        u32 pixels[4];
    } cases[] = {
        {"P1", "P1\n# bits\n2 2\n1 0\n0 1\n", {black, white, white, black}},
        {"P1 packed", "P1 2 2 1001", {black, white, white, black}},
        {"P4", std::string("P4 2 2\n\x80\x40", 9), {black, white, white, black}},
        {"P2", "P2 2 2 15\n0 15\n5 10\n", {black, white, 0xff555555, 0xffaaaaaa}},
        {"P5", std::string("P5 2 2 255\n\x00\xff\x10\x20", 15), {black, white, 0xff101010, 0xff202020}},
        {"P5 wide", std::string("P5 2 1 65535\n\xff\xff\x00\x00", 17), {white, black}},
        {"P3", "P3 2 1 255 255 0 0  0 0 255", {0xffff0000, 0xff0000ff}},
        {"P6", std::string("P6\n2 1\n255\n\x10\x20\x30\x40\x50\x60", 17), {0xff102030, 0xff405060}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = bytesOf(c.bytes);
        ASSERT_TRUE(looksLikePnm(bytes.data(), u32(bytes.size())));
        video::IImage* image = decodePnm(driver(), bytes.data(), u32(bytes.size()));
        ASSERT_NE(nullptr, image);
        const core::dimension2d<u32> size = image->getDimension();
        for (u32 i = 0; i < size.Width * size.Height; ++i)
            EXPECT_EQ(c.pixels[i], argbAt(image, i % size.Width, i / size.Width)) << i;
        image->drop();
    }
}

TEST(ImageDecoders, NetpbmFilesShortOfTheirSamplesOrWithBadHeadersGiveNull)
{
    const std::string cases[] = {
        "P1 2 2 1 0 0",
        std::string("P4 9 2\n\xff\xff\xff", 10),
        "P2 2 2 255\n1 2 3",
        std::string("P5 2 2 255\n\x01\x02\x03", 14),
        std::string("P5 2 2 256\n\x01\x02\x03\x04\x05\x06\x07", 18),
        std::string("P6 2 1 255\n\x01\x02\x03\x04\x05", 16),
        "P3 1 1 0\n0 0 0\n",
        "P3 1 1 70000\n0 0 0\n",
        "P21 1 255\n0\n",
        "P2 1",
        "P7 1 1 255\n0\n",
        "P2 0 1 255\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const Bytes bytes = bytesOf(text);
        EXPECT_EQ(nullptr, decodePnm(driver(), bytes.data(), u32(bytes.size())));
    }
}

TEST(ImageDecoders, ReadWhatIrrlichtsWritersWrite)
{
    const struct {
        const char* extension;
        Decode decode;
        bool (*recognise)(const u8*, u32);
        bool lossy;
    } cases[] = {
        {"bmp", &decodeBmp, &looksLikeBmp, false},
        {"tga", &decodeTga, &looksLikeTga, false},
        {"pcx", &decodePcx, &looksLikePcx, false},
        {"jpg", &decodeJpeg, &looksLikeJpeg, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const Bytes bytes = writtenByIrrlicht(c.extension);
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(c.recognise(bytes.data(), u32(bytes.size())));
        video::IImage* image = c.decode(driver(), bytes.data(), u32(bytes.size()));
        ASSERT_NE(nullptr, image);
        ASSERT_EQ(core::dimension2d<u32>(widthFor(c.extension), 7), image->getDimension());
        // A lossy file is compared with Irrlicht's own decoding of it (sound
        // on an intact file), the others with the picture itself.
        video::IImage* reference = nullptr;
        if (c.lossy) {
            CSharedRef<CMemoryReadFile> file(new CMemoryReadFile(bytes.data(), long(bytes.size()), "a.jpg", false));
            CIrrReadFileAdapter* source = new CIrrReadFileAdapter(file.get());
            reference = driver()->createImageFromFile(source);
            source->drop();
            ASSERT_NE(nullptr, reference);
        }
        for (u32 y = 0; y < 7; ++y)
            for (u32 x = 0; x < widthFor(c.extension); ++x) {
                const video::SColor got = image->getPixel(x, y);
                const video::SColor want = reference ? reference->getPixel(x, y) : patternAt(x, y);
                ASSERT_EQ(want.color, got.color) << x << "," << y;
            }
        if (reference)
            reference->drop();
        image->drop();
    }
}

TEST(ImageDecoders, BmpPaletteRowsAndRunLengths)
{
    // 3x2, bottom-up; rows padded to 4 bytes.
    const Bytes plain = bmp8(3, 2, 0, {1, 2, 3, 0, 3, 2, 1, 0});
    video::IImage* image = decodeBmp(driver(), plain.data(), u32(plain.size()));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(0xff0000ffu, argbAt(image, 0, 0)); // top row is the last stored
    EXPECT_EQ(0xffff0000u, argbAt(image, 0, 1));
    EXPECT_EQ(0xff00ff00u, argbAt(image, 1, 1));
    image->drop();

    // Top-down (negative height).
    const Bytes topDown = bmp8(3, -2, 0, {1, 2, 3, 0, 3, 2, 1, 0});
    image = decodeBmp(driver(), topDown.data(), u32(topDown.size()));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(0xffff0000u, argbAt(image, 0, 0));
    image->drop();

    // RLE8: a run of three 2s, end of line, an absolute run 1 3 2 (padded), end.
    const Bytes rle = bmp8(3, 2, 1, {3, 2, 0, 0, 0, 3, 1, 3, 2, 0, 0, 1});
    image = decodeBmp(driver(), rle.data(), u32(rle.size()));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(0xff00ff00u, argbAt(image, 2, 1));
    EXPECT_EQ(0xffff0000u, argbAt(image, 0, 0));
    EXPECT_EQ(0xff0000ffu, argbAt(image, 1, 0));
    image->drop();

    // Runs that overshoot the picture are cut, never written past it.
    const Bytes overshoot = bmp8(3, 2, 1, {255, 1, 255, 1, 0, 2, 200, 200, 9, 3, 0, 1});
    image = decodeBmp(driver(), overshoot.data(), u32(overshoot.size()));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(0xffff0000u, argbAt(image, 2, 1));
    image->drop();
}

TEST(ImageDecoders, TgaRunLengthsAndOrigin)
{
    // 2x2 true-colour RLE, top-left origin: a run of 3 red, one raw blue.
    Bytes b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(b, 2);
    put16(b, 2);
    b.push_back(24);
    b.push_back(0x20);
    const u8 data[] = {0x82, 0, 0, 255, 0x00, 255, 0, 0};
    b.insert(b.end(), data, data + sizeof data);
    video::IImage* image = decodeTga(driver(), b.data(), u32(b.size()));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(0xffff0000u, argbAt(image, 1, 0));
    EXPECT_EQ(0xffff0000u, argbAt(image, 0, 1));
    EXPECT_EQ(0xff0000ffu, argbAt(image, 1, 1));
    image->drop();

    // Bottom-left origin: the first pixels stored are the bottom row.
    b[17] = 0;
    image = decodeTga(driver(), b.data(), u32(b.size()));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(0xff0000ffu, argbAt(image, 1, 0));
    image->drop();

    // A run longer than the picture is refused.
    b[18] = 0x87;
    EXPECT_EQ(nullptr, decodeTga(driver(), b.data(), u32(b.size())));
}

TEST(ImageDecoders, DamagedFilesNeverReachOutsideTheirBuffers)
{
    // Every cut of each file, and random bytes changed in the headers and the
    // data; run under AddressSanitizer, any stray access fails the build.
    Bytes rleBmp = bmp8(3, 2, 1, {3, 2, 0, 0, 0, 3, 1, 3, 2, 0, 0, 1});
    const struct {
        const char* name;
        Decode decode;
        Bytes bytes;
    } cases[] = {
        {"bmp", &decodeBmp, writtenByIrrlicht("bmp")}, {"rle bmp", &decodeBmp, rleBmp},
        {"tga", &decodeTga, writtenByIrrlicht("tga")}, {"pcx", &decodePcx, writtenByIrrlicht("pcx")},
        {"jpg", &decodeJpeg, writtenByIrrlicht("jpg")},
    };
    std::srand(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t cut = 0; cut < c.bytes.size(); ++cut) {
            Bytes part(c.bytes.begin(), c.bytes.begin() + long(cut));
            if (video::IImage* image = c.decode(driver(), part.data(), u32(part.size())))
                image->drop();
        }
        for (int round = 0; round < 1500; ++round) {
            Bytes changed = c.bytes;
            const size_t span = round % 2 ? changed.size() : std::min<size_t>(changed.size(), 72);
            for (int k = 0; k < 1 + round % 4; ++k)
                changed[size_t(std::rand()) % span] = u8(std::rand());
            if (video::IImage* image = c.decode(driver(), changed.data(), u32(changed.size())))
                image->drop();
        }
    }
}

TEST(ImageDecoders, OversizedDimensionsAreRefused)
{
    const Bytes wide = bmp8(20000, 1, 0, {});
    EXPECT_EQ(nullptr, decodeBmp(driver(), wide.data(), u32(wide.size())));
    const Bytes negative = bmp8(-5, 1, 0, {0, 0, 0, 0});
    EXPECT_EQ(nullptr, decodeBmp(driver(), negative.data(), u32(negative.size())));
    // 3x2 claims more rows than the data holds.
    const Bytes shortRows = bmp8(3, 9, 0, {1, 2, 3, 0});
    EXPECT_EQ(nullptr, decodeBmp(driver(), shortRows.data(), u32(shortRows.size())));

    // A PCX of 1x16384 pixels whose lines claim 65535 bytes in four planes
    // (4 GiB of lines) from 51 bytes of runs: refused before the lines are made.
    Bytes pcx(128, 0);
    pcx[0] = 0x0a, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    pcx[10] = 0xff, pcx[11] = 0x3f; // yMax 16383
    pcx[65] = 4, pcx[66] = 0xff, pcx[67] = 0xff;
    for (int i = 0; i < 51; ++i)
        pcx.push_back(i % 2 ? 7 : 0xff);
    EXPECT_EQ(nullptr, decodePcx(driver(), pcx.data(), u32(pcx.size())));
}

} // namespace
} // namespace corvado

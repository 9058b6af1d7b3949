/*
 * Writes a small two-coloured image through the image loader registry into memory, loads the bytes
 * back under various names and compares size and colours. Loading is tried by extension and by
 * content, while writing needs a writer for the extension. Damaged, cut and made-up files check
 * what is shown in part, what gives null, and which sizes are refused from the header alone. The
 * builder functions make headers that claim a size without holding the pixels for it.
 */
#include "engine/platform/graphics/CImageLoaderRegistry.h"

#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/files/CMemoryWriteFile.h"
#include "engine/platform/graphics/CImage.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/engine/platform/graphics/ImageFileBytes.h"

#include <irrlicht/IImage.h>
#include <irrlicht/IVideoDriver.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace corvado {
namespace {

using testing::CLogCapture;
using testing::pngClaiming;

const u32 imageSide = 16;
const video::SColor LEFT(255, 200, 40, 30);
const video::SColor RIGHT(255, 20, 60, 220);

// An image whose left half and right half differ, so a loaded copy shows it
// is the same picture and not just the same size.
video::IImage* makeImage()
{
    // The registry's null driver creates the image, so these tests need no window or graphics
    // device.
    video::IVideoDriver* driver = CImageLoaderRegistry::Instance().getNullDriver();
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(imageSide, imageSide));
    for (u32 y = 0; y < imageSide; ++y)
        for (u32 x = 0; x < imageSide; ++x)
            image->setPixel(x, y, x < imageSide / 2 ? LEFT : RIGHT);
    return image;
}

// The bytes the registry writes for fileName, or "" when it reports failure.
std::string writeBytes(const char* fileName, s32 quality = CImageLoaderRegistry::defaultQuality,
                       bool* reported = nullptr)
{
    // The buffer is declared before the file that writes into it and so outlives it. Its 256 KiB
    // are far more than a 16x16 picture takes.
    std::vector<u8> memory(256 * 1024);
    video::IImage* image = makeImage();
    CSharedRef<CMemoryWriteFile> file(
        new CMemoryWriteFile(memory.data(), long(memory.size()), core::stringc(fileName), false));
    const bool ok = CImageLoaderRegistry::Instance().writeImage(file.get(), image, quality);
    image->drop();
    if (reported)
        *reported = ok;
    // The write position gives the length. Image data contains zero bytes, so the string must not
    // be built from a terminator.
    return std::string(reinterpret_cast<const char*>(memory.data()), size_t(file->getPos()));
}

CImage* load(const std::string& bytes, const char* fileName)
{
    // The file reads straight from the string, which has to live until loadImage returns. The name
    // serves both to choose a loader and as the key of the image; the callers put the result in a
    // CSharedRef.
    CSharedRef<CMemoryReadFile> file(new CMemoryReadFile(bytes.data(), long(bytes.size()), fileName, false));
    return CImageLoaderRegistry::Instance().loadImage(file.get(), CContentKey(nullptr, fileName));
}

bool closeTo(video::SColor a, video::SColor b, s32 tolerance)
{
    // The channels are made signed before subtracting, because 20 - 200 would wrap as unsigned
    // numbers. Alpha is not compared, as formats such as JPEG and PPM carry none.
    return std::abs(s32(a.getRed()) - s32(b.getRed())) <= tolerance
        && std::abs(s32(a.getGreen()) - s32(b.getGreen())) <= tolerance
        && std::abs(s32(a.getBlue()) - s32(b.getBlue())) <= tolerance;
}

void expectSamePicture(const CImage* image, s32 tolerance)
{
    // ASSERT macros return from the function they stand in, so this one must return void, and a
    // failure here does not end the calling test.
    ASSERT_NE(nullptr, image);
    const core::dimension2d<u32> size = image->getImage()->getDimension();
    ASSERT_EQ(imageSide, size.Width);
    ASSERT_EQ(imageSide, size.Height);
    // Columns 2 and 13 lie well away from the border at x = 8, where a lossy format may mix the
    // two colours.
    EXPECT_TRUE(closeTo(LEFT, image->getImage()->getPixel(2, 8), tolerance));
    EXPECT_TRUE(closeTo(RIGHT, image->getImage()->getPixel(imageSide - 3, 8), tolerance));
}

TEST(CImageLoaderRegistry, HoldsIrrlichtsLoadersAndWriters)
{
    const CImageLoaderRegistry& registry = CImageLoaderRegistry::Instance();
    ASSERT_NE(nullptr, registry.getNullDriver());
    // BMP, JPEG, TGA, PCX, PNG, WAL, PPM; writers BMP, JPEG, TGA, PCX, PNG, PPM.
    EXPECT_EQ(7u, registry.getLoaderCount());
    // The PCX writer counts as one of the six, although writing a PCX reports false further down.
    EXPECT_EQ(6u, registry.getWriterCount());
}

TEST(CImageLoaderRegistry, WrittenImagesLoadBackByTheirExtension)
{
    // JPEG is lossy and gets a tolerance of 12 per channel; the others must return the exact
    // colours. "A.PNG" shows that the case of the extension does not matter.
    const struct {
        const char* name;
        s32 tolerance;
    } cases[] = {{"a.png", 0}, {"a.bmp", 0}, {"a.tga", 0}, {"a.ppm", 0}, {"a.jpg", 12}, {"A.PNG", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool written = false;
        const std::string bytes = writeBytes(c.name, CImageLoaderRegistry::defaultQuality, &written);
        ASSERT_TRUE(written);
        ASSERT_FALSE(bytes.empty());
        CSharedRef<CImage> image(load(bytes, c.name));
        expectSamePicture(image.get(), c.tolerance);
    }
}

TEST(CImageLoaderRegistry, JpegNamedLikePngIsFoundByProbingItsContent)
{
    const std::string jpeg = writeBytes("shot.jpg");
    ASSERT_FALSE(jpeg.empty());
    CLogCapture log;
    CSharedRef<CImage> image(load(jpeg, "textures/picture.png"));
    expectSamePicture(image.get(), 12);
    // The key keeps the name that was asked for, whatever format the content turned out to have.
    EXPECT_EQ(core::stringc("textures/picture.png"), image->getKey().getName());
    EXPECT_EQ(CContentKey(nullptr, "textures/picture.png").nameId, image->getKey().nameId);
}

TEST(CImageLoaderRegistry, UnknownExtensionIsLoadedByContent)
{
    // In "folder.v2/picture" the dot belongs to the folder, so the name has no extension and the
    // content has to decide.
    const struct {
        const char* written;
        const char* readAs;
        s32 tolerance;
    } cases[] = {
        {"a.png", "picture.dat", 0},
        {"a.bmp", "picture.xyz", 0},
        {"a.jpg", "picture", 12},
        {"a.ppm", "folder.v2/picture", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readAs);
        CSharedRef<CImage> image(load(writeBytes(c.written), c.readAs));
        expectSamePicture(image.get(), c.tolerance);
    }
}

TEST(CImageLoaderRegistry, UnreadableContentGivesNull)
{
    const std::string png = writeBytes("a.png");
    const std::string jpeg = writeBytes("a.jpg");
    // The cuts fall at different depths. Twelve bytes of a PNG are its 8-byte signature and the
    // length of the first chunk, while half a PNG has its whole header but lacks pixel data.
    // Twelve bytes of a BMP do not even fill its 14-byte file header.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.png", ""},
        {"noise.png", std::string(300, '\x5a')},
        {"noise.dat", std::string(300, '\x5a')},
        {"half.png", png.substr(0, png.size() / 2)},
        {"header.png", png.substr(0, 12)},
        {"header.jpg", jpeg.substr(0, 12)},
        {"header.bmp", std::string("BM") + std::string(10, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSharedRef<CImage> image(load(c.bytes, c.name));
        EXPECT_EQ(nullptr, image.get());
    }
    EXPECT_EQ(nullptr, CImageLoaderRegistry::Instance().loadImage(nullptr, CContentKey()));
}

// A JPEG that decodes in part (cut, or with bytes where none belong) is shown
// as far as it reads, with one line naming the file and libjpeg's warning.
TEST(CImageLoaderRegistry, ADamagedJpegIsShownAndNamedInTheLog)
{
    const std::string jpeg = writeBytes("a.jpg");
    // Cut halfway through the picture's coded data, after every table.
    const size_t scan = jpeg.find("\xff\xda");
    ASSERT_NE(std::string::npos, scan);
    const std::string damaged = "Damaged image file, shown as far as it reads";
    // The cut keeps half of what follows the scan marker: with the marker at 600 in a file of 700
    // bytes, 650 remain. The junk goes before the last two bytes, which are the end marker, so the
    // decoder meets it after the picture data.
    const struct {
        const char* name;
        std::string bytes;
        const char* hint; // how the line's hint begins; empty: no line
    } cases[] = {
        {"whole.jpg", jpeg, ""},
        {"cut.jpg", jpeg.substr(0, (scan + jpeg.size()) / 2), "cut.jpg: Premature end of JPEG file"},
        {"extra.jpg", jpeg.substr(0, jpeg.size() - 2) + "junk" + jpeg.substr(jpeg.size() - 2),
         "extra.jpg: Corrupt JPEG data: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLogCapture log;
        CSharedRef<CImage> image(load(c.bytes, c.name));
        ASSERT_NE(nullptr, image.get());
        EXPECT_EQ(core::dimension2d<u32>(imageSide, imageSide), image->getImage()->getDimension());
        if (*c.hint == '\0') {
            EXPECT_EQ(0u, log.count(damaged));
            continue;
        }
        // The damage must give one line in total, not one for each warning of the decoder.
        ASSERT_EQ(1u, log.lines.size());
        EXPECT_EQ(damaged, log.lines[0].text);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The rest of libjpeg's text is left open.
        EXPECT_EQ(0u, log.lines[0].hint.rfind(c.hint, 0)) << log.lines[0].hint;
        EXPECT_EQ(1, log.lines[0].level);
    }
}

// A Quake 2 texture: 100-byte header, then the first picture's palette indices.
std::string wal(u32 width, u32 height, u32 offset, u32 pictureBytes)
{
    // Each picture byte is palette index 7. The three fields go in little-endian at bytes 32, 36
    // and 40; a width of 0x10000 becomes 00 00 01 00.
    std::string bytes(100 + pictureBytes, '\x07');
    const u32 fields[] = {width, height, offset};
    for (u32 i = 0; i < 3; ++i)
        for (u32 b = 0; b < 4; ++b)
            bytes[32 + 4 * i + b] = char((fields[i] >> (8 * b)) & 0xff);
    return bytes;
}

TEST(CImageLoaderRegistry, WalPicturesOutsideTheirFileAreRefused)
{
    // The 4x4 picture needs 16 bytes from offset 100 and so ends exactly at the end of the file,
    // the largest that fits.
    CSharedRef<CImage> fits(load(wal(4, 4, 100, 16), "wall.wal"));
    ASSERT_NE(nullptr, fits.get());
    EXPECT_EQ(core::dimension2d<u32>(4, 4), fits->getImage()->getDimension());

    // One byte less than 16 is already too short. In "wraps" the product is 2 to the power of 32,
    // which becomes 0 in 32 bits and would seem to fit. An offset of 0 would read the header as
    // pixels, and 40 bytes are less than the 100-byte header.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"short", wal(4, 4, 100, 15)},
        {"huge", wal(60000, 60000, 100, 16)},
        {"wraps", wal(0x10000, 0x10000, 100, 16)},
        {"offset past the end", wal(2, 2, 0xfffffff0u, 16)},
        {"offset inside the header", wal(4, 4, 0, 16)},
        {"no header", std::string(40, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSharedRef<CImage> image(load(c.bytes, "wall.wal"));
        EXPECT_EQ(nullptr, image.get());
    }
}

void putLittleEndian(std::string& out, u32 value, u32 bytes)
{
    // The lowest byte goes first: 40 in four bytes is 28 00 00 00 in hexadecimal.
    for (u32 i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

std::string bmpClaiming(s32 width, s32 height)
{
    std::string bmp("BM");
    // The file is a 14-byte file header, a 40-byte info header and 4 bytes of pixels, 58 in all,
    // with the pixels at offset 54. The sizes are signed in this format, so a width of -4 can be
    // written and goes out as fc ff ff ff.
    putLittleEndian(bmp, 14 + 40 + 4, 4);
    putLittleEndian(bmp, 0, 4);
    putLittleEndian(bmp, 14 + 40, 4);
    putLittleEndian(bmp, 40, 4);
    putLittleEndian(bmp, u32(width), 4);
    putLittleEndian(bmp, u32(height), 4);
    putLittleEndian(bmp, 1, 2);
    putLittleEndian(bmp, 24, 2);
    bmp += std::string(24 + 4, '\0');
    return bmp;
}

std::string tgaClaiming(u32 width, u32 height)
{
    // The length is passed because the literal starts with zero bytes and would otherwise be
    // empty. The header adds up to 3 + 9 + 4 + 2 = 18 bytes, with the width at offset 12.
    std::string tga("\0\0\2", 3);
    tga += std::string(9, '\0');
    putLittleEndian(tga, width, 2);
    putLittleEndian(tga, height, 2);
    tga += std::string("\x20\x00", 2);
    return tga + std::string(64, '\0');
}

std::string pcxClaiming(u32 width, u32 height)
{
    std::string pcx("\x0a\x05\x01\x08", 4);
    putLittleEndian(pcx, 0, 4);
    // PCX stores the last column and row, not the size, so a width of 30000 is written as 29999.
    putLittleEndian(pcx, width - 1, 2);
    putLittleEndian(pcx, height - 1, 2);
    pcx += std::string(53, '\0');
    pcx += '\x03';
    putLittleEndian(pcx, width, 2);
    // The header has 68 bytes so far and is filled up to its fixed 128, followed by 64 bytes of
    // data.
    return pcx + std::string(128 - pcx.size() + 64, '\0');
}

std::string jpegClaiming(u32 width, u32 height)
{
    std::string jpeg("\xff\xd8\xff\xe0\x00\x04\x00\x00\xff\xc0\x00\x0b\x08", 13);
    // JPEG stores its numbers with the high byte first and the height before the width, so
    // putLittleEndian does not serve here.
    jpeg.push_back(char(height >> 8));
    jpeg.push_back(char(height & 0xff));
    jpeg.push_back(char(width >> 8));
    jpeg.push_back(char(width & 0xff));
    jpeg += std::string("\x01\x01\x11\x00\xff\xd9", 6);
    return jpeg;
}

// Headers whose sizes no picture of the game has: a side of 0 or above 16384,
// or more than 64 Mi pixels (some wrap 32 bits). The registry refuses each
// before any loader sees the data, with one line naming the file.
TEST(CImageLoaderRegistry, ImpossibleSizesAreRefusedBeforeAnyLoaderSeesTheData)
{
    // The cases lie on different sides of the limits: 16385 is one above the longest side, while
    // 16384 by 16384 has allowed sides but 256 Mi pixels. 65536 by 65536 wraps to 0 in 32 bits, so
    // a 32-bit product would let it through. Greymap data named .png shows that the size is read
    // from the content and not by extension.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"logo.png", pngClaiming(65536, 65536)},
        {"wide.png", pngClaiming(16385, 1)},
        {"empty.png", pngClaiming(0, 16)},
        {"many.png", pngClaiming(16384, 16384)},
        {"pixmap.png", testing::pixmapWrappingItsSize()},
        {"greys.png", std::string("P5 65536 65536\n255\n") + std::string(4096, '\x40')},
        {"bits.pbm", std::string("P4\n100000 8\n") + std::string(4096, '\xff')},
        {"wide.bmp", bmpClaiming(20000, 2)},
        {"mirror.bmp", bmpClaiming(-4, 4)},
        {"tall.tga", tgaClaiming(1, 20000)},
        {"wide.pcx", pcxClaiming(30000, 2)},
        {"big.jpg", jpegClaiming(65535, 65535)},
        {"wall.wal", wal(0x10000, 0x10000, 100, 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLogCapture log;
        CSharedRef<CImage> image(load(c.bytes, c.name));
        EXPECT_EQ(nullptr, image.get());
        ASSERT_EQ(1u, log.count("Image size refused"));
        for (const testing::SLogLine& line : log.lines) {
            if (line.text == "Image size refused") {
                // The hint must begin with the file name; what follows it is left open.
                EXPECT_EQ(0u, line.hint.find(c.name)) << line.hint;
            }
        }
    }
}

TEST(CImageLoaderRegistry, PcxWriteReportsFalseAfterTheWritersMessage)
{
    CLogCapture log;
    // Starting from true makes sure that the false comes from the write itself.
    bool written = true;
    const std::string bytes = writeBytes("screenshots/shot.pcx", CImageLoaderRegistry::defaultQuality, &written);
    EXPECT_FALSE(written);
    EXPECT_TRUE(bytes.empty());
    ASSERT_EQ(1u, log.count("PCX writer not yet implemented. Image not written."));
}

TEST(CImageLoaderRegistry, JpegWithoutQualityIsWrittenAtFullQuality)
{
    const std::string none = writeBytes("a.jpg");
    ASSERT_FALSE(none.empty());
    // Equal bytes show that the default stands for quality 100 and is not passed on as a number of
    // its own. Quality 50 must differ and be smaller, which shows that the setting reaches the
    // writer.
    EXPECT_EQ(writeBytes("a.jpg", 100), none);
    EXPECT_NE(writeBytes("a.jpg", 50), none);
    EXPECT_LT(writeBytes("a.jpg", 50).size(), none.size());
}

TEST(CImageLoaderRegistry, WritingFailsWithoutAWriterOrImage)
{
    bool written = true;
    // Unlike loading, writing has no content to probe, so an extension without a writer, or none
    // at all, ends in failure.
    writeBytes("a.gif", CImageLoaderRegistry::defaultQuality, &written);
    EXPECT_FALSE(written);
    writeBytes("noextension", CImageLoaderRegistry::defaultQuality, &written);
    EXPECT_FALSE(written);

    // Signature, header chunk and end chunk of a PNG take 8 + 25 + 12 = 45 bytes, and the frame of
    // a data chunk 12 more, which leaves 7 for the pixels. The call with a null image comes first
    // and leaves the file to be used again.
    std::vector<u8> memory(64);
    CSharedRef<CMemoryWriteFile> file(new CMemoryWriteFile(memory.data(), long(memory.size()), "a.png", false));
    EXPECT_FALSE(CImageLoaderRegistry::Instance().writeImage(file.get(), nullptr));
    video::IImage* image = makeImage();
    EXPECT_FALSE(CImageLoaderRegistry::Instance().writeImage(nullptr, image));
    // 64 bytes hold no 16x16 PNG: the cut-short write is a failure.
    EXPECT_FALSE(CImageLoaderRegistry::Instance().writeImage(file.get(), image));
    image->drop();
}

} // namespace
} // namespace corvado

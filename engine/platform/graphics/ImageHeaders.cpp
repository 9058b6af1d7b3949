/*
 * Reads the claimed width and height from image headers without decoding or allocating anything.
 * Each reader first checks that the bytes it needs are there and look like its format, then
 * returns the size through sized(); otherwise it returns a default SImageHeader with recognised
 * false. The claimed size is reported even if absurd, and imageSizeAllowed is the separate test
 * that judges it. parsePnmHeader does the full Netpbm parse, which readPnmHeader reduces to a
 * size.
 */
#include "engine/platform/graphics/ImageHeaders.h"

#include <cstring>

namespace corvado {

namespace {

u32 le16(const u8* p)
{
    return u32(p[0]) | (u32(p[1]) << 8);
}

u32 le32(const u8* p)
{
    return le16(p) | (le16(p + 2) << 16);
}

u32 be16(const u8* p)
{
    return (u32(p[0]) << 8) | u32(p[1]);
}

u32 be32(const u8* p)
{
    return (be16(p) << 16) | be16(p + 2);
}

SImageHeader sized(u64 width, u64 height)
{
    SImageHeader header;
    header.recognised = true;
    header.width = width;
    header.height = height;
    return header;
}

// Frame headers: C0 to CF but DHT (C4), JPG (C8) and DAC (CC).
bool isFrameMarker(u8 marker)
{
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

bool isPnmSpace(u8 c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Held here, far above any size allowed: no arithmetic on it can wrap.
const u64 pnmValueCap = u64(1) << 32;

} // namespace

bool imageSizeAllowed(u64 width, u64 height)
{
    // The sides are tested first, so the product is formed only from values up to 16384 and cannot
    // overflow.
    return width > 0 && height > 0 && width <= maxImageSide && height <= maxImageSide
        && width * height <= maxImagePixels;
}

SImageHeader readBmpHeader(const u8* data, u32 size)
{
    if (size < 26 || data[0] != 'B' || data[1] != 'M')
        return SImageHeader();
    const u32 infoSize = le32(data + 14);
    if (infoSize == 12) {
        // Widened to 32 bits, so that -32768 can be negated.
        const s32 height = s16(le16(data + 20));
        return sized(le16(data + 18), u64(height < 0 ? -height : height));
    }
    if (infoSize < 40)
        return SImageHeader();
    // 64 bits for the same reason: a height of -2^31 has no positive s32.
    const s64 width = s32(le32(data + 18));
    const s64 height = s32(le32(data + 22));
    return sized(width < 0 ? 0 : u64(width), u64(height < 0 ? -height : height));
}

SImageHeader readJpegHeader(const u8* data, u32 size)
{
    if (size < 4 || data[0] != 0xff || data[1] != 0xd8)
        return SImageHeader();
    u32 at = 2;
    for (;;) {
        // As libjpeg finds markers: bytes before one are skipped, fill bytes too.
        while (at < size && data[at] != 0xff)
            ++at;
        while (at < size && data[at] == 0xff)
            ++at;
        if (at >= size)
            return SImageHeader();
        const u8 marker = data[at++];
        // Stuffed zeros, TEM, SOI and the restart markers carry no length field, so reading one
        // would misplace the walk.
        if (marker == 0x00 || marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7))
            continue; // no segment follows these
        if (marker == 0xd9 || marker == 0xda || size - at < 2)
            return SImageHeader(); // the end or the data before any frame header
        // The length includes its own two bytes, so less than 2 is impossible.
        const u32 length = be16(data + at);
        if (length < 2)
            return SImageHeader();
        if (isFrameMarker(marker)) {
            // Seven bytes reach the end of the size: length 2, precision 1, height 2, width 2.
            // Height comes before width.
            if (length < 7 || size - at < 7)
                return SImageHeader();
            return sized(be16(data + at + 5), be16(data + at + 3));
        }
        // Compared by subtraction, as at + length could wrap; at never exceeds size here.
        if (size - at < length)
            return SImageHeader();
        at += length;
    }
}

SImageHeader readTgaHeader(const u8* data, u32 size)
{
    // Without a signature, only the kinds a TGA file can be.
    if (size < 18 || data[1] > 1 || (data[2] & ~8u) < 1 || (data[2] & ~8u) > 3)
        return SImageHeader();
    return sized(le16(data + 12), le16(data + 14));
}

SImageHeader readPcxHeader(const u8* data, u32 size)
{
    if (size < 128 || data[0] != 0x0a || data[1] > 5 || data[2] != 1)
        return SImageHeader();
    const u32 xMin = le16(data + 4), yMin = le16(data + 6), xMax = le16(data + 8), yMax = le16(data + 10);
    // Corners in the wrong order give 0, which imageSizeAllowed refuses, instead of a wrapped
    // difference.
    return sized(xMax < xMin ? 0 : xMax - xMin + 1, yMax < yMin ? 0 : yMax - yMin + 1);
}

SImageHeader readPngHeader(const u8* data, u32 size)
{
    static const u8 signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 24 || std::memcmp(data, signature, 8) != 0 || be32(data + 8) != 13
        || std::memcmp(data + 12, "IHDR", 4) != 0)
        return SImageHeader();
    return sized(be32(data + 16), be32(data + 20));
}

SImageHeader readWalHeader(const u8* data, u32 size)
{
    return size < 100 ? SImageHeader() : sized(le32(data + 32), le32(data + 36));
}

bool parsePnmHeader(const u8* data, u32 size, SPnmHeader& header)
{
    if (size < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '6')
        return false;
    SPnmHeader parsed;
    parsed.kind = u32(data[1] - '0');
    const bool bitmap = parsed.kind == 1 || parsed.kind == 4;
    // The last value stays 1 for bitmaps, whose header has no maximum.
    u64 values[3] = {0, 0, 1};
    u32 at = 2;
    for (u32 i = 0; i < (bitmap ? 2u : 3u); ++i) {
        // Every token follows white space or a comment.
        const u32 before = at;
        // Repeats because white space and comments may alternate any number of times.
        for (;;) {
            while (at < size && isPnmSpace(data[at]))
                ++at;
            if (at >= size || data[at] != '#')
                break;
            while (at < size && data[at] != '\n' && data[at] != '\r')
                ++at;
        }
        // at == before means nothing separated this token from the last: "P5640" is refused.
        if (at == before || at >= size || data[at] < '0' || data[at] > '9')
            return false;
        u64 value = 0;
        for (; at < size && data[at] >= '0' && data[at] <= '9'; ++at) {
            value = value * 10 + u64(data[at] - '0');
            // Capped after each digit, so the next step is at most 2^32 * 10 + 9, well within u64.
            if (value > pnmValueCap)
                value = pnmValueCap;
        }
        values[i] = value;
    }
    // One white-space byte ends the header.
    if (at >= size || !isPnmSpace(data[at]))
        return false;
    parsed.width = values[0];
    parsed.height = values[1];
    parsed.maxValue = values[2];
    // The byte at at exists, so dataOffset is at most size and may equal it when no samples
    // follow.
    parsed.dataOffset = at + 1;
    // Copied only on success; after a failure the caller's header is unchanged.
    header = parsed;
    return true;
}

SImageHeader readPnmHeader(const u8* data, u32 size)
{
    SPnmHeader header;
    return parsePnmHeader(data, size, header) ? sized(header.width, header.height) : SImageHeader();
}

} // namespace corvado

#pragma once
// Image files made byte by byte for the tests, among them the two kinds that
// once crashed the game: a PNG whose header claims more pixels than 32 bits
// count, and a PPM header in a file named like a PNG.
#include <zlib.h>

#include <string>
#include <vector>

namespace corvado {
namespace testing {

inline void putBigEndian(std::string& out, unsigned long value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

inline void pngChunk(std::string& out, const char* type, const std::string& data)
{
    putBigEndian(out, data.size());
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    putBigEndian(out, crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
}

// An 8-bit RGBA PNG whose header claims width x height, holding one zero row
// of that width: enough for a loader that trusts the header to write it.
inline std::string pngClaiming(unsigned long width, unsigned long height)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    header += std::string("\x08\x06\x00\x00\x00", 5);
    pngChunk(png, "IHDR", header);
    const std::string row(static_cast<size_t>(width) * 4 + 1, '\0');
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(row.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(row.data()), static_cast<uLong>(row.size()), 9);
    pngChunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    pngChunk(png, "IEND", "");
    return png;
}

// A raw PPM header of 21846 x 65536 pixels: 3 bytes each wrap 32 bits to
// 131072, which follow.
inline std::string pixmapWrappingItsSize()
{
    return "P6 21846 65536\n255\n" + std::string(131072, '\x40');
}

} // namespace testing
} // namespace corvado

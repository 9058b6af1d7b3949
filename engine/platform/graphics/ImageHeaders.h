#pragma once
// The picture sizes that image files claim, read from their headers alone, so
// that the image registry can refuse an impossible size before any decoder
// (ours or Irrlicht's) allocates for it. Pure functions over bytes in memory.
// Any thread.
#include "engine/core/Types.h"

namespace corvado {

// The largest image the engine makes: sides up to 16384, 64 Mi pixels.
const u32 maxImageSide = 16384;
const u64 maxImagePixels = u64(1) << 26;

// Not 0 on either side, no side above maxImageSide, at most
// maxImagePixels pixels.
bool imageSizeAllowed(u64 width, u64 height);

// What a header says. recognised: the bytes begin as the format's files do
// and hold the whole header; width and height are then the claimed size
// (a negative BMP width counts as 0).
struct SImageHeader {
    bool recognised = false;
    u64 width = 0;
    u64 height = 0;
};

SImageHeader readBmpHeader(const u8* data, u32 size);
// The first frame header (SOFn) after the start marker, found by walking the
// marker segments.
SImageHeader readJpegHeader(const u8* data, u32 size);
// TGA has no signature: 18 bytes with a colour map type of 0 or 1 and an
// image type of 1 to 3 or 9 to 11.
SImageHeader readTgaHeader(const u8* data, u32 size);
SImageHeader readPcxHeader(const u8* data, u32 size);
// The signature followed by the IHDR chunk, which must come first.
SImageHeader readPngHeader(const u8* data, u32 size);
// Quake 2 WAL: a 100-byte header without signature.
SImageHeader readWalHeader(const u8* data, u32 size);
// Netpbm P1 to P6: the magic, then width and height as decimal tokens
// between white space and comments.
SImageHeader readPnmHeader(const u8* data, u32 size);

// The whole Netpbm header, for its decoder. kind: 1 to 6 (P1 ... P6);
// maxValue: 1 for the bitmaps (P1, P4); dataOffset: the first byte of the
// samples (after the one white-space byte that ends a binary header).
// Values too large to matter are held at 2^32.
struct SPnmHeader {
    u32 kind = 0;
    u64 width = 0;
    u64 height = 0;
    u64 maxValue = 0;
    u32 dataOffset = 0;
};
bool parsePnmHeader(const u8* data, u32 size, SPnmHeader& header);

} // namespace corvado

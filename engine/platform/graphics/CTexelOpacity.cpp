/*
 * Turns an image into one opacity bit per texel and answers whether a rectangle of texture
 * coordinates touches opaque texels only. The constructor reads the pixels once and leaves the
 * size at zero until they have been read, so every early exit means an unknown picture. A query
 * turns each axis into wrapped texel ranges with axisRanges, then tests the rows against the
 * stored bits through isRowOpaque. A picture that is opaque throughout keeps just a flag and no
 * bits.
 */
#include "engine/platform/graphics/CTexelOpacity.h"

#include <irrlicht/IImage.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace corvado {

namespace {

constexpr u32 bitsPerWord = 64;
// Coordinates beyond this many repeats of the texture are not looked at.
constexpr f64 largestCoordinate = 1e6;
constexpr f64 texelTolerance = 0.25;

// The texel indices of one axis that a span of coordinates can sample,
// wrapped into [0, extent): one or two inclusive ranges.
struct SAxisRanges {
    u32 count = 0;
    u32 first[2] = {};
    u32 last[2] = {};
};

// On 16 texels, 0.25 to 0.5 gives low 3 and high 8: texels 4 to 7 and one more on each side. From
// 0 to 0.25 gives low -1 and high 4, which wraps to 15 to 15 and 0 to 4.
bool axisRanges(f64 from, f64 to, u32 extent, SAxisRanges& ranges)
{
    if (extent == 0 || !std::isfinite(from) || !std::isfinite(to) || std::fabs(from) > largestCoordinate ||
        std::fabs(to) > largestCoordinate)
        return false;
    if (from > to)
        std::swap(from, to);
    // In texels, a span from a to b is sampled from floor(a) to ceil(b) - 1
    // with nearest filtering, from floor(a - 0.5) to floor(b - 0.5) + 1 with
    // bilinear: within floor(a) - 1 and ceil(b). A bound within a quarter
    // texel of a whole number counts as that number, which keeps both sides
    // (and rounding) inside.
    const f64 low = std::floor(from * extent + texelTolerance) - 1.0;
    const f64 high = std::ceil(to * extent - texelTolerance);
    const f64 texels = high - low + 1.0;
    // Leaving here once the span covers the whole axis keeps the length below extent further down,
    // so the span wraps at most once and two ranges are enough.
    if (texels >= f64(extent)) {
        ranges.count = 1;
        ranges.first[0] = 0;
        ranges.last[0] = extent - 1;
        return true;
    }
    // Floor, unlike truncation, also brings a negative low into [0, extent): -1 on 16 texels
    // becomes 15.
    const u32 start = u32(low - std::floor(low / extent) * extent);
    const u32 length = u32(texels);
    ranges.first[0] = start;
    if (start + length <= extent) {
        ranges.count = 1;
        ranges.last[0] = start + length - 1;
    } else {
        ranges.count = 2;
        ranges.last[0] = extent - 1;
        ranges.first[1] = 0;
        ranges.last[1] = start + length - 1 - extent;
    }
    return true;
}

} // namespace

CTexelOpacity::CTexelOpacity() : size(0, 0), everyTexel(false), wordsPerRow(0) {}

CTexelOpacity::CTexelOpacity(video::IImage* image) : CTexelOpacity()
{
    if (!image)
        return;
    const video::ECOLOR_FORMAT format = image->getColorFormat();
    const core::dimension2du dimension = image->getDimension();
    if (dimension.Width == 0 || dimension.Height == 0)
        return;
    if (format == video::ECF_R8G8B8 || format == video::ECF_R5G6B5) {
        size = dimension;
        everyTexel = true;
        return;
    }
    if (format != video::ECF_A8R8G8B8 && format != video::ECF_A1R5G5B5)
        return;
    const u8* pixels = static_cast<const u8*>(image->lock());
    if (!pixels)
        return;
    const u32 pitch = image->getPitch();
    const u32 words = (dimension.Width + bitsPerWord - 1) / bitsPerWord;
    std::vector<u64> opaque(size_t(words) * dimension.Height, 0);
    const bool wide = format == video::ECF_A8R8G8B8;
    bool all = true;
    for (u32 y = 0; y < dimension.Height; ++y) {
        const u8* line = pixels + size_t(y) * pitch;
        u64* row = opaque.data() + size_t(y) * words;
        // A word at a time, so that the bits gather in a register.
        for (u32 word = 0; word < words; ++word) {
            const u32 first = word * bitsPerWord;
            const u32 count = dimension.Width - first < bitsPerWord ? dimension.Width - first : bitsPerWord;
            u64 set = 0;
            if (wide) {
                for (u32 bit = 0; bit < count; ++bit) {
                    u32 texel;
                    std::memcpy(&texel, line + 4 * (first + bit), 4);
                    set |= u64((texel >> 24) == 0xFFu) << bit;
                }
            } else {
                for (u32 bit = 0; bit < count; ++bit) {
                    u16 texel;
                    std::memcpy(&texel, line + 2 * (first + bit), 2);
                    set |= u64(texel >> 15) << bit;
                }
            }
            row[word] = set;
            // A width of 70 takes two words, the second with 6 texels, so its full pattern is 63
            // and the padding bits stay zero. A full word is handled apart because shifting a
            // 64-bit value by 64 is undefined.
            const u64 every = count == bitsPerWord ? ~u64(0) : (u64(1) << count) - 1;
            all = all && set == every;
        }
    }
    image->unlock();
    size = dimension;
    everyTexel = all;
    if (!all) {
        bits = std::move(opaque);
        wordsPerRow = words;
    }
}

bool CTexelOpacity::isOpaque(const core::rectf& uv) const
{
    if (size.Width == 0)
        return false;
    SAxisRanges columns, rows;
    if (!axisRanges(uv.UpperLeftCorner.X, uv.LowerRightCorner.X, size.Width, columns) ||
        !axisRanges(uv.UpperLeftCorner.Y, uv.LowerRightCorner.Y, size.Height, rows))
        return false;
    // Tested after the ranges, so that coordinates axisRanges rejects give false even for a
    // picture without alpha. It must also come before the loops, as there are no bits to read in
    // this case.
    if (everyTexel)
        return true;
    for (u32 r = 0; r < rows.count; ++r)
        for (u32 row = rows.first[r]; row <= rows.last[r]; ++row)
            for (u32 c = 0; c < columns.count; ++c)
                if (!isRowOpaque(row, columns.first[c], columns.last[c]))
                    return false;
    return true;
}

bool CTexelOpacity::isRowOpaque(u32 row, u32 first, u32 last) const
{
    const u64* words = bits.data() + size_t(row) * wordsPerRow;
    // Texels 60 to 70 test bits 60 to 63 of word 0 and bits 0 to 6 of word 1; words in between are
    // tested whole.
    for (u32 word = first / bitsPerWord; word <= last / bitsPerWord; ++word) {
        const u32 from = word == first / bitsPerWord ? first % bitsPerWord : 0;
        const u32 to = word == last / bitsPerWord ? last % bitsPerWord : bitsPerWord - 1;
        const u64 high = to == bitsPerWord - 1 ? ~u64(0) : (u64(1) << (to + 1)) - 1;
        const u64 mask = high & ~((u64(1) << from) - 1);
        if ((words[word] & mask) != mask)
            return false;
    }
    return true;
}

} // namespace corvado

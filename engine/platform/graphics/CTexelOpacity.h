#pragma once
// Which texels of a picture are fully opaque, read once from the image a
// texture is made from, so that the drawing nodes can tell a part of the
// texture that blending would leave unchanged (every texel it can sample has
// alpha 255) and draw it without blending. Immutable once made; any thread.
#include "engine/core/Types.h"

#include <vector>

namespace irr {
namespace video {
class IImage;
}
} // namespace irr

namespace corvado {

class CTexelOpacity {
public:
    // Knows no picture: nothing is opaque.
    CTexelOpacity();
    // The opacity of image's pixels: formats without alpha (R8G8B8, R5G6B5)
    // are opaque throughout, A8R8G8B8 and A1R5G5B5 texel by texel (alpha 255,
    // the alpha bit), other formats are unknown. Null: unknown.
    explicit CTexelOpacity(video::IImage* image);

    // Whether every texel that a quad whose texture coordinates lie within uv
    // (normalised, corners in any order) can sample is opaque: the texels the
    // rectangle touches and one more on each side, for bilinear filtering and
    // rounding, wrapped round the edges as a repeating texture is sampled.
    // False for an unknown picture or coordinates that are not finite.
    bool isOpaque(const core::rectf& uv) const;

    // The picture's size in texels; 0 x 0 when unknown.
    const core::dimension2du& getSize() const { return size; }
    // Whether every texel is opaque.
    bool isOpaqueThroughout() const { return everyTexel; }

private:
    // Texels [first, last] of one row, 0 <= first <= last < width.
    bool isRowOpaque(u32 row, u32 first, u32 last) const;

    core::dimension2du size;
    bool everyTexel;
    // Row by row, one bit a texel (set: opaque), each row padded to whole
    // words; empty when everyTexel or unknown.
    std::vector<u64> bits;
    u32 wordsPerRow;
};

} // namespace corvado

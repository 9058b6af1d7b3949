/*
 * Pins down when CTexelOpacity may call a rectangle of texture coordinates opaque. Small pictures
 * are built in memory, handed to a CTexelOpacity and dropped before the queries; texel bounds are
 * turned into the fractions that isOpaque takes. The cases fix a cautious rule: a rectangle is
 * widened by a texel on each side, wraps round the picture's edges, and a single touched texel
 * below full alpha makes the answer false. A missing picture or unusable coordinates give false
 * too.
 */
#include "engine/platform/graphics/CTexelOpacity.h"

#include "engine/platform/graphics/CImageLoaderRegistry.h"

#include <gtest/gtest.h>
#include <irrlicht/IImage.h>
#include <irrlicht/IVideoDriver.h>

#include <cmath>
#include <limits>

namespace corvado {
namespace {

// A picture of width x height in format, opaque white but for the listed
// texels, which get alpha `alpha`.
struct STexel {
    u32 x, y;
};
// The caller owns the returned image and must drop it. The format decides what survives of alpha:
// A1R5G5B5 keeps a single bit, R8G8B8 and R5G6B5 keep none, so there a listed texel stays opaque.
video::IImage* makePicture(video::ECOLOR_FORMAT format, u32 width, u32 height, std::initializer_list<STexel> clear,
                           u32 alpha = 0)
{
    video::IImage* image =
        CImageLoaderRegistry::Instance().getNullDriver()->createImage(format, core::dimension2du(width, height));
    image->fill(video::SColor(255, 255, 255, 255));
    for (const STexel& texel : clear)
        image->setPixel(texel.x, texel.y, video::SColor(alpha, 255, 255, 255));
    return image;
}

// Texture coordinates of the texel rectangle [left, right) x [top, bottom)
// of a width x height picture.
core::rectf texels(f32 left, f32 top, f32 right, f32 bottom, u32 width, u32 height)
{
    // Nothing is clamped or sorted here, so column 131 of 130 becomes about 1.008 and reaches
    // isOpaque as a repeated coordinate.
    return core::rectf(left / width, top / height, right / width, bottom / height);
}

TEST(CTexelOpacity, EachColourFormatAnswersByItsAlpha)
{
    const struct {
        const char* name;
        video::ECOLOR_FORMAT format;
        bool clearTexel, known, throughout;
    } cases[] = {
        {"A8R8G8B8 all opaque", video::ECF_A8R8G8B8, false, true, true},
        {"A8R8G8B8 with a clear texel", video::ECF_A8R8G8B8, true, true, false},
        {"A1R5G5B5 all opaque", video::ECF_A1R5G5B5, false, true, true},
        {"A1R5G5B5 with a clear texel", video::ECF_A1R5G5B5, true, true, false},
        // No alpha to read: every texel draws opaque.
        {"R8G8B8", video::ECF_R8G8B8, true, true, true},
        {"R5G6B5", video::ECF_R5G6B5, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        video::IImage* image = c.clearTexel ? makePicture(c.format, 8, 4, {{6, 1}}) : makePicture(c.format, 8, 4, {});
        const CTexelOpacity opacity(image);
        // The queries come after this drop, so the answers must not depend on the caller keeping
        // the picture.
        image->drop();
        EXPECT_EQ(c.known ? core::dimension2du(8, 4) : core::dimension2du(0, 0), opacity.getSize());
        EXPECT_EQ(c.throughout, opacity.isOpaqueThroughout());
        EXPECT_EQ(c.throughout, opacity.isOpaque(core::rectf(0.f, 0.f, 1.f, 1.f)));
        // Columns 0 to 3 and their neighbours 7 (round the edge) and 4 hold no clear texel.
        EXPECT_TRUE(opacity.isOpaque(texels(0, 0, 4, 4, 8, 4)));
    }
}

TEST(CTexelOpacity, AnUnknownPictureIsNeverOpaque)
{
    const CTexelOpacity none;
    EXPECT_FALSE(none.isOpaque(core::rectf(0.f, 0.f, 1.f, 1.f)));
    EXPECT_EQ(core::dimension2du(0, 0), none.getSize());
    EXPECT_FALSE(CTexelOpacity(nullptr).isOpaque(core::rectf(0.f, 0.f, 1.f, 1.f)));
}

TEST(CTexelOpacity, ARectangleCountsTheTexelsItTouchesAndOneMoreOnEachSide)
{
    // 130 texels wide, so that rows span three words; clear texels at the
    // ends and inside of words, and one of alpha 254.
    video::IImage* image = makePicture(video::ECF_A8R8G8B8, 130, 16, {{10, 3}, {63, 8}, {64, 8}, {129, 12}});
    // One step below full alpha already counts as not opaque. This needs eight alpha bits, as a
    // one-bit format would store 254 as opaque.
    image->setPixel(100, 5, video::SColor(254, 255, 255, 255));
    const CTexelOpacity opacity(image);
    image->drop();
    ASSERT_FALSE(opacity.isOpaqueThroughout());
    // Must match the size given to makePicture, or the bounds in the table would land on other
    // texels.
    const u32 w = 130, h = 16;
    // Right and bottom bounds are exclusive before widening. Columns [2, 10) are 2 to 9 and widen
    // to 1 to 10, meeting the clear texel in column 10; [2, 9) stops at 9 and misses it. A right
    // bound of 9.2 snaps to 9, while 9.34 still touches column 9 and so reaches 10.
    const struct {
        const char* name;
        core::rectf uv;
        bool opaque;
    } cases[] = {
        {"far from every clear texel", texels(20, 0, 60, 4, w, h), true},
        {"over the clear texel", texels(8, 2, 12, 5, w, h), false},
        {"ending just before it: its neighbour", texels(2, 0, 10, 4, w, h), false},
        {"ending one texel earlier", texels(2, 0, 9, 4, w, h), true},
        {"starting just after it: its neighbour", texels(11, 0, 20, 4, w, h), false},
        {"starting one texel later", texels(12, 0, 20, 4, w, h), true},
        {"below it: its neighbour row", texels(0, 4, 12, 6, w, h), false},
        {"over the alpha of 254", texels(96, 4, 104, 6, w, h), false},
        {"next to the last texel of a word", texels(40, 7, 63, 9, w, h), false},
        {"next to the first texel of a word", texels(65, 7, 90, 9, w, h), false},
        {"between the two, below their row", texels(40, 10, 90, 11, w, h), true},
        {"between the words' clear texels and above", texels(20, 0, 128, 2, w, h), true},
        {"corners in the other order (flipped)", texels(60, 4, 20, 0, w, h), true},
        {"corners in the other order over the clear texel", texels(12, 5, 8, 2, w, h), false},
        // A bound within a quarter of a texel of a whole one is taken as it.
        {"rounding short of the neighbour", texels(2.f, 0.f, 9.2f, 4.f, w, h), true},
        {"a third of a texel on", texels(2.f, 0.f, 9.34f, 4.f, w, h), false},
        // A repeating texture samples round its edges.
        {"the first columns reach the last", texels(0, 11, 8, 14, w, h), false},
        {"the first columns elsewhere", texels(0, 0, 8, 2, w, h), true},
        {"beyond the right edge, repeated", texels(131, 0, 135, 2, w, h), true},
        {"repeated onto the clear texel", texels(138, 2, 142, 4, w, h), false},
        {"wider than the picture", texels(-100, 0, 200, 2, w, h), true},
        {"wider than the picture, over a clear row", texels(-100, 2, 200, 4, w, h), false},
        {"a single point", texels(30, 1, 30, 1, w, h), true},
        {"a point next to the clear texel", texels(11, 3, 11, 3, w, h), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.opaque, opacity.isOpaque(c.uv));
    }
}

TEST(CTexelOpacity, CoordinatesThatAreNotFiniteOrTooLargeAreNeverOpaque)
{
    // The picture has no alpha, so only the coordinates can cause a false answer; the ordinary
    // rectangle checked first proves that the picture itself is accepted.
    video::IImage* image = makePicture(video::ECF_R8G8B8, 8, 8, {});
    const CTexelOpacity opacity(image);
    image->drop();
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 infinity = std::numeric_limits<f32>::infinity();
    EXPECT_TRUE(opacity.isOpaque(core::rectf(0.f, 0.f, 1.f, 1.f)));
    EXPECT_FALSE(opacity.isOpaque(core::rectf(nan, 0.f, 1.f, 1.f)));
    EXPECT_FALSE(opacity.isOpaque(core::rectf(0.f, 0.f, 1.f, infinity)));
    // On 8 columns this bound is texel 8,000,000,000, more than 32 bits hold, so it has to be
    // refused rather than wrapped.
    EXPECT_FALSE(opacity.isOpaque(core::rectf(0.f, 0.f, 1e9f, 1.f)));
}

} // namespace
} // namespace corvado

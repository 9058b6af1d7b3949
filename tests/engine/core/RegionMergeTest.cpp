/*
 * Checks how rectangles are merged, cut apart and subtracted from one another. Merging is compared
 * with expected lists, worked out from gaps and pixel areas. Separating and subtracting may cut
 * the regions in any way, so there the pixels of a 64 x 64 field are counted before and after. All
 * three operations change the list passed in, so the tests work on copies where they need the
 * input again.
 */
#include "engine/core/RegionMerge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace corvado {
namespace {

using Rects = std::vector<core::recti>;

// The order in which merging leaves the regions is not part of what is tested. Ties are not
// resolved, so the expected lists must not hold two regions with the same upper left corner.
Rects sorted(Rects rects)
{
    std::sort(rects.begin(), rects.end(), [](const core::recti& p, const core::recti& q) {
        return std::make_pair(p.UpperLeftCorner.X, p.UpperLeftCorner.Y) <
               std::make_pair(q.UpperLeftCorner.X, q.UpperLeftCorner.Y);
    });
    return rects;
}

// Two 10 x 10 squares 30 pixels apart on a row (the union grows by 300
// pixels), and a third far below.
TEST(RegionMerge, RegionsMergeWhenNearWhenTooManyOrWhenTheUnionGrowsLittle)
{
    const Rects start = {core::recti(0, 0, 10, 10), core::recti(40, 0, 50, 10), core::recti(0, 200, 10, 210)};
    // The rows sit on both sides of each limit. The squares are 40 - 10 = 30 apart: a gap of 31
    // joins them and 30 does not. Their union holds 50 x 10 = 500 pixels against 200, so it grows
    // by 300: an allowance of 300 joins them and 299 does not. With a maxCount of 2 the same pair
    // goes, as the first and third would grow by 2100 - 200 = 1900.
    const struct {
        const char* what;
        u32 maxCount;
        s32 joinGap;
        s64 growthAllowance;
        Rects expected;
    } cases[] = {
        {"apart, few, no allowance: as they are", 8, 16, 0, start},
        {"nearer than the gap: one", 8, 31, 0, {core::recti(0, 0, 50, 10), core::recti(0, 200, 10, 210)}},
        {"as far as the gap: apart", 8, 30, 0, start},
        {"over the count: the pair growing least", 2, 0, 0, {core::recti(0, 0, 50, 10), core::recti(0, 200, 10, 210)}},
        {"growth within the allowance", 8, 0, 300, {core::recti(0, 0, 50, 10), core::recti(0, 200, 10, 210)}},
        {"growth just over the allowance", 8, 0, 299, start},
        {"a count of one: their union", 1, 0, 0, {core::recti(0, 0, 50, 210)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rects regions = start;
        mergeRegions(regions, c.maxCount, c.joinGap, c.growthAllowance);
        EXPECT_EQ(sorted(c.expected), sorted(regions));
    }
}

// With cheap joins only, near regions join while their union adds no more
// than the smaller holds: two squares side by side do, a square just below a
// wide band does not (it would grow the band by its whole width).
TEST(RegionMerge, CheapJoinsKeepSmallRegionsApartFromALargeOne)
{
    // band and below are 10 apart, within the gap of 16, but their union of 100 x 70 adds 7000 -
    // 5100 = 1900 pixels, far over the 100 the square holds. below and beside are 8 apart and
    // their union of 28 x 10 adds 280 - 200 = 80, which is under 100.
    const core::recti band(0, 0, 100, 50);
    const core::recti below(10, 60, 20, 70);
    const core::recti beside(28, 60, 38, 70);
    const struct {
        const char* what;
        Rects start;
        bool cheapJoinsOnly;
        Rects expected;
    } cases[] = {
        {"a square below a band, any join", {band, below}, false, {core::recti(0, 0, 100, 70)}},
        {"a square below a band, cheap joins", {band, below}, true, {band, below}},
        {"two squares side by side, cheap joins", {below, beside}, true, {core::recti(10, 60, 38, 70)}},
        {"a square within the band, cheap joins", {band, core::recti(10, 10, 20, 20)}, true, {band}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rects regions = c.start;
        // The allowance is 0, so being near is what brings regions together here, and
        // cheapJoinsOnly is what holds them apart.
        mergeRegions(regions, 8, 16, 0, c.cheapJoinsOnly);
        EXPECT_EQ(sorted(c.expected), sorted(regions));
    }
}

TEST(RegionMerge, OverlappingAndTouchingRegionsJoinWithoutAGap)
{
    // The union holds 15 x 15 = 225 pixels, more than the 200 of both squares together, and is
    // still expected with a joinGap of 0.
    Rects overlapping = {core::recti(0, 0, 10, 10), core::recti(5, 5, 15, 15)};
    mergeRegions(overlapping, 8, 0);
    EXPECT_EQ(Rects{core::recti(0, 0, 15, 15)}, overlapping);
    // Side by side their union is no larger than both: nothing to pay.
    Rects touching = {core::recti(0, 0, 10, 10), core::recti(10, 0, 20, 10)};
    mergeRegions(touching, 8, 0);
    EXPECT_EQ(Rects{core::recti(0, 0, 20, 10)}, touching);
}

// How many of the given rectangles hold each pixel of a 64 x 64 field.
std::vector<int> coverCounts(const Rects& rects)
{
    // One counter for each pixel, row by row. The right and bottom edges are exclusive, and parts
    // outside the field are clipped, so test regions should lie within 0..64 to be checked in
    // full.
    std::vector<int> counts(64 * 64, 0);
    for (const core::recti& r : rects)
        for (s32 y = std::max(0, r.UpperLeftCorner.Y); y < std::min(64, r.LowerRightCorner.Y); ++y)
            for (s32 x = std::max(0, r.UpperLeftCorner.X); x < std::min(64, r.LowerRightCorner.X); ++x)
                ++counts[size_t(y) * 64 + size_t(x)];
    return counts;
}

// Cut apart, the regions hold each pixel they held once, and no other.
TEST(RegionMerge, SeparatedRegionsHoldTheSamePixelsEachOnce)
{
    const struct {
        const char* what;
        Rects regions;
    } cases[] = {
        {"apart", {core::recti(0, 0, 10, 10), core::recti(20, 20, 30, 30)}},
        {"one inside another", {core::recti(0, 0, 40, 40), core::recti(10, 10, 20, 20)}},
        {"the small one first", {core::recti(10, 10, 20, 20), core::recti(0, 0, 40, 40)}},
        {"crossing", {core::recti(0, 10, 50, 20), core::recti(20, 0, 30, 40)}},
        {"a corner each", {core::recti(0, 0, 30, 30), core::recti(20, 20, 50, 50)}},
        {"the same twice", {core::recti(5, 5, 25, 25), core::recti(5, 5, 25, 25)}},
        {"three overlapping", {core::recti(0, 0, 30, 30), core::recti(10, 10, 40, 40), core::recti(20, 0, 60, 20)}},
        {"touching", {core::recti(0, 0, 10, 10), core::recti(10, 0, 20, 10)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The uncut list stays in c.regions to be counted for comparison.
        Rects separate = c.regions;
        separateRegions(separate);
        const std::vector<int> before = coverCounts(c.regions);
        const std::vector<int> after = coverCounts(separate);
        for (size_t i = 0; i < before.size(); ++i) {
            // A pixel held twice before must be held once after, so 2 here means regions still
            // overlap and 0 that a piece was lost. The assertion stops at the first bad pixel
            // instead of reporting thousands.
            ASSERT_EQ(before[i] > 0 ? 1 : 0, after[i]) << "pixel " << i % 64 << "," << i / 64;
        }
        // An empty leftover covers no pixel and would pass the count, so it is looked for
        // separately.
        for (const core::recti& r : separate)
            EXPECT_FALSE(isEmptyRect(r));
    }
}

// A cut takes its pixels out of every region it meets and leaves the rest.
TEST(RegionMerge, SubtractingTakesOutTheCutsPixelsOnly)
{
    // The two regions do not overlap, so each pixel counts 0 or 1 before the cut.
    const Rects regions = {core::recti(0, 0, 40, 40), core::recti(50, 50, 60, 60)};
    // "over both" takes the corner from 30 to 39 of the first region and from 50 to 54 of the
    // second, while "over none" lies in the free columns 41 to 48 between them.
    const struct {
        const char* what;
        core::recti cut;
    } cases[] = {
        {"inside the first", core::recti(10, 10, 20, 20)},
        {"over its top", core::recti(-5, -5, 45, 10)},
        {"over both", core::recti(30, 30, 55, 55)},
        {"over none", core::recti(41, 0, 49, 10)},
        {"over all of it", core::recti(-10, -10, 100, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rects left = regions;
        subtractRegion(left, c.cut);
        const std::vector<int> before = coverCounts(regions);
        const std::vector<int> after = coverCounts(left);
        for (s32 y = 0; y < 64; ++y) {
            for (s32 x = 0; x < 64; ++x) {
                // Tests the pixel against the cut with the same exclusive right and bottom edges
                // as coverCounts; a different rule would be off by one along the border.
                const bool cut = x >= c.cut.UpperLeftCorner.X && x < c.cut.LowerRightCorner.X &&
                                 y >= c.cut.UpperLeftCorner.Y && y < c.cut.LowerRightCorner.Y;
                ASSERT_EQ(cut ? 0 : before[size_t(y) * 64 + size_t(x)], after[size_t(y) * 64 + size_t(x)])
                    << "pixel " << x << "," << y;
            }
        }
    }
}

} // namespace
} // namespace corvado

#include "engine/core/RegionMerge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace corvado {
namespace {

using Rects = std::vector<core::recti>;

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
        mergeRegions(regions, 8, 16, 0, c.cheapJoinsOnly);
        EXPECT_EQ(sorted(c.expected), sorted(regions));
    }
}

TEST(RegionMerge, OverlappingAndTouchingRegionsJoinWithoutAGap)
{
    Rects overlapping = {core::recti(0, 0, 10, 10), core::recti(5, 5, 15, 15)};
    mergeRegions(overlapping, 8, 0);
    EXPECT_EQ(Rects{core::recti(0, 0, 15, 15)}, overlapping);
    // Side by side their union is no larger than both: nothing to pay.
    Rects touching = {core::recti(0, 0, 10, 10), core::recti(10, 0, 20, 10)};
    mergeRegions(touching, 8, 0);
    EXPECT_EQ(Rects{core::recti(0, 0, 20, 10)}, touching);
}

} // namespace
} // namespace corvado

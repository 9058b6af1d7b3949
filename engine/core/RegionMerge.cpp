/*
 * Keeps lists of pixel rectangles small or free of overlap. mergeRegions joins rectangles into
 * their bounding unions, trading extra covered pixels for fewer entries, while subtractRegion and
 * separateRegions cut them up without changing which remaining pixels are covered. All of them
 * edit the caller's list in place and rest on the same overlap and area tests.
 */
#include "engine/core/RegionMerge.h"

#include <algorithm>

namespace corvado {

bool isEmptyRect(const core::recti& r)
{
    return r.LowerRightCorner.X <= r.UpperLeftCorner.X || r.LowerRightCorner.Y <= r.UpperLeftCorner.Y;
}

// Widened before multiplying: 65536 by 65536 pixels would overflow 32 bits. Inverted rectangles
// count as 0, not as a negative or falsely positive product.
s64 areaOf(const core::recti& r)
{
    return isEmptyRect(r) ? 0 : s64(r.getWidth()) * r.getHeight();
}

core::recti unionOf(const core::recti& a, const core::recti& b)
{
    core::recti joined = a;
    joined.addInternalPoint(b.UpperLeftCorner);
    joined.addInternalPoint(b.LowerRightCorner);
    return joined;
}

// Strict comparisons because the lower right corner is exclusive: rectangles that only share an
// edge do not meet.
bool meets(const core::recti& a, const core::recti& b)
{
    return a.UpperLeftCorner.X < b.LowerRightCorner.X && b.UpperLeftCorner.X < a.LowerRightCorner.X &&
           a.UpperLeftCorner.Y < b.LowerRightCorner.Y && b.UpperLeftCorner.Y < a.LowerRightCorner.Y;
}

namespace {

// Growing one side by gap is enough. With a gap of 4 and a right edge at 10, a left edge at 13 is
// near and one at 14 is not.
bool nearlyMeets(const core::recti& a, const core::recti& b, s32 gap)
{
    core::recti grown = a;
    grown.UpperLeftCorner -= core::vector2di(gap, gap);
    grown.LowerRightCorner += core::vector2di(gap, gap);
    return meets(grown, b);
}

// Pixels the union covers beyond the two areas. Negative when they overlap, since shared pixels
// are subtracted twice: two equal 10 by 10 squares give 100 - 200 = -100.
s64 unionGrowth(const core::recti& a, const core::recti& b)
{
    return areaOf(unionOf(a, b)) - areaOf(a) - areaOf(b);
}

} // namespace

void mergeRegions(std::vector<core::recti>& regions, u32 maxCount, s32 joinGap, s64 growthAllowance,
                  bool cheapJoinsOnly)
{
    // Each join can bring the grown region near others, so the search starts over after every one.
    // It ends because each join removes a region.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < regions.size() && !merged; ++i) {
            for (size_t j = i + 1; j < regions.size() && !merged; ++j) {
                if (!nearlyMeets(regions[i], regions[j], joinGap))
                    continue;
                // A 100 by 100 region and a 10 by 10 one beside its top edge, 1 pixel away, would
                // grow by 11100 - 10000 - 100 = 1000 pixels, more than the 100 of the smaller, so
                // they stay apart here.
                if (!cheapJoinsOnly ||
                    unionGrowth(regions[i], regions[j]) <= std::min(areaOf(regions[i]), areaOf(regions[j]))) {
                    regions[i] = unionOf(regions[i], regions[j]);
                    regions.erase(regions.begin() + j);
                    merged = true;
                }
            }
        }
        // The costlier pair search runs only once no near join is left. A single region always
        // stays, even with maxCount 0.
        if (merged || regions.size() < 2)
            continue;
        size_t bestI = 0;
        size_t bestJ = 1;
        s64 bestGrowth = -1;
        for (size_t i = 0; i < regions.size(); ++i) {
            for (size_t j = i + 1; j < regions.size(); ++j) {
                const s64 growth = unionGrowth(regions[i], regions[j]);
                if (bestGrowth < 0 || growth < bestGrowth) {
                    bestGrowth = growth;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        // Above maxCount the cheapest pair is joined whatever it costs. Otherwise it must fit the
        // allowance; even 0 joins two equal squares that share a whole edge, as their union adds
        // nothing.
        if (regions.size() <= maxCount && bestGrowth > growthAllowance)
            continue;
        regions[bestI] = unionOf(regions[bestI], regions[bestJ]);
        // bestJ is greater than bestI, so erasing it leaves the joined region at its index.
        regions.erase(regions.begin() + bestJ);
        merged = true;
    }
}

void subtractRegion(std::vector<core::recti>& regions, const core::recti& cut)
{
    // Taken before pieces are appended: they lie outside the cut and need no visit.
    const size_t count = regions.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, since push_back may move the storage while the corners are still being read.
        const core::recti p = regions[i];
        if (!meets(p, cut))
            continue;
        // Above and below the cut across the whole width, then left and
        // right of it between; the region itself goes.
        const core::vector2di& a = p.UpperLeftCorner;
        const core::vector2di& b = p.LowerRightCorner;
        // The cut's rows clamped to the region. Cutting (2,3)-(6,8) from (0,0)-(10,10) gives top 3
        // and bottom 8, and pieces of 30, 20, 10 and 20 pixels: the 100 less the 20 cut.
        const s32 top = std::max(a.Y, cut.UpperLeftCorner.Y);
        const s32 bottom = std::min(b.Y, cut.LowerRightCorner.Y);
        if (a.Y < top)
            regions.push_back(core::recti(a.X, a.Y, b.X, top));
        if (bottom < b.Y)
            regions.push_back(core::recti(a.X, bottom, b.X, b.Y));
        if (a.X < cut.UpperLeftCorner.X)
            regions.push_back(core::recti(a.X, top, cut.UpperLeftCorner.X, bottom));
        if (cut.LowerRightCorner.X < b.X)
            regions.push_back(core::recti(cut.LowerRightCorner.X, top, b.X, bottom));
        // Only emptied here, so indices stay valid during the loop; the erase below drops it
        // together with regions that were empty on entry.
        regions[i] = core::recti(0, 0, 0, 0);
    }
    regions.erase(std::remove_if(regions.begin(), regions.end(), isEmptyRect), regions.end());
}

void separateRegions(std::vector<core::recti>& regions)
{
    std::vector<core::recti> separate;
    std::vector<core::recti> pieces;
    for (const core::recti& region : regions) {
        // Earlier regions win: a later one keeps only what they leave uncovered, and vanishes when
        // they cover it all.
        pieces.assign(1, region);
        for (const core::recti& kept : separate)
            subtractRegion(pieces, kept);
        separate.insert(separate.end(), pieces.begin(), pieces.end());
    }
    regions.swap(separate);
}

} // namespace corvado

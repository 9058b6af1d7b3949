#pragma once
// Rectangles of a frame's target that change together: their union, their
// area, and the merging that keeps their number small. Pixels from the top
// left, lower right corner exclusive. Pure functions; any thread.
#include "engine/core/Types.h"

#include <irrlicht/rect.h>

#include <vector>

namespace corvado {

bool isEmptyRect(const core::recti& r);
s64 areaOf(const core::recti& r);
core::recti unionOf(const core::recti& a, const core::recti& b);
// Whether a and b share a pixel.
bool meets(const core::recti& a, const core::recti& b);
// Merges regions less than joinGap pixels apart, then, while
// there are more than maxCount, the pair whose union grows least, and then
// every pair whose union grows by at most growthAllowance pixels. With
// cheapJoinsOnly, regions that near join only when their union adds at most
// as many pixels as the smaller of them holds: small regions beside a large
// one stay apart instead of growing it into the space between them.
// The regions less the pixels of cut: each region that meets it replaced by
// at most four pieces around it.
void subtractRegion(std::vector<core::recti>& regions, const core::recti& cut);
// Cuts the regions into rectangles that share no pixel and cover the same
// pixels: each region less the ones before it, in at most four pieces a cut.
void separateRegions(std::vector<core::recti>& regions);
void mergeRegions(std::vector<core::recti>& regions, u32 maxCount, s32 joinGap, s64 growthAllowance = 0,
                  bool cheapJoinsOnly = false);

} // namespace corvado

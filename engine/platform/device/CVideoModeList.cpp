/*
 * Keeps a duplicate-free list of display modes in the order they were added, with the desktop's
 * mode stored apart from it.
 */
#include "engine/platform/device/CVideoModeList.h"

namespace corvado {

core::dimension2d<u32> CVideoModeList::getVideoModeResolution(s32 index) const
{
    // The sign is tested before the cast to size_t below; an empty list rejects every index.
    if (index < 0 || index >= getVideoModeCount())
        return core::dimension2d<u32>(0, 0);
    return modes[static_cast<size_t>(index)].size;
}

s32 CVideoModeList::getVideoModeDepth(s32 index) const
{
    if (index < 0 || index >= getVideoModeCount())
        return 0;
    return modes[static_cast<size_t>(index)].depth;
}

void CVideoModeList::addMode(const core::dimension2d<u32>& size, s32 depth)
{
    // Size and depth must both match: 800 x 600 at 16 and at 32 bits are two entries.
    for (const SMode& mode : modes) {
        if (mode.size == size && mode.depth == depth)
            return;
    }
    modes.push_back(SMode{size, depth});
}

void CVideoModeList::setDesktop(const core::dimension2d<u32>& size, s32 depth)
{
    desktopSize = size;
    desktopDepth = depth;
}

} // namespace corvado

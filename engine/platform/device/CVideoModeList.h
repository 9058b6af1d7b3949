#pragma once
// The display modes the screen offers (width, height, colour depth, without
// duplicates) and the desktop's mode, as the device reports them through
// getVideoModeList. Owned by the device, filled on the first request. Main
// thread only.
#include "engine/core/IReferenceCounted.h"

#include <irrlicht/dimension2d.h>

#include <vector>

namespace corvado {

class CVideoModeList : public virtual IReferenceCounted {
public:
    CVideoModeList() : desktopSize(0, 0), desktopDepth(0) {}

    s32 getVideoModeCount() const { return static_cast<s32>(modes.size()); }
    // (0, 0) and 0 for an index out of range.
    core::dimension2d<u32> getVideoModeResolution(s32 index) const;
    s32 getVideoModeDepth(s32 index) const;
    const core::dimension2d<u32>& getDesktopResolution() const { return desktopSize; }
    s32 getDesktopDepth() const { return desktopDepth; }

    // A mode already in the list is not added again.
    void addMode(const core::dimension2d<u32>& size, s32 depth);
    void setDesktop(const core::dimension2d<u32>& size, s32 depth);
    bool isEmpty() const { return modes.empty(); }

private:
    struct SMode {
        core::dimension2d<u32> size;
        s32 depth;
    };
    std::vector<SMode> modes;
    core::dimension2d<u32> desktopSize;
    s32 desktopDepth;
};

} // namespace corvado

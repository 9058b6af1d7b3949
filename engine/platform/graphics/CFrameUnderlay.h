#pragma once
// A copy of what a frame draws below one of its layers, kept in an OpenGL
// frame buffer object of the screen's size beside the video driver: the
// layers below are drawn into it (where they change), and a frame puts back
// from it, pixel for pixel, the places a layer above moves through, without
// drawing again what lies beneath. The copy is drawn with the window's
// origin, so that its rows lie as the window's do and putting back is a copy
// of memory. One per video driver, made and used on the thread of its OpenGL
// context, which must outlive it.
#include "engine/core/Types.h"

#include <irrlicht/dimension2d.h>
#include <irrlicht/rect.h>

#include <vector>

namespace irr {
namespace video {
class IVideoDriver;
} // namespace video
} // namespace irr

namespace corvado {

class CFrameUnderlay {
public:
    // With the driver's context current.
    explicit CFrameUnderlay(video::IVideoDriver* videoDriver);
    // Gives the frame buffer object back to OpenGL.
    ~CFrameUnderlay();
    CFrameUnderlay(const CFrameUnderlay&) = delete;
    CFrameUnderlay& operator=(const CFrameUnderlay&) = delete;

    // Whether the driver is OpenGL with frame buffer objects and blits, and
    // no copy failed to be made.
    bool isSupported() const;
    // Makes the copy what the driver draws into, first made at size (the
    // screen's) when it has another. False, with the window's buffer still
    // drawn into, when it cannot be made; the old content is then lost.
    bool bind(const core::dimension2du& size);
    // The window's buffer is drawn into again, without a draw region.
    void unbind();
    // While bound: limits drawing and clearing to region (target pixels from
    // the top left); null lifts the limit.
    void setRegion(const core::recti* region);
    // Clears what the region lets through.
    void clear();

    // Copies each rectangle of the copy (target pixels from the top left)
    // onto the same pixels of the window's buffer, replacing them. The
    // scissor must be off. Nothing without a copy.
    void restore(const std::vector<core::recti>& rects);
    // Copies each rectangle of this copy onto the same pixels of target,
    // another copy of the same size, and leaves the window's buffer drawn
    // into. The scissor must be off. Nothing without both copies.
    void copyInto(CFrameUnderlay& target, const std::vector<core::recti>& rects) const;

    const core::dimension2du& getSize() const { return size; }
    bool hasCopy() const { return frameBuffer != 0; }
    // Lets the copy go; the next bind makes a new one.
    void release();

private:
    video::IVideoDriver* driver;
    u32 frameBuffer;
    u32 colour;
    core::dimension2du size;
    // Unsupported, or a copy could not be made.
    bool failed;
};

} // namespace corvado

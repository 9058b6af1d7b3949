#pragma once
// What the SceneManager does with the drawing batch of a video driver around a
// render pass: the quad batch implements it. Main thread only.
#include "engine/core/IReferenceCounted.h"
#include "engine/core/Types.h"

#include <irrlicht/rect.h>

namespace corvado {

class IRenderBatch : public virtual IReferenceCounted {
public:
    // Screen-space transforms, an empty batch.
    virtual void begin() = 0;
    virtual void end() = 0;
    // Draws what the batch holds, if anything, and empties it.
    virtual void flush() = 0;
    // What is drawn from now on is cut to clip in screen pixels (null: not
    // cut); flushes first. getClip answers false when nothing cuts.
    virtual void setClip(const core::recti* clip) = 0;
    virtual bool getClip(core::recti& clip) const = 0;
};

} // namespace corvado

#pragma once
// What the SceneManager does with the drawing batch of a video driver around a
// render pass: the quad batch implements it. Main thread only.
#include "engine/core/IReferenceCounted.h"

namespace corvado {

class IRenderBatch : public virtual IReferenceCounted {
public:
    // Screen-space transforms, an empty batch.
    virtual void begin() = 0;
    virtual void end() = 0;
    // Draws what the batch holds, if anything, and empties it.
    virtual void flush() = 0;
};

} // namespace corvado

#pragma once
// OpenGL buffer objects that the quad batch draws from, so that the driver
// neither copies the batch's arrays nor allocates for them at every draw. A
// fixed index buffer holds the quad index table; each draw of a frame takes
// its own vertex (and index) buffer, kept and grown across frames, so that no
// draw overwrites one that the frame still has to render. Made and used on the
// thread of the OpenGL context, which must outlive it.
#include "engine/core/Types.h"

#include <irrlicht/S3DVertex.h>

#include <vector>

namespace corvado {

class CGLDrawBuffers {
public:
    // Whether the context current on this thread draws standard vertices from
    // buffer objects with BGRA colours, as Irrlicht's driver then reads them.
    static bool isSupported();

    // Uploads the quad index table once.
    CGLDrawBuffers(const u16* quadIndices, u32 quadIndexCount);
    ~CGLDrawBuffers();
    CGLDrawBuffers(const CGLDrawBuffers&) = delete;
    CGLDrawBuffers& operator=(const CGLDrawBuffers&) = delete;

    // A new frame: its draws may take the buffers of the last frame again.
    void startFrame();
    // Puts the vertices into the next draw's buffer and binds it; binds the
    // draw's index buffer with the indices, or the quad table when indices is
    // null. The driver then draws with null vertex and index pointers.
    void bind(const video::S3DVertex* vertices, u32 vertexCount, const u16* indices, u32 indexCount);
    // Binds no buffer: the driver's own drawing uses the program's arrays.
    static void unbind();

    // Buffers of draws made so far, each kept for later frames.
    u32 getDrawBufferCount() const { return static_cast<u32>(slots.size()); }

private:
    struct SSlot {
        u32 vertexBuffer = 0;
        u32 vertexBytes = 0;
        u32 indexBuffer = 0;
        u32 indexBytes = 0;
    };

    u32 quadIndexBuffer;
    std::vector<SSlot> slots;
    u32 nextSlot;
};

} // namespace corvado

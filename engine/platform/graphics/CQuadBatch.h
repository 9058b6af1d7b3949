#pragma once
// Collects textured 2D quads and small meshes of one material and draws each
// run with one driver call. One per video driver, owned by the device beside
// the driver (which must outlive it). Main thread only. On OpenGL it draws
// from buffer objects it keeps across frames (CGLDrawBuffers), so a steady
// frame allocates nothing.
#include "engine/core/IRenderBatch.h"
#include "engine/platform/graphics/C2DMaterials.h"

#include <memory>

#include <irrlicht/EPrimitiveTypes.h>
#include <irrlicht/S3DVertex.h>

namespace irr {
namespace video {
class IVideoDriver;
}
} // namespace irr

namespace corvado {

class C2DMeshBuffer;
class CGLDrawBuffers;

// A quad as a sprite hands it over: its material (lent for the call) and its
// corners top left, top right, bottom right, bottom left.
struct SQuad {
    const video::SMaterial* material;
    video::S3DVertex vertices[4];
};

class CQuadBatch : public IRenderBatch {
public:
    // Capacities in vertices and indices. A draw of quads holds at most 1023 of
    // them: adding the 1024th quad flushes first.
    static constexpr u32 maxVertices = 4096;
    static constexpr u32 maxIndices = 6144;

    // Draw calls and primitives handed to the driver since construction or
    // the last resetStatistics, and the draws whose first texture was another
    // than the draw's before (the first draw counts).
    struct SStatistics {
        u32 drawCalls = 0;
        u32 primitives = 0;
        u32 textureSwitches = 0;
    };

    explicit CQuadBatch(video::IVideoDriver* videoDriver);
    ~CQuadBatch() override;
    CQuadBatch(const CQuadBatch&) = delete;
    CQuadBatch& operator=(const CQuadBatch&) = delete;

    // Puts the driver's transforms in screen space (an orthographic projection
    // of the current render target, pixel (0, 0) top left, identity view and
    // world) and empties the batch without drawing.
    void begin() override;
    // A new frame on the driver: its draws may take the buffers of the last
    // frame's draws again. Called by the device before each repaint; without
    // it the buffers are shared again after a few hundred draws.
    void startFrame();
    void end() override;
    // Draws what the batch holds, if anything, and empties it.
    void flush() override;
    // Ignored without a material. A material other than the batch's (compared
    // by value) flushes first.
    virtual void addQuad(const SQuad& quad);
    virtual void addQuad(const video::SMaterial* material, const core::vector2df& p0, const core::vector2df& p1,
                         const core::vector2df& p2, const core::vector2df& p3, const core::vector2df& t0,
                         const core::vector2df& t1, const core::vector2df& t2, const core::vector2df& t3, f32 z,
                         video::SColor colour);
    // Appends the buffer's used indices, rebased onto the vertices already in
    // the batch. Lists of points, lines, triangles and quads of one material
    // share a draw; strips, fans and loops, and buffers too large for the
    // batch, are drawn on their own at once. A buffer whose indices do not fit
    // its vertices or primitive count is refused with a log line.
    virtual void addMeshBuffer(const C2DMeshBuffer* buffer);

    // Cuts everything drawn from now on to clip, a rectangle in screen
    // pixels, through the driver's user clip planes 0 to 3; null cuts nothing.
    // What the batch holds is drawn first, under the clip it was added with.
    void setClip(const core::recti* clip) override;
    // The clip in force; false when there is none.
    bool getClip(core::recti& clip) const override;

    // The transforms begin sets, for geometry drawn past the batch with
    // drawVertexPrimitiveList (a particle mesh): whatever drew before may have
    // left other ones. Nothing without a driver.
    static void setScreenTransforms(video::IVideoDriver* videoDriver);

    const SStatistics& getStatistics() const { return statistics; }
    // Whether draws come from the batch's OpenGL buffer objects (else from its
    // arrays, as on the null driver).
    bool drawsFromBufferObjects() const { return glBuffers != nullptr; }
    void resetStatistics() { statistics = SStatistics(); }

    // What the batch holds and has not drawn yet.
    const video::SMaterial& getMaterial() const { return material; }
    bool isQuadMode() const { return quadMode; }
    irr::scene::E_PRIMITIVE_TYPE getPrimitiveType() const { return primitiveType; }
    u32 getPrimitiveCount() const { return primitiveCount; }
    u32 getVertexCount() const { return vertexCount; }
    const video::S3DVertex* getVertices() const { return vertices; }
    // The batch's own indices (mesh geometry); quads use the fixed table.
    u32 getIndexCount() const { return indexCount; }
    const u16* getIndices() const { return indices; }

private:
    // Room for one more quad of the material, flushing first where needed:
    // its four vertices, counted already, for the caller to fill.
    video::S3DVertex* nextQuad(const video::SMaterial& quadMaterial);
    // Null indices: the quad table.
    void draw(const video::SMaterial& drawMaterial, const video::S3DVertex* drawVertices, u32 drawVertexCount,
              const u16* drawIndices, u32 drawIndexCount, u32 drawPrimitives, irr::scene::E_PRIMITIVE_TYPE type);
    void empty();
    void applyClip();

    video::IVideoDriver* driver;
    video::SMaterial material;
    irr::scene::E_PRIMITIVE_TYPE primitiveType;
    bool quadMode;
    u32 primitiveCount;
    video::S3DVertex* vertices;
    u32 vertexCount;
    u16* indices;
    u32 indexCount;
    u16* quadIndices;
    bool clipped;
    core::recti clipRect;
    SStatistics statistics;
    // The first texture of the last draw; compared by address only.
    const video::ITexture* lastTexture = nullptr;
    bool drewBefore = false;
    std::unique_ptr<CGLDrawBuffers> glBuffers;
};

} // namespace corvado

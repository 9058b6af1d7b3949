#pragma once
// A quad batch that records what reaches it instead of drawing it, for drawing
// checks without a window: every quad (either form of addQuad), a copy of every
// mesh buffer handed to addMeshBuffer, and the number of flushes. It stands on
// the image registry's NULL driver, which begin and end may use.
#include "engine/platform/graphics/C2DMeshBuffer.h"
#include "engine/platform/graphics/CImageLoaderRegistry.h"
#include "engine/platform/graphics/CQuadBatch.h"

#include <vector>

namespace corvado {
namespace test {

// A mesh buffer as it was when the batch received it.
struct SRecordedMesh {
    video::SMaterial material;
    irr::scene::E_PRIMITIVE_TYPE primitiveType;
    u32 primitiveCount;
    std::vector<video::S3DVertex> vertices;
    std::vector<u16> indices;
};

class CRecordingBatch : public CQuadBatch {
public:
    CRecordingBatch() : CQuadBatch(CImageLoaderRegistry::Instance().getNullDriver()) {}

    void addQuad(const SQuad& quad) override { added.push_back(quad); }
    void addQuad(const video::SMaterial* material, const core::vector2df& p0, const core::vector2df& p1,
                 const core::vector2df& p2, const core::vector2df& p3, const core::vector2df& t0,
                 const core::vector2df& t1, const core::vector2df& t2, const core::vector2df& t3, f32 z,
                 video::SColor colour) override
    {
        SQuad quad{material, {}};
        const core::vector2df* corners[4] = {&p0, &p1, &p2, &p3};
        const core::vector2df* coordinates[4] = {&t0, &t1, &t2, &t3};
        for (u32 i = 0; i < 4; ++i)
            quad.vertices[i] = video::S3DVertex(corners[i]->X, corners[i]->Y, z, 0.f, 0.f, -1.f, colour,
                                                coordinates[i]->X, coordinates[i]->Y);
        added.push_back(quad);
    }
    void addMeshBuffer(const C2DMeshBuffer* buffer) override
    {
        if (!buffer)
            return;
        SRecordedMesh mesh{buffer->getMaterial(), buffer->getPrimitiveType(), buffer->getPrimitiveCount(), {}, {}};
        const core::array<video::S3DVertex>& vertices = buffer->getVertices();
        mesh.vertices.assign(vertices.const_pointer(), vertices.const_pointer() + vertices.size());
        const core::array<u16>& indices = buffer->getIndices();
        mesh.indices.assign(indices.const_pointer(), indices.const_pointer() + indices.size());
        meshes.push_back(std::move(mesh));
    }
    void flush() override { ++flushes; }

    // Materials are lent for the call only: a quad's pointer is for comparing.
    std::vector<SQuad> added;
    std::vector<SRecordedMesh> meshes;
    u32 flushes = 0;
};

} // namespace test
} // namespace corvado

#pragma once
// Geometry of the engine's 2D drawing: a material, a primitive type and count,
// standard vertices in screen or node space and 16-bit indices. The quad batch
// takes it (CQuadBatch::addMeshBuffer); a particle system owns one. Main thread.
#include "engine/core/IReferenceCounted.h"
#include "engine/platform/graphics/C2DMaterials.h"

#include <irrlicht/EPrimitiveTypes.h>
#include <irrlicht/S3DVertex.h>

namespace corvado {

class C2DMeshBuffer : public virtual IReferenceCounted {
public:
    // Triangles, no primitives, the alpha-blended 2D material.
    C2DMeshBuffer();

    video::SMaterial& getMaterial() { return material; }
    const video::SMaterial& getMaterial() const { return material; }

    irr::scene::E_PRIMITIVE_TYPE getPrimitiveType() const { return primitiveType; }
    void setPrimitiveType(irr::scene::E_PRIMITIVE_TYPE type) { primitiveType = type; }

    // The primitives drawn; they use the first getUsedIndexCount() indices,
    // and the storage may hold more (it is kept when a mesh shrinks).
    u32 getPrimitiveCount() const { return primitiveCount; }
    void setPrimitiveCount(u32 count) { primitiveCount = count; }

    core::array<video::S3DVertex>& getVertices() { return vertices; }
    const core::array<video::S3DVertex>& getVertices() const { return vertices; }
    u32 getVertexCount() const { return vertices.size(); }

    core::array<u16>& getIndices() { return indices; }
    const core::array<u16>& getIndices() const { return indices; }
    u32 getIndexCount() const { return indices.size(); }

    // Indices that primitiveCount primitives of the type take from the list.
    static u32 indicesFor(irr::scene::E_PRIMITIVE_TYPE type, u32 primitiveCount);
    u32 getUsedIndexCount() const { return indicesFor(primitiveType, primitiveCount); }

    // The primitives fit in the indices and every used index names a vertex:
    // what a driver needs to draw the buffer without reading past its arrays.
    bool isDrawable() const;

private:
    video::SMaterial material;
    irr::scene::E_PRIMITIVE_TYPE primitiveType;
    u32 primitiveCount;
    core::array<video::S3DVertex> vertices;
    core::array<u16> indices;
};

} // namespace corvado

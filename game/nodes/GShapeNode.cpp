/*
 * Gives flat shapes their render list entry, vertex building and mesh drawing. A derived class
 * implements renderWith, which render calls with the node's batch; there it fills the shared mesh
 * and then calls drawMesh. The mesh holds one shape at a time, so each fill must be followed by
 * its draw before the next.
 */
#include "game/nodes/GShapeNode.h"

#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/widgets/TexturePixels.h"

namespace quorvane {

using namespace corvado;

GShapeNode::GShapeNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : BaseNode(key, parentNode, manager), mesh(new C2DMeshBuffer())
{
    mesh->getMaterial() = C2DMaterials::make(E2DMT_ALPHA_BLENDED, nullptr);
}

void GShapeNode::registerForRender(RenderList* list)
{
    if (!isVisible() || !list)
        return;
    // Must come before the alpha and depth are read, or stale values would decide the entry.
    refreshAbsoluteValues();
    if (getAbsoluteColor().getAlpha() != 0)
        list->add(this, getAbsoluteDepth(), 0);
    const core::array<BaseNode*>& children = getChildren();
    for (u32 i = 0; i < children.size(); ++i)
        children[i]->registerForRender(list);
}

bool GShapeNode::getDrawnRect(core::rectf& rect) const
{
    rect = placedRect(getAbsoluteTransform(), core::rectf(0.f, 0.f, getBounds().X, getBounds().Y));
    return true;
}

void GShapeNode::render(video::IVideoDriver* driver, const core::recti*)
{
    renderWith(getNodeQuadBatch(*this, driver));
}

video::S3DVertex GShapeNode::plainVertex(f32 x, f32 y, video::SColor colour)
{
    return video::S3DVertex(x, y, 0.f, 0.f, 0.f, -1.f, colour, 0.f, 0.f);
}

void GShapeNode::fillMesh(const core::array<video::S3DVertex>& vertices, irr::scene::E_PRIMITIVE_TYPE type)
{
    mesh->getVertices() = vertices;
    core::array<u16>& indices = mesh->getIndices();
    indices.set_used(0);
    // Indices are 16 bits wide, so a shape may have at most 65536 vertices.
    const u32 count = vertices.size();
    if (type == irr::scene::EPT_LINES) {
        // Five vertices give the pairs 0-1, 1-2, 2-3 and 3-4: four lines from eight indices.
        for (u32 i = 0; i + 1 < count; ++i) {
            indices.push_back(static_cast<u16>(i));
            indices.push_back(static_cast<u16>(i + 1));
        }
        mesh->setPrimitiveCount(count > 1 ? count - 1 : 0);
    } else {
        for (u32 i = 0; i < count; ++i)
            indices.push_back(static_cast<u16>(i));
        // A fan of four corners is two triangles. The test keeps the unsigned subtraction from
        // wrapping when there are fewer than two vertices.
        mesh->setPrimitiveCount(count > 2 ? count - 2 : 0);
    }
    mesh->setPrimitiveType(type);
}

void GShapeNode::drawMesh(CQuadBatch& batch)
{
    batch.flush();
    batch.addMeshBuffer(mesh.get());
}

} // namespace quorvane

#pragma once
// What the two flat-shape nodes share: an entry of their own in the render
// list only while their absolute colour shows, children registered either
// way, and a mesh of plain coloured vertices handed to the quad batch after
// it was flushed, so that earlier sprites keep their order. Not a node class
// of its own. Owned by its parent; main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/graphics/C2DMeshBuffer.h"

namespace corvado {
class CQuadBatch;
} // namespace corvado

namespace quorvane {

class GShapeNode : public corvado::BaseNode {
public:
    // Visible nodes refresh their dirty absolute values and add an entry at
    // their absolute depth when the absolute colour's alpha is not 0; their
    // children register whatever that alpha. Hidden nodes register nothing.
    void registerForRender(corvado::RenderList* list) override;
    // renderWith the batch of the node's SceneManager.
    void render(corvado::video::IVideoDriver* driver, const corvado::core::recti* clip) override;
    // Draws the shape through batch (which may be null: nothing is drawn).
    virtual void renderWith(corvado::CQuadBatch* batch) = 0;
    // The node's rectangle (0, 0)-Bounds placed on the screen.
    bool getDrawnRect(corvado::core::rectf& rect) const override;
    // Every value a shape is drawn from is set through a setter that marks it.
    bool isDrawingTracked() const override { return true; }

protected:
    // The engine's alpha-blended 2D material without a texture.
    GShapeNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    // A plain vertex: position, colour, texture coordinates (0, 0).
    static corvado::video::S3DVertex plainVertex(corvado::f32 x, corvado::f32 y, corvado::video::SColor colour);
    // Fills mesh with vertices as one primitive list of type: indices
    // 0..n-1 for a fan, the pairs (i, i+1) for lines.
    void fillMesh(const corvado::core::array<corvado::video::S3DVertex>& vertices,
                  irr::scene::E_PRIMITIVE_TYPE type);
    // The batch flushed, then the mesh drawn (a fan at once, lines with the
    // next flush).
    void drawMesh(corvado::CQuadBatch& batch);

    corvado::CSharedRef<corvado::C2DMeshBuffer> mesh;
};

} // namespace quorvane

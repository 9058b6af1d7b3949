#pragma once
// The base of the nodes that draw one atlas texture through the quad batch
// (the sprite and the nine-grid sprite): their drawing, their render-list
// entry, the drawing into the device's quad batch through Self::renderWith,
// and the texture and material getters. Scene nodes, owned by their parents;
// main thread only.
#include "engine/core/BaseNode.h"
#include "engine/widgets/CAtlasTextureDrawing.h"
#include "engine/widgets/TexturePixels.h"

namespace corvado {

template <class Self, s32 Id>
class TAtlasDrawingNode : public TNodeClass<Self, BaseNode, Id> {
public:
    // Lent.
    AtlasTexture* getAtlasTexture() const { return drawing.getTexture(); }
    const video::SMaterial& getMaterial() const { return drawing.getMaterial(); }

    // Visible nodes refresh their dirty values and register one entry when
    // they have a picture and are not fully transparent, then their children.
    void registerForRender(RenderList* list) override
    {
        if (!this->isVisible() || !list)
            return;
        this->refreshAbsoluteValues();
        drawing.registerNode(*this, *list);
    }
    // Self::renderWith with the device's quad batch, while there is a video
    // texture to draw with.
    void render(video::IVideoDriver* driver, const core::recti*) override
    {
        if (drawing.canDraw())
            static_cast<Self*>(this)->renderWith(getNodeQuadBatch(*this, driver));
    }
    // Every change to the picture, its placement and its material marks the
    // node; a picture still without its video texture is not followed.
    bool isDrawingTracked() const override { return drawing.canDraw(); }

protected:
    using TNodeClass<Self, BaseNode, Id>::TNodeClass;

    CAtlasTextureDrawing drawing;
};

} // namespace corvado

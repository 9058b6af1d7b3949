#pragma once
// Draws an atlas texture over the node's bounds as a three-by-three grid: the
// corners keep their pixel size, the edges stretch along their side and the
// centre in both directions (frames, panels, bars). Hit tests by rectangle.
// A scene node, owned by its parent; main thread only.
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/widgets/TAtlasDrawingNode.h"

namespace corvado {

class AtlasTexture;

class NineGridSpriteNode : public TAtlasDrawingNode<NineGridSpriteNode, ENT_NINE_GRID_SPRITE_NODE> {
public:
    static const wchar_t* staticClassName() { return L"NineGridSpriteNode"; }
    static constexpr u32 cellCount = 9;

    // BaseNode's defaults; no atlas texture, both deltas (10, 10).
    NineGridSpriteNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // Grabs texture and drops the old one.
    void setAtlasTexture(AtlasTexture* texture);
    // Width of the left column and height of the top row, in pixels; the
    // right column and bottom row. Stored; they show at the next drawing.
    void setTopLeftDelta(const core::vector2df& delta)
    {
        topLeftDelta = delta;
        markChanged();
    }
    void setBottomRightDelta(const core::vector2df& delta)
    {
        bottomRightDelta = delta;
        markChanged();
    }
    const core::vector2df& getTopLeftDelta() const { return topLeftDelta; }
    const core::vector2df& getBottomRightDelta() const { return bottomRightDelta; }

    // Rebuilds the nine cells from the bounds, the deltas, the absolute
    // transform and colour and the picture; nothing without a picture.
    // render runs it first.
    void updateCells();
    // Row by row from the top left; corners top left, top right, bottom
    // right, bottom left in screen space.
    const SQuad& getCell(u32 index) const { return cells[index < cellCount ? index : cellCount - 1]; }

    // ---- Node behaviour ------------------------------------------------------

    // updateCells, then the nine cells to batch in order (render: the
    // device's); nothing while the picture has no texture.
    void renderWith(CQuadBatch* batch);
    // Inside the bounds, while visible, hittable and of a tint alpha above 20.
    bool isHit(const core::vector3df& point) const override;
    // Around the cells: the bounds, and beyond them deltas that do not fit.
    bool getDrawnRect(core::rectf& rect) const override;
    // The bounds while they are axis-aligned and painted opaquely (isOpaqueOver).
    bool getOpaqueRect(core::rectf& rect) const override;

    // Marks the node, even without a bag.
    void setProperties(CProperties* bag) override;

private:
    SQuad cells[cellCount];
    core::vector2df topLeftDelta;
    core::vector2df bottomRightDelta;
};

} // namespace corvado

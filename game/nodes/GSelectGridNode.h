#pragma once
// A rectangle the size of the node's Bounds, optionally filled with one
// colour, with a grid of lines every CellSize across it, for scene
// documents. The lines take GridColor as it is; the fill is modulated by the
// node's absolute colour. Owned by its parent; main thread only.
#include "game/nodes/GShapeNode.h"
#include "game/nodes/GameNodeTypes.h"

namespace quorvane {

class GSelectGridNode : public corvado::TNodeClass<GSelectGridNode, GShapeNode, EGT_SELECT_GRID_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GSelectGridNode"; }
    // Lines along one axis at most: a tiny cell neither stalls a frame nor
    // grows the vertex list without bound.
    static constexpr corvado::u32 maxLinesPerAxis = 4096;

    // Both colours 0, CellSize (40, 40).
    GSelectGridNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // The base's update, then the line list rebuilt.
    void updateAbsoluteTransform() override;
    // The base's update, then every line vertex in GridColor.
    void updateAbsoluteColor() override;

    // After a flush: the fill as a fan of the node's rectangle, then the
    // lines as a line list, each only when its modulated colour's alpha is
    // not 0, mapped to the screen by the absolute transform.
    void renderWith(corvado::CQuadBatch* batch) override;

    // Each setter marks the node changed.
    corvado::video::SColor getGridColor() const { return gridColor; }
    void setGridColor(corvado::video::SColor colour);
    corvado::video::SColor getFillColor() const { return fillColor; }
    void setFillColor(corvado::video::SColor colour);
    const corvado::core::vector2df& getCellSize() const { return cellSize; }
    // A component of 0 or less draws no lines along its axis.
    void setCellSize(const corvado::core::vector2df& size);

    // Two vertices a line in the node's own coordinates: the vertical lines
    // at x 0, CellSize.x, ... up to Bounds.x, then the horizontal ones.
    const corvado::core::array<corvado::video::S3DVertex>& getLineVertices() const { return lineVertices; }

private:
    void rebuildLines();

    corvado::video::SColor gridColor;
    corvado::video::SColor fillColor;
    corvado::core::vector2df cellSize;
    corvado::core::array<corvado::video::S3DVertex> lineVertices;
    // The Bounds the lines were built for.
    corvado::core::vector3df linesBounds;
};

} // namespace quorvane

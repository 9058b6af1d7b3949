#pragma once
// A filled rectangle with a one-pixel border, drawn in the node's own
// coordinates, for scene documents where no picture fits. A colour whose
// alpha is 0 is not drawn. Owned by its parent; main thread only.
#include "game/nodes/GShapeNode.h"
#include "game/nodes/GameNodeTypes.h"

namespace quorvane {

class GRectangleNode : public corvado::TNodeClass<GRectangleNode, GShapeNode, EGT_RECTANGLE_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GRectangleNode"; }

    // Both colours 0: nothing drawn.
    GRectangleNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }


    // After a flush: the fill as a fan of (1, 1), (w, 1), (w, h), (1, h) and
    // the border as four lines through (i, 1), (w, 1), (w, h), (1, h), (1, 1)
    // (i is 0 while the node is drawn at an x scale above 0.9, else 1), each
    // in its colour modulated by the absolute colour, each only when that
    // colour's alpha is not 0, mapped to the screen by the absolute transform.
    void renderWith(corvado::CQuadBatch* batch) override;

    // Each setter marks the node changed when the colour differs.
    corvado::video::SColor getBorderColor() const { return borderColor; }
    void setBorderColor(corvado::video::SColor colour);
    corvado::video::SColor getFillColor() const { return fillColor; }
    void setFillColor(corvado::video::SColor colour);

private:
    corvado::video::SColor borderColor;
    corvado::video::SColor fillColor;

    void drawPolygon(corvado::CQuadBatch& batch, const corvado::core::vector2df* corners, corvado::u32 count,
                     corvado::video::SColor colour, irr::scene::E_PRIMITIVE_TYPE type);
};

} // namespace quorvane

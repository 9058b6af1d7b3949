#pragma once
// A filled sector of an ellipse that fills the node's bounds: the countdown
// dials and clocks of the game's screens. Angles are whole degrees clockwise
// from straight up. Owned by its parent; main thread only.
#include "game/nodes/GShapeNode.h"
#include "game/nodes/GameNodeTypes.h"

namespace quorvane {

class GEllipseSectorNode : public corvado::TNodeClass<GEllipseSectorNode, GShapeNode, EGT_ELLIPSE_SECTOR_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GEllipseSectorNode"; }
    // Opaque white, 0 to 360 degrees, 32 steps.
    static constexpr corvado::u32 defaultFillColor = 0xFFFFFFFF;
    static constexpr corvado::s32 defaultAngle1 = 0;
    static constexpr corvado::s32 defaultAngle2 = 360;
    static constexpr corvado::s32 defaultMaxVerticesCount = 32;

    GEllipseSectorNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode,
                       corvado::SceneManager* manager);

    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }


    // The centre, a point every 360 / steps degrees from Angle1 while below
    // Angle2, and the closing point at Angle2, as one triangle fan in screen
    // space; nothing with fewer than three vertices. The steps are
    // MaxVerticesCount clamped to 1..360 (the stored value stays), and a span
    // above 360 degrees draws the full ellipse from Angle1.
    void renderWith(corvado::CQuadBatch* batch) override;
    // The ellipse's box: the translation to the translation plus the scaled
    // Bounds, as renderWith places its vertices.
    bool getDrawnRect(corvado::core::rectf& rect) const override;
    // The vertices the last renderWith drew (or would have drawn).
    const corvado::core::array<corvado::video::S3DVertex>& getVertices() const { return vertices; }

    // Each setter marks the node changed when the value differs.
    corvado::video::SColor getFillColor() const { return fillColor; }
    void setFillColor(corvado::video::SColor colour);
    corvado::s32 getAngle1() const { return angle1; }
    void setAngle1(corvado::s32 degrees);
    corvado::s32 getAngle2() const { return angle2; }
    void setAngle2(corvado::s32 degrees);
    corvado::s32 getMaxVerticesCount() const { return maxVerticesCount; }
    void setMaxVerticesCount(corvado::s32 steps);

private:
    template <class T>
    void change(T& field, const T& value);

    corvado::video::SColor fillColor;
    corvado::s32 angle1;
    corvado::s32 angle2;
    corvado::s32 maxVerticesCount;
    corvado::core::array<corvado::video::S3DVertex> vertices;
};

} // namespace quorvane

#pragma once
// Draws one atlas texture as a textured quad placed by the node's absolute
// transform and tinted by its absolute colour: natural size, stretched to the
// bounds, bounds fitted to the picture or cropped to them, mirrored, moved by
// a pivot, blended normally or additively. Hit tests are per pixel against the
// picture's alpha. A scene node, owned by its parent; main thread only.
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/widgets/TAtlasDrawingNode.h"

namespace corvado {

class AtlasTexture;
class TextureContent;

class SpriteNode : public TAtlasDrawingNode<SpriteNode, ENT_SPRITE_NODE> {
public:
    static const wchar_t* staticClassName() { return L"SpriteNode"; }

    // The stretch modes of one axis.
    enum EImageStretch : s32 {
        EIS_NATURAL = 0,   // the picture at its own size
        EIS_STRETCH = 1,   // the picture drawn over the bounds
        EIS_FIT_BOUNDS = 2, // the bounds take the picture's size
        EIS_CROP = 3,      // the picture cut to the bounds
    };
    // Pixels with this alpha or less are not hit; nor is a sprite whose own
    // tint has it.
    static constexpr u32 hitAlphaThreshold = 20;

    // BaseNode's defaults; no atlas texture, blend type 0, natural stretch,
    // no pivot, no flips.
    SpriteNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // Grabs texture and drops the old one; a texture runs the quad update. A
    // null texture leaves the quad as it was and the node draws nothing. The
    // texture it has already is a change only where the quad update moves the quad.
    void setAtlasTexture(AtlasTexture* texture);
    // 1 draws additively, 0 and every other value alpha-blended (0). The
    // quad is not touched.
    void setBlendType(s32 type);
    s32 getBlendType() const { return blendType; }
    // Store the mode (EImageStretch; others draw naturally) and run the quad update.
    void setImageStretchX(s32 mode);
    void setImageStretchY(s32 mode);
    s32 getImageStretchX() const { return stretchX; }
    s32 getImageStretchY() const { return stretchY; }
    // Store only: the change shows at the next quad update (a new texture, a
    // stretch setter, a copy or an absolute-transform update).
    void setImagePivotPoint(const core::vector2df& point);
    // A flip it has already is no change.
    void setFlipX(bool on);
    void setFlipY(bool on);
    const core::vector2df& getImagePivotPoint() const { return imagePivot; }
    bool getFlipX() const { return flipX; }
    bool getFlipY() const { return flipY; }

    // The quad handed to the quad batch: corners top left, top right, bottom
    // right, bottom left in screen space, with their texture coordinates.
    const SQuad& getQuad() const { return quad; }

    // ---- Node behaviour ------------------------------------------------------

    void updateAbsoluteTransform() override;
    void updateAbsoluteColor() override;
    // Around the quad.
    bool getDrawnRect(core::rectf& rect) const override;
    // The quad while it is axis-aligned and paints opaquely (isOpaqueOver).
    bool getOpaqueRect(core::rectf& rect) const override;
    // While the quad is axis-aligned with its texture coordinates along its
    // sides, and the texels that pixels and a pixel round them sample are
    // opaque (isOpaqueWithin).
    bool paintsOpaquely(const core::rectf& pixels) const override;
    // While the quad is unrotated and unscaled, its corners on whole units
    // of the node's own, one texel a unit from a texel's edge, alpha-blended.
    bool drawsTexelsOnePerPixel() const override;
    // The quad to batch (render: the device's); nothing while the picture
    // has no texture.
    void renderWith(CQuadBatch* batch);
    // Per pixel: true where the picture's pixel under point has an alpha
    // above 20. A frame of no width or height, or a stretched axis of no
    // bounds, holds no point.
    bool isHit(const core::vector3df& point) const override;

    // Marks the node, even without a bag; the declared entries are read
    // through their setters.
    void setProperties(CProperties* bag) override;
    // The declared entries come with BaseNode's copy; then the quad again.
    void copyFrom(const BaseNode* source, SceneManager* manager) override;

private:
    void updateQuad();

    s32 blendType;
    SQuad quad;
    core::vector2df imagePivot;
    s32 stretchX;
    s32 stretchY;
    bool flipX;
    bool flipY;
    // Found by the quad update.
    bool texelsOnePerPixel = false;
};

} // namespace corvado

/*
 * Turns a sprite's stretch modes, pivot, flips and atlas texture into four screen-space vertices,
 * and answers opacity and hit questions about the picture. updateQuad is the centre: it reads the
 * texture's rectangle and margins, the bounds and the absolute transform, and writes positions,
 * texture coordinates and texelsOnePerPixel. A new texture, the stretch setters, transform updates
 * and copies run it, while the pivot and flip setters only store a value for its next run. Colours
 * take their own path through updateAbsoluteColor. The opacity queries read the finished quad,
 * whereas isHit works back through the transform to a texel.
 */
#include "engine/widgets/SpriteNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/PropertyBinding.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/C2DMaterials.h"
#include "engine/platform/graphics/TextureContent.h"
#include "engine/widgets/TexturePixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvado {

namespace {

// The stretch of one axis. first and last are the picture's edges in node
// units, uvFirst and uvLast its texture coordinates, extent its size in
// pixels, bounds the node's, pivot and margin the image pivot and the margin
// before on this axis.
void stretchAxis(s32 mode, f32& first, f32& last, f32& uvFirst, f32& uvLast, f32 extent, f32 bounds, f32 pivot,
                 f32 margin)
{
    // Only the far edge moves: with bounds 100, pivot 10 and margin 4, first arrives as -6 and
    // last becomes 94, a span of exactly 100. Natural, fitted and unknown modes match neither
    // branch and keep the edges they came with.
    if (mode == SpriteNode::EIS_STRETCH) {
        last = bounds - pivot + margin;
    } else if (mode == SpriteNode::EIS_CROP) {
        // A picture or bounds of no size has nothing to cut.
        if (extent <= 0.f || bounds <= 0.f)
            return;
        // Both cuts measure from the picture as it was, so the visible part
        // keeps one texel per pixel.
        const f32 uvExtent = uvLast - uvFirst;
        const f32 end = last;
        // A 50 pixel picture from -10 to 40 with coordinates 0 to 0.5, cropped to bounds of 30,
        // loses 10 pixels on each side: uvFirst rises to 0.1 and uvLast falls to 0.4.
        if (first < 0.f) {
            uvFirst += uvExtent * (-first / extent);
            first = 0.f;
        }
        if (bounds < end) {
            uvLast += uvExtent * ((bounds - end) / extent);
            last = bounds;
        }
    }
}

} // namespace

SpriteNode::SpriteNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TAtlasDrawingNode(key, parentNode, manager),
      blendType(0),
      imagePivot(0.f, 0.f),
      stretchX(0),
      stretchY(0),
      flipX(false),
      flipY(false)
{
    // The quad holds a pointer to the material inside drawing, so it must not be used after this
    // node is gone.
    quad.material = &drawing.getMaterial();
    // updateQuad writes X, Y and the texture coordinates only, so depth and the first colour have
    // to be set here.
    for (video::S3DVertex& vertex : quad.vertices) {
        vertex.Pos.Z = 1.f;
        vertex.Color = getAbsoluteColor();
    }
}

namespace {

// A fitted axis is not saved: the Bounds it set are.
struct SUnfittedAxis : SPropertyConversion<s32> {
    static bool same(s32 mode, s32 fallback) { return mode == fallback || mode == SpriteNode::EIS_FIT_BOUNDS; }
};

} // namespace

const CPropertyTable& SpriteNode::getClassPropertyTable()
{
    using S = SpriteNode;
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        declareProperty<&S::setImageStretchX, &S::stretchX, SUnfittedAxis>("ImageStretchX", EIS_NATURAL),
        declareProperty<&S::setImageStretchY, &S::stretchY, SUnfittedAxis>("ImageStretchY", EIS_NATURAL),
        declareProperty<&S::setImagePivotPoint, &S::imagePivot, SPropertyExactVector2d>("ImagePivotPoint", {}),
        declareProperty<&S::setFlipX, &S::flipX>("FlipX", false),
        declareProperty<&S::setFlipY, &S::flipY>("FlipY", false),
        // A copy sets the material through the setter.
        declareProperty<&S::setBlendType, &S::getBlendType>("BlendType", 0),
        CAtlasTextureDrawing::declaredEntry<S>(),
    });
    return table;
}

namespace {

// The same picture: the same texture content, frame rectangle and margins.
bool samePicture(const AtlasTexture* a, const AtlasTexture* b)
{
    // Two different AtlasTexture objects can pass as one picture; the null checks keep a missing
    // one from being read.
    return a == b || (a && b && a->getTextureContent() == b->getTextureContent() &&
                      a->getUvRect() == b->getUvRect() && a->getMarginBefore() == b->getMarginBefore() &&
                      a->getMarginAfter() == b->getMarginAfter());
}

} // namespace

void SpriteNode::setAtlasTexture(AtlasTexture* texture)
{
    // The texture it has is kept: its value reads as it did.
    if (texture && samePicture(texture, drawing.getTexture())) {
        // The quad is rebuilt even for the same picture, because a pivot or flip stored earlier
        // may still be waiting. The node is marked only if some vertex byte differs from the copy
        // taken before.
        const SQuad before = quad;
        updateQuad();
        if (std::memcmp(&before.vertices, &quad.vertices, sizeof quad.vertices) != 0)
            markChanged();
        return;
    }
    markChanged();
    drawing.setTexture(texture);
    if (texture)
        updateQuad();
}

void SpriteNode::setBlendType(s32 type)
{
    markChanged();
    // The unsigned cast sends negative values out of range too: -1 becomes 4294967295 and is
    // stored as 0, just as 2 is.
    blendType = static_cast<u32>(type) <= 1u ? type : 0;
    // The texture joins at drawing time.
    drawing.setMaterialType(blendType == 1 ? E2DMT_ADDITIVE : E2DMT_ALPHA_BLENDED);
}

void SpriteNode::setImageStretchX(s32 mode)
{
    markChanged();
    // The mode is stored unchecked; a value such as 7 reads back as 7 while stretchAxis leaves the
    // axis natural.
    stretchX = mode;
    updateQuad();
}

void SpriteNode::setImageStretchY(s32 mode)
{
    markChanged();
    stretchY = mode;
    updateQuad();
}

void SpriteNode::setImagePivotPoint(const core::vector2df& point)
{
    markChanged();
    imagePivot = point;
}

void SpriteNode::setFlipX(bool on)
{
    if (on != flipX)
        markChanged();
    // The mirrored texture coordinates appear when updateQuad next runs, for instance at the next
    // absolute-transform update.
    flipX = on;
}

void SpriteNode::setFlipY(bool on)
{
    if (on != flipY)
        markChanged();
    flipY = on;
}

void SpriteNode::updateQuad()
{
    // Cleared before the early return, so a run without content cannot leave an old true behind.
    texelsOnePerPixel = false;
    const TextureContent* content = drawing.getContent();
    if (!content)
        return;
    const AtlasTexture* atlasTexture = drawing.getTexture();
    const core::rectf& uv = atlasTexture->getUvRect();
    f32 uL = uv.UpperLeftCorner.X, vT = uv.UpperLeftCorner.Y;
    f32 uR = uv.LowerRightCorner.X, vB = uv.LowerRightCorner.Y;
    const core::dimension2du textureSize = getTextureSize(*content);
    const core::vector2df& before = atlasTexture->getMarginBefore();
    // The size in pixels comes from the share of the texture the frame covers: coordinates 0.25 to
    // 0.5 on a texture 256 wide give 64.
    const f32 w = (uR - uL) * f32(textureSize.Width);
    const f32 h = (vB - vT) * f32(textureSize.Height);

    // The pivot shifts the picture against the node's origin: a margin of 4 and a pivot of 10 put
    // the left edge at -6, and a width of 64 puts the right edge at 58.
    f32 left = before.X - imagePivot.X, top = before.Y - imagePivot.Y;
    f32 right = left + w, bottom = top + h;
    // Fitting starts from the present bounds, so an axis that is not fitted, and Z, keep their
    // values. The fitted size is the picture's without its margins. This comes before stretchAxis,
    // which reads the bounds.
    if (stretchX == EIS_FIT_BOUNDS || stretchY == EIS_FIT_BOUNDS) {
        core::vector3df fitted = getBounds();
        if (stretchX == EIS_FIT_BOUNDS)
            fitted.X = w;
        if (stretchY == EIS_FIT_BOUNDS)
            fitted.Y = h;
        setBounds(fitted);
    }
    const core::vector3df& bounds = getBounds();
    stretchAxis(stretchX, left, right, uL, uR, w, bounds.X, imagePivot.X, before.X);
    stretchAxis(stretchY, top, bottom, vT, vB, h, bounds.Y, imagePivot.Y, before.Y);
    // Flipping swaps texture coordinates and leaves the corners in place, so the vertex order
    // holds. It follows the crop, so the cut falls on the unflipped picture and the part that is
    // left is then mirrored.
    if (flipX)
        std::swap(uL, uR);
    if (flipY)
        std::swap(vT, vB);

    const core::matrix4& m = getAbsoluteTransform();
    // Texel edges within a thousandth of a texel of whole ones: the nearest
    // texel of each pixel is the one it would be on exact edges.
    const auto whole = [](f32 value) { return std::isfinite(value) && value == std::floor(value); };
    const auto nearlyWhole = [](f32 value) { return std::isfinite(value) && std::fabs(value - std::round(value)) < 1e-3f; };
    // The matrix may only translate, and the offset itself is not tested. The last two terms
    // compare texels with units: 64 texels stretched over 100 units differ by 36 and fail. Their
    // absolute values let flipped pictures pass.
    texelsOnePerPixel = m[0] == 1.f && m[5] == 1.f && m[1] == 0.f && m[4] == 0.f && whole(left) && whole(top) &&
                        whole(right) && whole(bottom) && nearlyWhole(uL * f32(textureSize.Width)) &&
                        nearlyWhole(vT * f32(textureSize.Height)) &&
                        std::fabs(std::fabs(uR - uL) * f32(textureSize.Width) - (right - left)) < 1e-3f &&
                        std::fabs(std::fabs(vB - vT) * f32(textureSize.Height) - (bottom - top)) < 1e-3f;
    // This corner order, clockwise from the top left, is what getOpaqueRect and paintsOpaquely
    // rely on when they compare neighbouring vertices.
    const f32 corners[4][4] = {
        {left, top, uL, vT}, {right, top, uR, vT}, {right, bottom, uR, vB}, {left, bottom, uL, vB}};
    for (u32 i = 0; i < 4; ++i) {
        video::S3DVertex& vertex = quad.vertices[i];
        const f32 x = corners[i][0], y = corners[i][1];
        // The matrix keeps its translation in elements 12 and 13. With a scale of 2 and an offset
        // of 100, a corner at x 5 lands at 110.
        vertex.Pos.X = x * m[0] + y * m[4] + m[12];
        vertex.Pos.Y = x * m[1] + y * m[5] + m[13];
        vertex.TCoords.X = corners[i][2];
        vertex.TCoords.Y = corners[i][3];
    }
}

void SpriteNode::updateAbsoluteTransform()
{
    // The base goes first, since updateQuad multiplies the corners by the transform it has just
    // refreshed.
    BaseNode::updateAbsoluteTransform();
    updateQuad();
}

void SpriteNode::updateAbsoluteColor()
{
    BaseNode::updateAbsoluteColor();
    for (video::S3DVertex& vertex : quad.vertices)
        vertex.Color = getAbsoluteColor();
}

bool SpriteNode::getDrawnRect(core::rectf& rect) const
{
    // Starting from a corner instead of a default rectangle keeps foreign points out of the box. A
    // rotated quad gets the box around its four corners.
    rect = core::rectf(quad.vertices[0].Pos.X, quad.vertices[0].Pos.Y, quad.vertices[0].Pos.X, quad.vertices[0].Pos.Y);
    for (const video::S3DVertex& vertex : quad.vertices)
        rect.addInternalPoint(vertex.Pos.X, vertex.Pos.Y);
    return true;
}

bool SpriteNode::getOpaqueRect(core::rectf& rect) const
{
    // The comparisons are exact, and a quarter turn fails them as well, since its first two
    // corners then differ in Y.
    const video::S3DVertex* v = quad.vertices;
    // Corners top left, top right, bottom right, bottom left.
    if (v[0].Pos.Y != v[1].Pos.Y || v[1].Pos.X != v[2].Pos.X || v[2].Pos.Y != v[3].Pos.Y ||
        v[3].Pos.X != v[0].Pos.X)
        return false;
    // A flip leaves the coordinates running backwards; repair puts them in ascending order before
    // they are used as a rectangle.
    core::rectf uv(v[0].TCoords.X, v[0].TCoords.Y, v[2].TCoords.X, v[2].TCoords.Y);
    uv.repair();
    return getDrawnRect(rect) && drawing.isOpaqueOver(*this, rect, uv);
}

bool SpriteNode::paintsOpaquely(const core::rectf& pixels) const
{
    const video::S3DVertex* v = quad.vertices;
    // Corners top left, top right, bottom right, bottom left, and their
    // texture coordinates a rectangle's along the same sides.
    if (v[0].Pos.Y != v[1].Pos.Y || v[1].Pos.X != v[2].Pos.X || v[2].Pos.Y != v[3].Pos.Y ||
        v[3].Pos.X != v[0].Pos.X || v[0].TCoords.Y != v[1].TCoords.Y || v[1].TCoords.X != v[2].TCoords.X ||
        v[2].TCoords.Y != v[3].TCoords.Y || v[3].TCoords.X != v[0].TCoords.X)
        return false;
    const f32 width = v[2].Pos.X - v[0].Pos.X;
    const f32 height = v[2].Pos.Y - v[0].Pos.Y;
    core::rectf drawn;
    // The quad must enclose the whole of the asked pixels. Zero or non-finite sizes are turned
    // away because width and height are divisors below; negative ones, from a mirroring transform,
    // are allowed.
    if (!(width != 0.f) || !(height != 0.f) || !std::isfinite(width) || !std::isfinite(height) ||
        !getDrawnRect(drawn) || !(drawn.isRectCollided(pixels) && drawn.UpperLeftCorner.X <= pixels.UpperLeftCorner.X &&
                                  drawn.UpperLeftCorner.Y <= pixels.UpperLeftCorner.Y &&
                                  drawn.LowerRightCorner.X >= pixels.LowerRightCorner.X &&
                                  drawn.LowerRightCorner.Y >= pixels.LowerRightCorner.Y))
        return false;
    // A pixel more round them, where filtering and rounding may sample, but
    // within the quad.
    const core::rectf near(std::max(pixels.UpperLeftCorner.X - 1.f, drawn.UpperLeftCorner.X),
                           std::max(pixels.UpperLeftCorner.Y - 1.f, drawn.UpperLeftCorner.Y),
                           std::min(pixels.LowerRightCorner.X + 1.f, drawn.LowerRightCorner.X),
                           std::min(pixels.LowerRightCorner.Y + 1.f, drawn.LowerRightCorner.Y));
    if (!(near.UpperLeftCorner.X < near.LowerRightCorner.X) || !(near.UpperLeftCorner.Y < near.LowerRightCorner.Y))
        return false;
    // Linear interpolation from corner 0 to corner 2. For a quad from 0 to 64 with coordinates 0
    // to 0.25, pixels 10 to 20 widen to 9 to 21, and x 16 would map to 0.0625.
    const auto u = [&](f32 x) { return v[0].TCoords.X + (x - v[0].Pos.X) / width * (v[2].TCoords.X - v[0].TCoords.X); };
    const auto t = [&](f32 y) { return v[0].TCoords.Y + (y - v[0].Pos.Y) / height * (v[2].TCoords.Y - v[0].TCoords.Y); };
    core::rectf uv(u(near.UpperLeftCorner.X), t(near.UpperLeftCorner.Y), u(near.LowerRightCorner.X),
                   t(near.LowerRightCorner.Y));
    uv.repair();
    return drawing.isOpaqueWithin(*this, uv);
}

bool SpriteNode::drawsTexelsOnePerPixel() const
{
    // Content is asked for again because setting a null texture skips updateQuad and leaves the
    // flag as it was.
    return texelsOnePerPixel && drawing.getContent() && C2DMaterials::drawsIn2D(drawing.getMaterial());
}

void SpriteNode::renderWith(CQuadBatch* batch)
{
    drawing.draw(batch, &quad, 1);
}

bool SpriteNode::isHit(const core::vector3df& point) const
{
    if (!getCanBeHit() || !isVisible() || getTintColor().getAlpha() <= hitAlphaThreshold)
        return false;
    const TextureContent* content = drawing.getContent();
    if (!content)
        return false;
    const AtlasTexture* atlasTexture = drawing.getTexture();

    // Into node space, in the plane.
    const core::matrix4& m = getAbsoluteTransform();
    // The point is taken back by inverting the 2 by 2 part of the matrix. With a scale of 2 and an
    // offset of 100, x 110 gives dx 10, determinant 4 and a node x of 5. A collapsed node has
    // determinant 0 and no inverse.
    const f32 determinant = m[0] * m[5] - m[1] * m[4];
    if (determinant == 0.f || !std::isfinite(determinant))
        return false;
    const f32 dx = point.X - m[12], dy = point.Y - m[13];
    f32 x = (m[5] * dx - m[4] * dy) / determinant;
    f32 y = (m[0] * dy - m[1] * dx) / determinant;

    const core::rectf& uv = atlasTexture->getUvRect();
    const core::dimension2du textureSize = getTextureSize(*content);
    const f32 w = (uv.LowerRightCorner.X - uv.UpperLeftCorner.X) * f32(textureSize.Width);
    const f32 h = (uv.LowerRightCorner.Y - uv.UpperLeftCorner.Y) * f32(textureSize.Height);
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(w > 0.f) || !(h > 0.f))
        return false;
    const core::vector2df& before = atlasTexture->getMarginBefore();
    const core::vector2df& after = atlasTexture->getMarginAfter();
    const f32 frameWidth = before.X + w + after.X;
    const f32 frameHeight = before.Y + h + after.Y;
    const core::vector3df& bounds = getBounds();
    if (stretchX == EIS_STRETCH) {
        if (!(bounds.X > 0.f))
            return false;
        x = x * frameWidth / bounds.X;
    }
    if (stretchY == EIS_STRETCH) {
        if (!(bounds.Y > 0.f))
            return false;
        y = y * frameHeight / bounds.Y;
    }
    x -= before.X;
    y -= before.Y;
    if (flipX)
        x = frameWidth - x;
    if (flipY)
        y = frameHeight - y;
    x -= imagePivot.X;
    y -= imagePivot.Y;
    // The upper limits are exclusive, so a picture 64 wide yields columns 0 to 63 and never
    // reaches into a neighbouring frame.
    if (!(x >= 0.f && y >= 0.f && x < w && y < h))
        return false;
    const f32 pixelX = x + f32(textureSize.Width) * uv.UpperLeftCorner.X;
    const f32 pixelY = y + f32(textureSize.Height) * uv.UpperLeftCorner.Y;
    // Converting a non-finite float to an integer is undefined, so this test has to precede the
    // casts, which drop the fraction: 69.7 reads column 69.
    if (!std::isfinite(pixelX) || !std::isfinite(pixelY))
        return false;
    return isPixelAlphaAbove(*content, s32(pixelX), s32(pixelY), hitAlphaThreshold);
}

void SpriteNode::setProperties(CProperties* bag)
{
    markChanged();
    BaseNode::setProperties(bag);
}

void SpriteNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    BaseNode::copyFrom(source, manager);
    // The quad derives from the values the copy has just replaced, so it is rebuilt after them.
    updateQuad();
}

} // namespace corvado

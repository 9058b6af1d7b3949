/*
 * Checks how a sprite turns its frame, pivot, bounds, stretch modes, flips and tint into one
 * textured quad, and how it registers, batches and hit-tests it. Setting a frame or a stretch mode
 * brings the quad up to date, while a changed pivot or flip waits for a transform update or a
 * render pass, so the order of calls in a test matters. The first fixture needs no window and
 * compares numbers. The second draws through OpenGL under Xvfb and compares pixels, which proves
 * on screen what the first can only show in quads and materials.
 */
#include "engine/widgets/SpriteNode.h"

#include "SpriteTestSupport.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/RenderList.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/BitmapFont.h"
#include "engine/platform/graphics/C2DMaterials.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/widgets/NineGridSpriteNode.h"
#include "engine/widgets/TextNode.h"
#include "tests/support/FramebufferPixels.h"
#include "tests/support/OpenGLTestDevice.h"
#include "tests/support/RecordingQuadBatch.h"
#include "tests/support/XvfbServer.h"

#include <GL/gl.h>
#include <irrlicht/irrlicht.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace corvado {
namespace testing {
namespace {

// One expected corner: its position in pixels and its texture coordinates, which run from 0 to 1
// over the whole texture and not over the frame.
struct SCorner {
    f32 x, y, u, v;
};

// The corners go round from the top left over the top right and bottom right to the bottom left.
// Depth and colour are not compared here, so the tests that care about them look at the vertices
// themselves.
void expectQuad(const SQuad& quad, const SCorner (&corners)[4])
{
    for (u32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(corners[i].x, quad.vertices[i].Pos.X);
        EXPECT_FLOAT_EQ(corners[i].y, quad.vertices[i].Pos.Y);
        EXPECT_FLOAT_EQ(corners[i].u, quad.vertices[i].TCoords.X);
        EXPECT_FLOAT_EQ(corners[i].v, quad.vertices[i].TCoords.Y);
    }
}

// The 64 x 32 frame in the top left quarter of a 128 x 64 texture.
class SpriteNodeTest : public CSpriteFixture {
protected:
    SpriteNodeTest()
    {
        // The middle of the 64 x 32 frame, so the natural quad reaches from -32 to 32 and from -16
        // to 16. The bounds are larger than the frame and off its proportions, which keeps the
        // results of the modes apart.
        sprite->setImagePivotPoint(core::vector2df(32.f, 16.f));
        sprite->setBounds(core::vector3df(200.f, 100.f, 0.f));
    }

    CSharedRef<TextureContent> content = makeTexture("atlas.png", core::dimension2du(128, 64));
    CSharedRef<AtlasTexture> frame = makeFrame("frame.png", content.get(), core::rectf(0.f, 0.f, 0.5f, 0.5f));
    CSharedRef<SpriteNode> sprite{new SpriteNode(CContentKey(manager.get(), ""), nullptr, nullptr)};
};

TEST_F(SpriteNodeTest, QuadOfEachStretchMode)
{
    // In mode 1 the left edge stays at -32 and the right one goes to -32 + 200 = 168. In mode 3
    // the half of the frame left of the origin goes, so u starts at 0.25, midway between 0 and
    // 0.5.
    const struct {
        s32 mode;
        SCorner corners[4];
        core::vector3df bounds;
    } cases[] = {
        {0, {{-32, -16, 0, 0}, {32, -16, .5f, 0}, {32, 16, .5f, .5f}, {-32, 16, 0, .5f}}, {200, 100, 0}},
        // Drawn over the bounds from the natural top left.
        {1, {{-32, -16, 0, 0}, {168, -16, .5f, 0}, {168, 84, .5f, .5f}, {-32, 84, 0, .5f}}, {200, 100, 0}},
        // The bounds take the frame's size.
        {2, {{-32, -16, 0, 0}, {32, -16, .5f, 0}, {32, 16, .5f, .5f}, {-32, 16, 0, .5f}}, {64, 32, 0}},
        // Everything left of and above the origin is cut off.
        {3, {{0, 0, .25f, .25f}, {32, 0, .5f, .25f}, {32, 16, .5f, .5f}, {0, 16, .25f, .5f}}, {200, 100, 0}},
        // Unknown modes draw naturally.
        {7, {{-32, -16, 0, 0}, {32, -16, .5f, 0}, {32, 16, .5f, .5f}, {-32, 16, 0, .5f}}, {200, 100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each case takes a new node, because mode 2 overwrites the bounds and would pass them on
        // to the next case.
        CSharedRef<SpriteNode> node(new SpriteNode(CContentKey(manager.get(), ""), nullptr, nullptr));
        node->setImagePivotPoint(core::vector2df(32.f, 16.f));
        node->setBounds(core::vector3df(200.f, 100.f, 0.f));
        node->setImageStretchX(c.mode);
        node->setImageStretchY(c.mode);
        // The frame comes last, when pivot, bounds and modes are set, so that the quad is worked
        // out from all of them.
        node->setAtlasTexture(frame.get());
        expectQuad(node->getQuad(), c.corners);
        EXPECT_EQ(c.bounds, node->getBounds());
        for (const video::S3DVertex& vertex : node->getQuad().vertices)
            EXPECT_FLOAT_EQ(1.f, vertex.Pos.Z);
    }
}

TEST_F(SpriteNodeTest, CropKeepsOneTexelPerPixel)
{
    // With a pivot of 32 and bounds of 20, the natural span of -32 to 32 is cut to 0 to 20. The
    // left cut takes 32 texels and the right edge lies at texel 52, so u runs from 32 / 128 = 0.25
    // to 52 / 128 = 0.40625.
    const struct {
        f32 pivotX, boundsX;
        SCorner topLeft, topRight;
    } cases[] = {
        // Left of the origin goes: half the frame's extent.
        {32, 40, {0, 0, .25f, 0}, {32, 0, .5f, 0}},
        // Beyond the bounds goes: 24 of 64 pixels.
        {0, 40, {0, 0, 0, 0}, {40, 0, .3125f, 0}},
        // Both, measured from the uncut frame: 20 pixels, 20 texels.
        {32, 20, {0, 0, .25f, 0}, {20, 0, .40625f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boundsX);
        sprite->setImagePivotPoint(core::vector2df(c.pivotX, 0.f));
        sprite->setBounds(core::vector3df(c.boundsX, 100.f, 0.f));
        sprite->setAtlasTexture(frame.get());
        // Has to follow the pivot and the bounds: a new pivot alone leaves the quad as it is, and
        // from the second round on the frame is one the sprite already has.
        sprite->setImageStretchX(SpriteNode::EIS_CROP);
        const SQuad& quad = sprite->getQuad();
        EXPECT_FLOAT_EQ(c.topLeft.x, quad.vertices[0].Pos.X);
        EXPECT_FLOAT_EQ(c.topLeft.u, quad.vertices[0].TCoords.X);
        EXPECT_FLOAT_EQ(c.topRight.x, quad.vertices[1].Pos.X);
        EXPECT_FLOAT_EQ(c.topRight.u, quad.vertices[1].TCoords.X);
        // Times the texture's width of 128 to get texels. Cropping must shorten the picture
        // without scaling it, so this equals the width in pixels.
        const f32 texels = (quad.vertices[1].TCoords.X - quad.vertices[0].TCoords.X) * 128.f;
        EXPECT_FLOAT_EQ(quad.vertices[1].Pos.X - quad.vertices[0].Pos.X, texels);
    }
}

TEST_F(SpriteNodeTest, QuadFollowsTheAbsoluteTransformAndColour)
{
    sprite->setAtlasTexture(frame.get());
    sprite->setPosition(core::vector3df(100.f, 50.f, 0.f));
    sprite->setScale(core::vector3df(2.f, 1.f, 1.f));
    sprite->setTintColor(video::SColor(128, 255, 0, 0));
    RenderList list;
    // The pass works out the absolute transform and carries the tint into the vertices. The left
    // edge lands at 100 - 2 * 32 = 36 and the right one at 100 + 2 * 32 = 164, while the unscaled
    // height gives 50 - 16 = 34 and 50 + 16 = 66.
    sprite->registerForRender(&list);
    expectQuad(sprite->getQuad(), {{36, 34, 0, 0}, {164, 34, .5f, 0}, {164, 66, .5f, .5f}, {36, 66, 0, .5f}});
    for (const video::S3DVertex& vertex : sprite->getQuad().vertices)
        EXPECT_EQ(video::SColor(128, 255, 0, 0), vertex.Color);
}

TEST_F(SpriteNodeTest, FlipsMirrorTheTextureCoordinates)
{
    sprite->setFlipX(true);
    sprite->setFlipY(true);
    sprite->setAtlasTexture(frame.get());
    // The corners stay where they are and only the texture coordinates change places, so a flip
    // does not move a sprite whatever its pivot is.
    expectQuad(sprite->getQuad(), {{-32, -16, .5f, .5f}, {32, -16, 0, .5f}, {32, 16, 0, 0}, {-32, 16, .5f, 0}});
}

TEST_F(SpriteNodeTest, PivotAndFlipsShowAtTheNextQuadUpdate)
{
    sprite->setAtlasTexture(frame.get());
    sprite->setImagePivotPoint(core::vector2df(0.f, 0.f));
    sprite->setFlipX(true);
    // Still the old quad: the left edge at -32 and its u at 0, although the pivot is now 0 and the
    // flip is on. After the update they read 0 and 0.5.
    EXPECT_FLOAT_EQ(-32.f, sprite->getQuad().vertices[0].Pos.X);
    EXPECT_FLOAT_EQ(0.f, sprite->getQuad().vertices[0].TCoords.X);
    sprite->updateAbsoluteTransform();
    EXPECT_FLOAT_EQ(0.f, sprite->getQuad().vertices[0].Pos.X);
    EXPECT_FLOAT_EQ(.5f, sprite->getQuad().vertices[0].TCoords.X);
}

TEST_F(SpriteNodeTest, TexelsGoOnePerPixelOnlyUnscaledUnturnedAndOnWholeUnits)
{
    // A shift by a fraction moves all corners alike and is allowed, but a pivot of 31.5 puts the
    // corners themselves on half units and is not. Even a quarter turn counts as turned, and
    // additive blending is refused at any size.
    const struct {
        const char* what;
        std::function<void(SpriteNode&)> set;
        bool onePerPixel;
    } cases[] = {
        {"its natural size", [](SpriteNode&) {}, true},
        {"a translation of a fraction", [](SpriteNode& s) { s.setPosition(core::vector3df(10.3f, 5.7f, 2.f)); }, true},
        {"flipped", [](SpriteNode& s) { s.setFlipX(true); }, true},
        {"scaled", [](SpriteNode& s) { s.setScale(core::vector3df(2.f, 1.f, 1.f)); }, false},
        {"turned", [](SpriteNode& s) { s.setRotation(core::vector3df(0.f, 0.f, 90.f)); }, false},
        {"a pivot of half a unit", [](SpriteNode& s) { s.setImagePivotPoint(core::vector2df(31.5f, 16.f)); }, false},
        {"stretched", [](SpriteNode& s) { s.setImageStretchX(SpriteNode::EIS_STRETCH); }, false},
        {"additive", [](SpriteNode& s) { s.setBlendType(1); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSharedRef<SpriteNode> node(new SpriteNode(CContentKey(manager.get(), ""), nullptr, nullptr));
        node->setImagePivotPoint(core::vector2df(32.f, 16.f));
        node->setBounds(core::vector3df(200.f, 100.f, 0.f));
        c.set(*node);
        // Without a frame there are no texels to speak of, so the answer is no whatever the case
        // has set.
        EXPECT_FALSE(node->drawsTexelsOnePerPixel());
        node->setAtlasTexture(frame.get());
        // Brings the pivot, the flips and the transform of the case into what the next check looks
        // at.
        node->updateAbsoluteTransform();
        EXPECT_EQ(c.onePerPixel, node->drawsTexelsOnePerPixel());
    }
}

TEST_F(SpriteNodeTest, ThePictureOrFlipItHasAlreadyIsNoChange)
{
    sprite->setAtlasTexture(frame.get());
    // Another frame object of the same picture, as a state's values bring.
    CSharedRef<AtlasTexture> again = makeFrame("again.png", content.get(), core::rectf(0.f, 0.f, 0.5f, 0.5f));
    CSharedRef<AtlasTexture> other = makeFrame("other.png", content.get(), core::rectf(0.5f, 0.f, 1.f, 0.5f));
    // The drawn version tells whether a sprite would look different from before. Setting values it
    // already has must leave the version alone, or screens that stand still would count as
    // changed.
    const struct {
        const char* what;
        std::function<void()> set;
        bool changes;
    } cases[] = {
        {"the same frame", [&] { sprite->setAtlasTexture(frame.get()); }, false},
        {"the same picture", [&] { sprite->setAtlasTexture(again.get()); }, false},
        {"the flips it has", [&] { sprite->setFlipX(false); sprite->setFlipY(false); }, false},
        {"another frame", [&] { sprite->setAtlasTexture(other.get()); }, true},
        {"a flip", [&] { sprite->setFlipY(true); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the starting state back before the version is read, so that changes left by the
        // previous case do not count for this one.
        sprite->setAtlasTexture(frame.get());
        sprite->setFlipX(false);
        sprite->setFlipY(false);
        const u64 before = sprite->getDrawnVersion();
        c.set();
        // Only whether the version differs is checked; by how much it moves is left open.
        EXPECT_EQ(c.changes, sprite->getDrawnVersion() != before);
    }
    // The frame kept is the one it had: its value reads as before.
    sprite->setAtlasTexture(again.get());
    // The last case leaves the first frame in place, and the setter keeps that object when another
    // one shows the same part of the same texture.
    EXPECT_EQ(frame.get(), sprite->getAtlasTexture());
}

TEST_F(SpriteNodeTest, HitsFollowThePixelsAndTheFlips)
{
    // Only the frame's top left 16 x 8 pixels are opaque.
    video::IImage* picture = cachePicture(*content, 0);
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 16; ++x)
            picture->setPixel(x, y, video::SColor(255, 255, 255, 255));
    // With the pivot at the corner, a point's coordinates are the same as the frame's pixels,
    // which keeps the cases readable.
    sprite->setImagePivotPoint(core::vector2df(0.f, 0.f));
    sprite->setAtlasTexture(frame.get());
    const struct {
        bool flipX, flipY;
        f32 x, y;
        bool hit;
    } cases[] = {
        {false, false, 5, 5, true},  {false, false, 60, 5, false}, {false, false, 5, 28, false},
        {true, false, 60, 5, true},  {true, false, 5, 5, false},   {false, true, 5, 28, true},
        {false, true, 5, 5, false},  {true, true, 60, 28, true},   {true, true, 5, 5, false},
        {false, false, -1, 5, false}, {false, false, 64, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flipX << c.flipY << " " << c.x << "," << c.y);
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        // No quad update comes in between, so the hit test follows the flips at once. With X
        // flipped, a point at 60 reads a pixel near 64 - 60 = 4, inside the opaque 16. The last
        // two cases fall outside on either side: -1 is too far left, and 64 is already past the
        // right edge.
        EXPECT_EQ(c.hit, sprite->isHit(core::vector3df(c.x, c.y, 0.f)));
    }
}

TEST_F(SpriteNodeTest, AlphaOfTwentyIsNeverHit)
{
    // Tint and pixel are each compared with the limit and not multiplied: 21 and 21 hit, although
    // their product as a share of 255 would be below 2. One of them at 20 or less is enough for a
    // miss.
    const struct {
        u32 tintAlpha, pixelAlpha;
        bool hit;
    } cases[] = {{255, 20, false}, {255, 21, true}, {20, 255, false}, {21, 255, true}, {21, 21, true}, {0, 255, false}};
    video::IImage* picture = cachePicture(*content, 0);
    sprite->setImagePivotPoint(core::vector2df(0.f, 0.f));
    sprite->setAtlasTexture(frame.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tintAlpha << " " << c.pixelAlpha);
        picture->fill(video::SColor(c.pixelAlpha, 255, 255, 255));
        sprite->setTintColor(video::SColor(c.tintAlpha, 255, 255, 255));
        EXPECT_EQ(c.hit, sprite->isHit(core::vector3df(0.f, 0.f, 0.f)));
    }
}

TEST_F(SpriteNodeTest, HitTestReadsTheTextureWithoutACachedPicture)
{
    // An 8 x 8 texture whose alpha can be set texel by texel. Its content has a key without a
    // content manager, so no cached picture stands in for it and the hit test has to go to the
    // texture itself.
    CPixelTexture* pixels = new CPixelTexture(core::dimension2du(8, 8));
    pixels->setAlpha(3, 2, 200);
    CSharedRef<TextureContent> unnamed(
        new TextureContent(CContentKey(nullptr, "loose.png"), "loose.png", pixels, core::dimension2du(8, 8)));
    // Gives up the reference that came with new; the texture content keeps the texture alive from
    // here on.
    pixels->drop();
    CSharedRef<AtlasTexture> loose(new AtlasTexture(CContentKey(nullptr, "loose.png"), unnamed.get(),
                                                    core::rectf(0.f, 0.f, 1.f, 1.f), core::vector2df(0.f, 0.f),
                                                    core::vector2df(0.f, 0.f)));
    sprite->setImagePivotPoint(core::vector2df(0.f, 0.f));
    sprite->setAtlasTexture(loose.get());
    // Points are cut down to whole texels: 3.5 and 2.5 read texel 3, 2, which has alpha 200, and a
    // step of one to the left reads texel 2, 2, which was not set.
    EXPECT_TRUE(sprite->isHit(core::vector3df(3.5f, 2.5f, 0.f)));
    EXPECT_FALSE(sprite->isHit(core::vector3df(2.5f, 2.5f, 0.f)));
}

TEST_F(SpriteNodeTest, StretchedHitsMapTheBoundsOntoTheFrame)
{
    // Opaque pixels in the frame's right half only; the frame is drawn over 200 pixels.
    video::IImage* picture = cachePicture(*content, 0);
    for (u32 x = 32; x < 64; ++x)
        picture->setPixel(x, 0, video::SColor(255, 255, 255, 255));
    sprite->setImagePivotPoint(core::vector2df(0.f, 0.f));
    sprite->setAtlasTexture(frame.get());
    sprite->setImageStretchX(SpriteNode::EIS_STRETCH);
    // Across 200 pixels a point at 90 maps to 90 * 64 / 200 = 28.8, in the clear half. A point at
    // 110 maps to 35.2 and one at 199 to 63.68, both in the opaque half. Only row 0 is filled,
    // hence the y of 0.
    EXPECT_FALSE(sprite->isHit(core::vector3df(90.f, 0.f, 0.f)));
    EXPECT_TRUE(sprite->isHit(core::vector3df(110.f, 0.f, 0.f)));
    EXPECT_TRUE(sprite->isHit(core::vector3df(199.f, 0.f, 0.f)));
}

TEST_F(SpriteNodeTest, AFrameOrBoundsOfNoSizeNeitherCropsNorHits)
{
    // The picture is opaque all over, so each miss below comes from a size or a scale of nothing
    // and not from the alpha.
    cachePicture(*content, 255);
    // Left and right are both 0.25, so the frame has no width, and a crop that divided by the
    // width would give infinite or undefined coordinates.
    CSharedRef<AtlasTexture> empty = makeFrame("empty.png", content.get(), core::rectf(0.25f, 0.25f, 0.25f, 0.5f));
    sprite->setAtlasTexture(empty.get());
    sprite->setImageStretchX(SpriteNode::EIS_CROP);
    sprite->setImageStretchY(SpriteNode::EIS_CROP);
    for (const video::S3DVertex& vertex : sprite->getQuad().vertices) {
        EXPECT_TRUE(std::isfinite(vertex.Pos.X) && std::isfinite(vertex.Pos.Y));
        EXPECT_TRUE(std::isfinite(vertex.TCoords.X) && std::isfinite(vertex.TCoords.Y));
    }
    // With nothing to cut from, the coordinate stays at the frame's own left edge.
    EXPECT_FLOAT_EQ(0.25f, sprite->getQuad().vertices[0].TCoords.X);
    EXPECT_FALSE(sprite->isHit(core::vector3df(0.f, 0.f, 0.f)));

    // A stretched axis over no bounds.
    sprite->setAtlasTexture(frame.get());
    sprite->setImagePivotPoint(core::vector2df(0.f, 0.f));
    sprite->setImageStretchY(SpriteNode::EIS_NATURAL);
    sprite->setImageStretchX(SpriteNode::EIS_STRETCH);
    sprite->setBounds(core::vector3df(0.f, 100.f, 0.f));
    // Set once more so that the quad is made from the new bounds. Mapping a point onto the frame
    // divides by the width of the bounds, which is now 0, so every point has to miss.
    sprite->setImageStretchX(SpriteNode::EIS_STRETCH);
    EXPECT_FALSE(sprite->isHit(core::vector3df(0.f, 1.f, 0.f)));
    sprite->setBounds(core::vector3df(10.f, 100.f, 0.f));
    // Bounds of 10 bring the hits back: the point maps to 64 / 10 = 6.4 in the frame.
    EXPECT_TRUE(sprite->isHit(core::vector3df(1.f, 1.f, 0.f)));

    // A scale of 0 cannot be inverted: no point hits.
    sprite->setScale(core::vector3df(0.f, 1.f, 1.f));
    sprite->updateAbsoluteTransform();
    EXPECT_FALSE(sprite->isHit(core::vector3df(0.f, 1.f, 0.f)));
}

TEST_F(SpriteNodeTest, WithoutAPictureNothingIsDrawnOrHit)
{
    RenderList list;
    sprite->registerForRender(&list);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(sprite->isHit(core::vector3df(0.f, 0.f, 0.f)));
    sprite->setAtlasTexture(frame.get());
    // Taken by value, so that it keeps the corners whatever happens to the sprite's own quad next.
    const SQuad before = sprite->getQuad();
    sprite->setAtlasTexture(nullptr);
    EXPECT_EQ(nullptr, sprite->getAtlasTexture());
    // Taking the frame away does not clear the quad. What stops the drawing is the empty frame and
    // not the state of the vertices.
    EXPECT_FLOAT_EQ(before.vertices[1].Pos.X, sprite->getQuad().vertices[1].Pos.X);
    sprite->registerForRender(&list);
    EXPECT_TRUE(list.empty());
}

TEST_F(SpriteNodeTest, RegistersWhenVisibleAndNotTransparent)
{
    sprite->setAtlasTexture(frame.get());
    // Made with the sprite as its parent, which takes a reference of its own, so the test drops
    // its reference and uses the plain pointer while the sprite lives.
    SpriteNode* child = new SpriteNode(CContentKey(manager.get(), ""), sprite.get(), nullptr);
    child->setAtlasTexture(frame.get());
    child->setPosition(core::vector3df(0.f, 0.f, 2.f));
    child->drop(); // the parent holds it

    RenderList list;
    sprite->registerForRender(&list);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(sprite.get(), list[0].node);
    EXPECT_EQ(child, list[1].node);
    // The depth in the list is the child's Z of 2, and the parent at depth 0 comes before it.
    EXPECT_FLOAT_EQ(2.f, list[1].depth);
    EXPECT_NE(0u, list[0].batchKey);
    // Both draw from the same texture with the same blending, so they have the same key, and a key
    // of 0 would not tell them apart from an entry without one.
    EXPECT_EQ(list[0].batchKey, list[1].batchKey);

    // A transparent sprite makes its children transparent too.
    list.clear();
    sprite->setTintColor(video::SColor(0, 255, 255, 255));
    sprite->registerForRender(&list);
    EXPECT_TRUE(list.empty());

    // Without a picture of its own a sprite still registers its children.
    list.clear();
    sprite->setTintColor(video::SColor(255, 255, 255, 255));
    sprite->setAtlasTexture(nullptr);
    sprite->registerForRender(&list);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(child, list[0].node);

    list.clear();
    sprite->setVisible(false);
    sprite->registerForRender(&list);
    EXPECT_TRUE(list.empty());
}

TEST_F(SpriteNodeTest, HandsItsQuadToTheBatchWithTheCurrentTexture)
{
    // The null driver draws nothing, but the batch still gathers vertices and a material that can
    // be looked at.
    CQuadBatch batch(CImageLoaderRegistry::Instance().getNullDriver());
    sprite->setAtlasTexture(frame.get());
    sprite->setBlendType(1);
    sprite->renderWith(&batch);
    ASSERT_EQ(4u, batch.getVertexCount());
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(sprite->getQuad().vertices[i].Pos, batch.getVertices()[i].Pos);
    EXPECT_EQ(content->getTexture(), batch.getMaterial().getTexture(0));
    EXPECT_EQ(E2DMT_ADDITIVE, C2DMaterials::typeOf(batch.getMaterial()));

    // While the driver is away there is no texture to draw with.
    batch.begin();
    video::ITexture* kept = content->getTexture();
    // Held by the test while the content lets go of it, so that the same texture can be put back
    // afterwards.
    kept->grab();
    content->setTexture(nullptr);
    sprite->renderWith(&batch);
    EXPECT_EQ(0u, batch.getVertexCount());
    // The content has its texture again before the extra reference is given up.
    content->setTexture(kept);
    kept->drop();
}

TEST_F(SpriteNodeTest, BlendTypesOtherThanOneAreAlphaBlended)
{
    const struct {
        // Only 1 is kept as it is. Values such as 2 and -1 are stored as 0, so a reader of the
        // blend type sees just the two kinds there are.
        s32 type, kept, material;
    } cases[] = {{0, 0, E2DMT_ALPHA_BLENDED}, {1, 1, E2DMT_ADDITIVE}, {2, 0, E2DMT_ALPHA_BLENDED},
                 {-1, 0, E2DMT_ALPHA_BLENDED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        sprite->setBlendType(c.type);
        EXPECT_EQ(c.kept, sprite->getBlendType());
        EXPECT_EQ(c.material, C2DMaterials::typeOf(sprite->getMaterial()));
    }
}

TEST_F(SpriteNodeTest, AnOpaqueQuadOfAnOpaquePartGoesUnblended)
{
    // The frame covers texels 0 to 63 x 0 to 31 of the 128 x 64 texture.
    const struct {
        const char* name;
        std::initializer_list<core::vector2di> clear;
        u32 tintAlpha;
        s32 blendType;
        bool unblended;
    } cases[] = {
        {"an opaque picture", {}, 255, 0, true},
        {"a clear texel far from the frame", {{100, 50}}, 255, 0, true},
        {"a clear texel inside the frame", {{10, 10}}, 255, 0, false},
        {"a clear texel next to it", {{64, 5}}, 255, 0, false},
        {"a clear texel next to it round the edge", {{127, 5}}, 255, 0, false},
        {"a translucent tint", {}, 254, 0, false},
        {"additive", {}, 255, 1, false},
    };
    sprite->setAtlasTexture(frame.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the texture's record of clear texels while the sprite keeps its frame, so each
        // case also checks that the sprite does not hold on to an older answer.
        setOpacity(*content, c.clear);
        sprite->setTintColor(video::SColor(c.tintAlpha, 255, 255, 255));
        sprite->setBlendType(c.blendType);
        RenderList list;
        sprite->registerForRender(&list); // the colour reaches the quad
        // Keeps the quads it is given instead of drawing them, so the material each one came with
        // can be checked.
        test::CRecordingBatch batch;
        sprite->renderWith(&batch);
        ASSERT_EQ(1u, batch.added.size());
        EXPECT_EQ(c.unblended, isUnblended(batch.added[0], *content));
        if (!c.unblended) {
            // When blending is needed the quad points at the sprite's own material; the address is
            // compared and not just the contents.
            EXPECT_EQ(&sprite->getMaterial(), batch.added[0].material);
        }
        // Whichever material is chosen, the geometry, texture coordinates and colours have to be
        // the same.
        for (u32 i = 0; i < 4; ++i) {
            EXPECT_EQ(sprite->getQuad().vertices[i].Pos, batch.added[0].vertices[i].Pos);
            EXPECT_EQ(sprite->getQuad().vertices[i].TCoords, batch.added[0].vertices[i].TCoords);
            EXPECT_EQ(sprite->getQuad().vertices[i].Color, batch.added[0].vertices[i].Color);
        }
    }
}

TEST_F(SpriteNodeTest, TheOpacityFollowsTheFrameAndANewPictureOfTheTexture)
{
    // The one clear texel lies outside the left frame, which ends at 63, and inside the right one,
    // which covers 64 to 127. Changing frames therefore has to change the answer though the
    // texture stays the same.
    setOpacity(*content, {{100, 10}});
    CSharedRef<AtlasTexture> right = makeFrame("right.png", content.get(), core::rectf(0.5f, 0.f, 1.f, 0.5f));
    const auto unblended = [&] {
        test::CRecordingBatch batch;
        sprite->renderWith(&batch);
        return batch.added.size() == 1 && isUnblended(batch.added[0], *content);
    };
    sprite->setAtlasTexture(frame.get());
    EXPECT_TRUE(unblended());
    // Asked twice without a change, so an answer kept from the first call is checked as well.
    EXPECT_TRUE(unblended());
    sprite->setAtlasTexture(right.get());
    EXPECT_FALSE(unblended());
    sprite->setAtlasTexture(frame.get());
    EXPECT_TRUE(unblended());
    // The texture made again from another picture, clear inside the frame.
    setOpacity(*content, {{20, 20}});
    EXPECT_FALSE(unblended());
    setOpacity(*content, {});
    EXPECT_TRUE(unblended());
}

TEST_F(SpriteNodeTest, PropertiesWriteWhatDiffersAndReadBack)
{
    CSharedRef<CProperties> defaults(new CProperties(manager.get()));
    CSharedRef<SpriteNode> plain(new SpriteNode(CContentKey(manager.get(), ""), nullptr, nullptr));
    plain->getProperties(defaults.get());
    // A sprite with nothing set writes nothing, so whatever is in the second bag is there because
    // it differs from a default.
    EXPECT_EQ(0u, defaults->getCount());

    sprite->setAtlasTexture(frame.get());
    sprite->setImageStretchX(SpriteNode::EIS_FIT_BOUNDS);
    sprite->setImageStretchY(SpriteNode::EIS_CROP);
    sprite->setFlipX(true);
    sprite->setBlendType(1);
    CSharedRef<CProperties> bag(new CProperties(manager.get()));
    sprite->getProperties(bag.get());
    // The fitted axis is in the Bounds, not in its mode.
    EXPECT_LT(bag->indexOf("ImageStretchX"), 0);
    EXPECT_EQ(3, bag->getInt("ImageStretchY"));
    // Fitting has set the width to the frame's 64, while the cropped axis keeps the height of 100.
    // Read back with the natural mode, these bounds still give the same quad.
    EXPECT_EQ(core::vector3df(64.f, 100.f, 0.f), propertyAsVector3d(bag->get("Bounds")));
    EXPECT_TRUE(bag->getBool("FlipX"));
    EXPECT_LT(bag->indexOf("FlipY"), 0);
    EXPECT_EQ(1, bag->getInt("BlendType"));
    EXPECT_EQ(core::stringc("frame.png"), bag->getString("AtlasTexture"));
    EXPECT_GE(bag->indexOf("ImagePivotPoint"), 0);

    CSharedRef<SpriteNode> read(new SpriteNode(CContentKey(manager.get(), ""), nullptr, nullptr));
    read->setProperties(bag.get());
    // The bag holds just the frame's name; the content manager finds the very same object again by
    // it.
    EXPECT_EQ(frame.get(), read->getAtlasTexture());
    EXPECT_EQ(core::vector3df(64.f, 100.f, 0.f), read->getBounds());
    EXPECT_EQ(3, read->getImageStretchY());
    EXPECT_TRUE(read->getFlipX());
    EXPECT_EQ(1, read->getBlendType());
    EXPECT_EQ(core::vector2df(32.f, 16.f), read->getImagePivotPoint());
    // Cropping removes the upper half above the origin, so y starts at 0 and v at 0.25. The flip
    // swaps u from 0 to 0.5 into 0.5 to 0, and the fitted width matches the natural span of -32 to
    // 32.
    expectQuad(read->getQuad(), {{-32, 0, .5f, .25f}, {32, 0, 0, .25f}, {32, 16, 0, .5f}, {-32, 16, .5f, .5f}});
}

TEST_F(SpriteNodeTest, ClonesCarryThePictureAndItsSettings)
{
    sprite->setAtlasTexture(frame.get());
    sprite->setImageStretchX(SpriteNode::EIS_STRETCH);
    sprite->setFlipY(true);
    sprite->setBlendType(1);
    sprite->updateAbsoluteTransform(); // the flip shows
    const s32 held = frame->getReferenceCount();
    CSharedRef<BaseNode> copy(sprite->clone(nullptr, nullptr));
    SpriteNode* clone = nodeCast<SpriteNode>(copy.get());
    ASSERT_NE(nullptr, clone);
    // The clone shares the frame and holds one reference to it, which has to be given back when
    // the clone goes, as the last count shows.
    EXPECT_EQ(held + 1, frame->getReferenceCount());
    EXPECT_EQ(SpriteNode::EIS_STRETCH, clone->getImageStretchX());
    EXPECT_TRUE(clone->getFlipY());
    EXPECT_EQ(E2DMT_ADDITIVE, C2DMaterials::typeOf(clone->getMaterial()));
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(sprite->getQuad().vertices[i].TCoords, clone->getQuad().vertices[i].TCoords);
    copy.reset();
    EXPECT_EQ(held, frame->getReferenceCount());

    // Written as plain numbers, so a shift in the numbering of node types fails here and does not
    // pass unseen.
    EXPECT_EQ(3, sprite->getType());
    EXPECT_TRUE(sprite->isKindOf(3) && sprite->isKindOf(0));
    EXPECT_FALSE(sprite->isKindOf(4));
}

TEST_F(SpriteNodeTest, LoadsFromASceneDocumentThroughTheFactory)
{
    CNodeFactory::Instance().registerNodeClass<SpriteNode>();
    CTempFolder folder;
    CSharedRef<IFileSystem> files(createFileSystem());
    CSharedRef<CContentProcessorsManager> processors(new CContentProcessorsManager(nullptr, nullptr, files.get(), nullptr));
    // A content manager of its own, apart from the fixture's, because the scene has to be read
    // from files in the temporary folder.
    CSharedRef<CContentManager> loader(new CContentManager(nullptr, files.get(), processors.get()));
    // The document names the frame as just frame.png, which is taken relative to the folder of the
    // scene, so the cached frame needs the full path in its key.
    const std::string framePath = folder.at("scenes/frame.png").c_str();
    CSharedRef<AtlasTexture> cachedFrame(new AtlasTexture(CContentKey(loader.get(), framePath.c_str()), content.get(),
                                                          core::rectf(0.f, 0.f, 0.5f, 0.5f), core::vector2df(0, 0),
                                                          core::vector2df(0, 0)));
    // Putting the frame in the cache beforehand means that no picture file has to exist in the
    // folder.
    ASSERT_TRUE(loader->addToCache(cachedFrame.get()));
    folder.write("scenes/Main.qscn", "<SceneNode Type=\"SpriteNode\"><Properties>"
                                     "<vector2d Name=\"ImagePivotPoint\" Value=\"32;16\"/>"
                                     "<bool Name=\"FlipX\" Value=\"true\"/>"
                                     "<atlasTexture Name=\"AtlasTexture\" Value=\"frame.png\"/>"
                                     "</Properties></SceneNode>");
    CSharedRef<BaseNode> root(loader->getSceneNode(folder.at("scenes/Main.qscn"), false));
    SpriteNode* loaded = nodeCast<SpriteNode>(root.get());
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(cachedFrame.get(), loaded->getAtlasTexture());
    expectQuad(loaded->getQuad(), {{-32, -16, .5f, 0}, {32, -16, 0, 0}, {32, 16, 0, .5f}, {-32, 16, .5f, .5f}});
    // The scene goes first, so that the loaded sprite has given up its frame when the cache is
    // cleared.
    root.reset();
    loader->clearCache();
}


// Integration: a sprite, a nine-grid panel and a line of text drawn by a real OpenGL driver on
// a private Xvfb, read back with glReadPixels before the buffers are swapped.
class SpriteNodeUnderXvfb : public ::testing::Test {
protected:
    static constexpr u32 frameWidth = 256;
    static constexpr u32 frameHeight = 128;

    void SetUp() override
    {
        if (!test::XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        // Returns the reason for a failure, or an empty text when the window is open. A failed
        // assertion here keeps the test body from running with a null driver.
        const std::string failure = window.open(frameWidth, frameHeight);
        ASSERT_TRUE(failure.empty()) << failure;
        driver = window.driver;
    }
    // GoogleTest calls this after a skipped or failed SetUp() too, so close() may get a window
    // that was never opened.
    void TearDown() override
    {
        window.close();
    }

    // A whole-picture atlas texture over a texture of the driver made from
    // a size x size image whose pixels colourAt gives.
    template <class Colour>
    CSharedRef<AtlasTexture> makePicture(const char* name, u32 size, Colour colourAt)
    {
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(size, size));
        for (u32 y = 0; y < size; ++y)
            for (u32 x = 0; x < size; ++x)
                image->setPixel(x, y, colourAt(x, y));
        video::ITexture* texture = driver->addTexture(name, image);
        // An EXPECT and not an ASSERT, as the latter returns without a value and cannot be used in
        // a function that has a result.
        EXPECT_NE(nullptr, texture);
        CSharedRef<TextureContent> content(
            new TextureContent(CContentKey(nullptr, name), name, texture, core::dimension2du(size, size)));
        // As the texture processor does.
        content->setOpacity(std::make_shared<const CTexelOpacity>(image));
        // The image belongs to this function and is released once the texture and the opacity have
        // been made from it. The texture belongs to the driver, so it is not dropped here.
        image->drop();
        return CSharedRef<AtlasTexture>(new AtlasTexture(CContentKey(nullptr, name), content.get(),
                                                         core::rectf(0.f, 0.f, 1.f, 1.f), core::vector2df(0, 0),
                                                         core::vector2df(0, 0)));
    }

    void expectPixel(s32 x, s32 y, u32 red, u32 green, u32 blue) const
    {
        // OpenGL counts rows from the bottom and the tests count them from the top, hence the
        // height of the frame.
        test::expectFramebufferPixel(x, y, s32(frameHeight), red, green, blue);
    }

    // Every byte of the frame drawn so far.
    static std::vector<u8> readFrame()
    {
        // Waits until the drawing asked for so far is done, so that no half-finished frame is
        // read.
        glFinish();
        // Four bytes per pixel, 131072 in all. A row of 1024 bytes is a multiple of OpenGL's usual
        // row alignment of 4, so no padding comes between rows. They arrive bottom row first,
        // which does not matter for comparing whole frames.
        std::vector<u8> pixels(4 * frameWidth * frameHeight);
        glReadPixels(0, 0, frameWidth, frameHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    test::OpenGLTestWindow window;
    video::IVideoDriver* driver = nullptr;
};

TEST_F(SpriteNodeUnderXvfb, ASpriteANineGridPanelAndALineOfTextShowWhereTheyShould)
{
    // Opaque red on the left half, transparent on the right.
    CSharedRef<AtlasTexture> halves = makePicture("halves", 16, [](u32 x, u32) {
        return x < 8 ? video::SColor(255, 255, 0, 0) : video::SColor(0, 255, 255, 255);
    });
    // A blue border of 3 pixels round a green middle.
    CSharedRef<AtlasTexture> framed = makePicture("framed", 16, [](u32 x, u32 y) {
        const bool border = x < 3 || y < 3 || x >= 13 || y >= 13;
        return border ? video::SColor(255, 0, 0, 255) : video::SColor(255, 0, 255, 0);
    });
    ASSERT_TRUE(halves && framed);

    CSharedRef<SpriteNode> sprite(new SpriteNode(CContentKey(), nullptr, nullptr));
    sprite->setPosition(core::vector3df(20.f, 20.f, 0.f));
    sprite->setBounds(core::vector3df(64.f, 32.f, 0.f));
    sprite->setImageStretchX(SpriteNode::EIS_STRETCH);
    sprite->setImageStretchY(SpriteNode::EIS_STRETCH);
    sprite->setAtlasTexture(halves.get());
    CSharedRef<NineGridSpriteNode> panel(new NineGridSpriteNode(CContentKey(), nullptr, nullptr));
    panel->setPosition(core::vector3df(120.f, 20.f, 0.f));
    panel->setBounds(core::vector3df(100.f, 60.f, 0.f));
    panel->setTopLeftDelta(core::vector2df(3.f, 3.f));
    panel->setBottomRightDelta(core::vector2df(3.f, 3.f));
    panel->setAtlasTexture(framed.get());
    // A font whose letters are 8x8 white squares advancing 10 units.
    CSharedRef<AtlasTexture> glyphPage = makePicture("glyphs", 16, [](u32, u32) {
        return video::SColor(255, 255, 255, 255);
    });
    CSharedRef<BitmapFont> font(new BitmapFont(CContentKey(nullptr, "squares.qfnt")));
    SFontTables tables;
    tables.addPage(glyphPage.get());
    for (wchar_t ch = L'a'; ch <= L'z'; ++ch) {
        Glyph glyph;
        // One unit of room before and after makes an advance of 1 + 8 + 1 = 10. The line starts at
        // 20, so the letters cover 21 to 29, 31 to 39 and 41 to 49, and x = 30 falls between the
        // first two.
        glyph.rect = core::rectf(0, 0, 8, 8);
        glyph.before.set(1, 0);
        glyph.after.set(1, 0);
        tables.addGlyph(ch, glyph);
    }
    font->setTables(tables);
    CSharedRef<TextNode> text(new TextNode(CContentKey(), nullptr, nullptr));
    text->setPosition(core::vector3df(20.f, 90.f, 0.f));
    text->setBounds(core::vector3df(200.f, 20.f, 0.f));
    text->setFont(font.get());
    text->setText(L"abc");

    RenderList list;
    // Beyond filling the list, the passes give each node its absolute transform, without which the
    // quads would be drawn at the origin.
    sprite->registerForRender(&list);
    panel->registerForRender(&list);
    text->registerForRender(&list);
    ASSERT_EQ(3u, list.size());

    CQuadBatch batch(driver);
    // The clear colour is a dark blue of 100, which the tests below can tell from the panel's full
    // blue of 255.
    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 100)));
    batch.begin();
    sprite->renderWith(&batch);
    panel->renderWith(&batch);
    text->renderWith(&batch, nullptr);
    // Sends what the batch still holds to the driver; the pixels are read after this and before
    // endScene() swaps the buffers.
    batch.end();
    glFinish();

    expectPixel(30, 36, 255, 0, 0);  // the sprite's opaque half, stretched to 32 pixels
    expectPixel(75, 36, 0, 0, 100);  // its transparent half shows the background
    expectPixel(88, 36, 0, 0, 100);  // right of the sprite's bounds
    expectPixel(121, 50, 0, 0, 255); // the panel's left column keeps 3 pixels
    expectPixel(170, 21, 0, 0, 255); // its top row
    expectPixel(218, 78, 0, 0, 255); // its bottom right corner
    expectPixel(170, 50, 0, 255, 0); // the stretched middle
    expectPixel(126, 50, 0, 255, 0); // just inside the left column
    expectPixel(230, 50, 0, 0, 100); // right of the panel
    expectPixel(25, 94, 255, 255, 255); // the text's first letter
    expectPixel(30, 94, 0, 0, 100);     // the room between two letters
    expectPixel(35, 94, 255, 255, 255); // the second letter
    expectPixel(45, 94, 255, 255, 255); // the third
    expectPixel(55, 94, 0, 0, 100);     // after the text
    expectPixel(25, 101, 0, 0, 100);    // below the line's letters
    driver->endScene();

    // The sprite's hit test reads the driver's texture.
    EXPECT_TRUE(sprite->isHit(core::vector3df(30.f, 36.f, 0.f)));
    EXPECT_FALSE(sprite->isHit(core::vector3df(75.f, 36.f, 0.f)));
    EXPECT_TRUE(panel->isHit(core::vector3df(170.f, 50.f, 0.f)));
}

// The scene manager takes a move of texels drawn one per pixel for no change
// while no edge reaches another pixel: the driver must then draw the same
// bytes. A sprite of partly transparent texels walks in steps of a few
// hundredths of a pixel; every frame is drawn, and each the manager found
// unchanged must equal the frame it last drew.
TEST_F(SpriteNodeUnderXvfb, AMoveTakenForNoChangeDrawsTheSameBytes)
{
    CSharedRef<AtlasTexture> picture = makePicture("walker", 16, [](u32 x, u32 y) {
        // The factors make neighbouring texels differ in colour and alpha, so a shift by a single
        // texel changes the bytes of the frame.
        return video::SColor((x * 31 + y * 11) & 255, (x * 53) & 255, (y * 47) & 255, 200);
    });
    ASSERT_TRUE(picture);
    CQuadBatch batch(driver);
    CSharedRef<SceneManager> screens(new SceneManager(CContentKey()));
    screens->setRenderBatch(&batch);
    CSharedRef<SceneNode> scene(new SceneNode(CContentKey(), nullptr, screens.get()));
    ASSERT_TRUE(screens->setScene(scene.get()));
    CSharedRef<SpriteNode> sprite(new SpriteNode(CContentKey(), scene.get(), screens.get()));
    sprite->setAtlasTexture(picture.get());
    const auto moveTo = [&](u32 step) {
        // Over 60 steps the sprite goes 2.22 pixels to the right and 3.66 down. Different speeds
        // let the two axes reach new pixels mostly at different steps.
        sprite->setPosition(core::vector3df(40.f + 0.037f * f32(step), 30.f + 0.061f * f32(step), 0.f));
    };
    // Draws between the start and the end of a scene and reads the pixels before the end, which
    // swaps the buffers away.
    const auto drawn = [&](const std::function<void()>& draw) {
        EXPECT_TRUE(driver->beginScene(true, true, video::SColor(255, 10, 20, 30)));
        draw();
        std::vector<u8> pixels = readFrame();
        driver->endScene();
        return pixels;
    };
    moveTo(0);
    // The picture at step 0 is what the first comparison is made against.
    std::vector<u8> last = drawn([&] { screens->render(driver); });
    u32 unchanged = 0, changed = 0, differing = 0;
    for (u32 step = 1; step <= 60; ++step) {
        SCOPED_TRACE(step);
        moveTo(step);
        // True means that the manager sees no difference to the frame it last drew. This must be
        // asked before the step is rendered, since rendering makes the new position the last drawn
        // one.
        const bool same = screens->prepareFrame(driver);
        // Drops what was prepared, so the render below draws this step in full even when the
        // manager would have left it out.
        screens->discardFrame();
        const std::vector<u8> now = drawn([&] { screens->render(driver); });
        if (same) {
            EXPECT_TRUE(now == last);
        }
        // Counted apart from the manager's answer, to show that the walk really changes the
        // picture.
        differing += now == last ? 0 : 1;
        unchanged += same ? 1 : 0;
        changed += same ? 0 : 1;
        last = now;
    }
    // Most steps stay within a pixel; some reach the next one, and show.
    EXPECT_GT(unchanged, 30u);
    EXPECT_GT(changed, 5u);
    EXPECT_GT(differing, 5u);
}

// Blending with source alpha 255 gives the source's bytes: an opaque picture
// drawn unblended shows exactly what it shows blended, over anything.
TEST_F(SpriteNodeUnderXvfb, UnblendedOpaquePicturesDrawTheBytesTheyDrawBlended)
{
    // Colours that vary texel by texel, so that any difference in the sums shows.
    const auto colourOf = [](u32 x, u32 y, u32 alpha) {
        // The mask keeps each channel within 0 to 255, while the unequal factors give neighbouring
        // texels quite different colours.
        return video::SColor(alpha, (x * 53 + y * 17) & 255, (x * 29 + y * 71 + 40) & 255, (x * 7 + y * 113) & 255);
    };
    CSharedRef<AtlasTexture> below =
        makePicture("below", 16, [&](u32 x, u32 y) { return colourOf(y, x, (x * 37 + y * 5) & 255); });
    CSharedRef<AtlasTexture> opaque = makePicture("opaque", 16, [&](u32 x, u32 y) { return colourOf(x, y, 255); });
    // Opaque but for a band of partial alpha.
    CSharedRef<AtlasTexture> partly = makePicture("partly", 16, [&](u32 x, u32 y) {
        return colourOf(x, y, y >= 6 && y < 10 ? 40 + 20 * x : 255);
    });
    ASSERT_TRUE(below && opaque && partly);

    // Gives back a sprite ready for renderWith(): the render pass at the end moves its position
    // and tint into the quad. The list is needed for that call only and is thrown away.
    const auto stretched = [](AtlasTexture* picture, f32 x, f32 y, f32 width, f32 height, video::SColor tint) {
        CSharedRef<SpriteNode> sprite(new SpriteNode(CContentKey(), nullptr, nullptr));
        sprite->setPosition(core::vector3df(x, y, 0.f));
        sprite->setBounds(core::vector3df(width, height, 0.f));
        sprite->setImageStretchX(SpriteNode::EIS_STRETCH);
        sprite->setImageStretchY(SpriteNode::EIS_STRETCH);
        sprite->setTintColor(tint);
        sprite->setAtlasTexture(picture);
        RenderList list;
        sprite->registerForRender(&list);
        return sprite;
    };
    // Covers the whole frame with varied colours, so wherever blending lets something through, the
    // bytes differ from place to place.
    CSharedRef<SpriteNode> background =
        stretched(below.get(), 0.f, 0.f, f32(frameWidth), f32(frameHeight), video::SColor(255, 255, 255, 255));

    for (AtlasTexture* picture : {opaque.get(), partly.get()}) {
        SCOPED_TRACE(picture == opaque.get() ? "opaque" : "partly clear");
        // At a fraction of a pixel, tinted, over the background.
        CSharedRef<SpriteNode> sprite =
            stretched(picture, 20.3f, 10.6f, 201.7f, 95.2f, video::SColor(255, 230, 160, 90));
        // Finds out first which way the sprite itself chooses, before the three passes compare
        // what the choices look like.
        test::CRecordingBatch recorded;
        sprite->renderWith(&recorded);
        ASSERT_EQ(1u, recorded.added.size());
        const bool unblended = isUnblended(recorded.added[0], *picture->getTextureContent());
        EXPECT_EQ(picture == opaque.get(), unblended);

        // As the node draws it; then its quad with its own blended material;
        // then forced unblended.
        video::SMaterial blended = sprite->getMaterial();
        // A copy of the sprite's material with the texture put in by hand, because this quad goes
        // straight to the batch and renderWith() is not there to do it.
        blended.setTexture(0, picture->getTextureContent()->getTexture());
        video::SMaterial forced = C2DMaterials::opaque();
        forced.setTexture(0, picture->getTextureContent()->getTexture());
        std::vector<u8> frames[3];
        // Every pass clears the scene, draws the same background and then the picture, so the only
        // thing that can make the frames differ is the material of the last quad.
        for (u32 pass = 0; pass < 3; ++pass) {
            CQuadBatch batch(driver);
            ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 10, 20, 30)));
            batch.begin();
            background->renderWith(&batch);
            // A copy, so that pointing it at another material leaves the sprite's own quad alone.
            SQuad quad = sprite->getQuad();
            if (pass == 0) {
                sprite->renderWith(&batch);
            } else {
                // The batch gets a pointer and not the material itself, so both materials are
                // declared outside this loop and outlive the batch.
                quad.material = pass == 1 ? &blended : &forced;
                batch.addQuad(quad);
            }
            batch.end();
            frames[pass] = readFrame();
            driver->endScene();
        }
        // Holds for both pictures: the opaque one loses nothing by being drawn unblended, and the
        // partly clear one is still drawn blended.
        EXPECT_TRUE(frames[0] == frames[1]);
        // The partly clear picture needs its blending.
        EXPECT_EQ(picture == opaque.get(), frames[1] == frames[2]);
    }
}

} // namespace
} // namespace testing
} // namespace corvado

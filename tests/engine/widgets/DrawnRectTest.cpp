// What the sprite and the nine-grid tell the frame about their drawing: the
// screen rectangle their entry draws into, and the one they paint over
// opaquely, which only a wholly opaque picture (with the ring of texels
// filtering may reach), an opaque colour, the alpha-blended material and an
// axis-aligned placement give.
#include "SpriteTestSupport.h"

#include "engine/core/RenderList.h"
#include "engine/widgets/NineGridSpriteNode.h"
#include "engine/widgets/SpriteNode.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace corvado;
using namespace corvado::testing;

namespace {

class DrawnRectTest : public CSpriteFixture {
protected:
    // A 128 x 128 picture, opaque but where holes are set, whose middle
    // (32 to 96) is the frame the nodes draw.
    void SetUp() override
    {
        content = makeTexture("atlas.png", core::dimension2du(128, 128));
        setOpacity(*content, {});
        frame = makeFrame("frame.png", content.get(), core::rectf(0.25f, 0.25f, 0.75f, 0.75f));
    }
    template <class Node>
    CSharedRef<Node> place(const core::vector3df& at, const std::function<void(Node&)>& setUp = {})
    {
        // setUp runs after the texture and the position are set, so a case may override them, and
        // before the node is registered, so the tests read a node registered with its final
        // settings. The render list is gone on return; only the node lives on.
        CSharedRef<Node> node(new Node(CContentKey(manager.get(), ""), nullptr, nullptr));
        node->setAtlasTexture(frame.get());
        node->setPosition(at);
        if (setUp)
            setUp(*node);
        RenderList list;
        node->registerForRender(&list);
        return node;
    }
    static void expectRect(const core::rectf& expected, const core::rectf& actual)
    {
        EXPECT_NEAR(expected.UpperLeftCorner.X, actual.UpperLeftCorner.X, 1e-3f);
        EXPECT_NEAR(expected.UpperLeftCorner.Y, actual.UpperLeftCorner.Y, 1e-3f);
        EXPECT_NEAR(expected.LowerRightCorner.X, actual.LowerRightCorner.X, 1e-3f);
        EXPECT_NEAR(expected.LowerRightCorner.Y, actual.LowerRightCorner.Y, 1e-3f);
    }

    CSharedRef<TextureContent> content;
    CSharedRef<AtlasTexture> frame;
};

TEST_F(DrawnRectTest, ASpriteDrawsIntoItsQuadAndPaintsItOverWhenAllIsOpaque)
{
    CSharedRef<SpriteNode> plain = place<SpriteNode>(core::vector3df(10, 20, 0));
    core::rectf drawn, opaque;
    ASSERT_TRUE(plain->getDrawnRect(drawn));
    expectRect(core::rectf(10, 20, 74, 84), drawn);
    ASSERT_TRUE(plain->getOpaqueRect(opaque));
    expectRect(drawn, opaque);
    EXPECT_TRUE(plain->isDrawingTracked());

    CSharedRef<SpriteNode> turned =
        place<SpriteNode>(core::vector3df(0, 0, 0), [](SpriteNode& n) { n.setRotation(core::vector3df(0, 0, 90)); });
    ASSERT_TRUE(turned->getDrawnRect(drawn));
    // A turn of 90 degrees takes corner (64, 0) to (0, 64) and (0, 64) to (-64, 0), so the quad
    // now lies left of its origin.
    expectRect(core::rectf(-64, 0, 0, 64), drawn);
    EXPECT_FALSE(turned->getOpaqueRect(opaque)) << "turned by a right angle it is still not taken";

    // Each case changes one setting of the plain sprite above: alpha 254 is one step short of
    // opaque, and scale 0.5 squeezes 64 texels into 32 pixels. The drawn rectangle must still be
    // reported.
    const struct {
        const char* what;
        std::function<void(SpriteNode&)> setUp;
    } notOpaque[] = {
        {"a translucent tint", [](SpriteNode& n) { n.setTintColor(video::SColor(254, 255, 255, 255)); }},
        {"the additive material", [](SpriteNode& n) { n.setBlendType(1); }},
        {"a turn", [](SpriteNode& n) { n.setRotation(core::vector3df(0, 0, 30)); }},
        {"too small a quad", [](SpriteNode& n) { n.setScale(core::vector3df(0.5f, 0.5f, 1)); }},
    };
    for (const auto& c : notOpaque) {
        SCOPED_TRACE(c.what);
        CSharedRef<SpriteNode> node = place<SpriteNode>(core::vector3df(10, 20, 0), c.setUp);
        EXPECT_TRUE(node->getDrawnRect(drawn));
        EXPECT_FALSE(node->getOpaqueRect(opaque));
    }
}

TEST_F(DrawnRectTest, ATransparentPixelInTheFrameOrRightAroundItIsNotOpaque)
{
    // The frame covers texels 32 to 95, so the ring is column 31 on the left and row 96 below.
    // Column 30 lies outside both and must not count.
    const struct {
        const char* what;
        u32 x, y;
        bool opaque;
    } holes[] = {
        {"inside", 60, 60, false},
        {"on the frame's last column", 95, 40, false},
        {"in the ring left of it", 31, 40, false},
        {"in the ring below it", 40, 96, false},
        {"two pixels away", 30, 40, true},
    };
    for (const auto& c : holes) {
        SCOPED_TRACE(c.what);
        // Has to replace the hole of the case before: were holes to add up, the last case could
        // not be opaque.
        setOpacity(*content, {core::vector2di(s32(c.x), s32(c.y))});
        core::rectf opaque;
        EXPECT_EQ(c.opaque, place<SpriteNode>(core::vector3df(0, 0, 0))->getOpaqueRect(opaque));
        EXPECT_EQ(c.opaque, place<NineGridSpriteNode>(core::vector3df(0, 0, 0), [](NineGridSpriteNode& n) {
                                n.setBounds(core::vector3df(100, 100, 0));
                            })->getOpaqueRect(opaque));
    }
}

TEST_F(DrawnRectTest, ASpritePaintsOpaquelyThePixelsWhoseTexelsAndTheRingRoundThemAreOpaque)
{
    // The frame's texels 32 to 95 go one per pixel from (0, 0); texel 60 is
    // clear: pixel 28 samples it, and so may its neighbours.
    setOpacity(*content, {core::vector2di(60, 60)});
    // Pixel p shows texel 32 + p. A rectangle from x 30 starts at texel 62, two from the hole, and
    // is refused; from 31 it starts at 63 and passes. Upwards it is alike: bottom 27 ends at texel
    // 58, bottom 26 at 57. At scale 0.5 a pixel covers two texels, so 2 to 10 spans texels 36 to
    // 51, clear of the hole, while 12 to 16 spans 56 to 63 and takes it in.
    const struct {
        const char* what;
        core::rectf pixels;
        std::function<void(SpriteNode&)> setUp;
        bool opaque;
    } cases[] = {
        {"far from the hole", core::rectf(0, 0, 10, 10), {}, true},
        {"over the hole", core::rectf(20, 20, 40, 40), {}, false},
        {"a pixel beside it: its texel in the ring", core::rectf(30, 20, 40, 40), {}, false},
        {"two pixels beside it", core::rectf(31, 20, 40, 40), {}, true},
        {"two pixels above it", core::rectf(0, 0, 64, 26), {}, true},
        {"one pixel above it", core::rectf(0, 0, 64, 27), {}, false},
        {"reaching beyond the quad", core::rectf(40, 0, 70, 10), {}, false},
        {"the whole quad", core::rectf(0, 0, 64, 64), {}, false},
        {"a small quad, far from the hole", core::rectf(2, 2, 10, 10),
         [](SpriteNode& n) { n.setScale(core::vector3df(0.5f, 0.5f, 1)); }, true},
        {"a small quad, over the hole", core::rectf(12, 12, 16, 16),
         [](SpriteNode& n) { n.setScale(core::vector3df(0.5f, 0.5f, 1)); }, false},
        {"a translucent tint", core::rectf(0, 0, 10, 10),
         [](SpriteNode& n) { n.setTintColor(video::SColor(254, 255, 255, 255)); }, false},
        {"the additive material", core::rectf(0, 0, 10, 10), [](SpriteNode& n) { n.setBlendType(1); }, false},
        {"a turn", core::rectf(0, 0, 5, 5), [](SpriteNode& n) { n.setRotation(core::vector3df(0, 0, 30)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.opaque, place<SpriteNode>(core::vector3df(0, 0, 0), c.setUp)->paintsOpaquely(c.pixels));
    }
    // Mirrored, the texture's coordinates run the other way: the hole's pixel is 35.
    CSharedRef<SpriteNode> mirrored =
        place<SpriteNode>(core::vector3df(64, 0, 0), [](SpriteNode& n) { n.setScale(core::vector3df(-1, 1, 1)); });
    core::rectf drawn;
    ASSERT_TRUE(mirrored->getDrawnRect(drawn));
    // Scale -1 runs the quad from its position at 64 back to 0; the rectangle must still come out
    // with left before right.
    expectRect(core::rectf(0, 0, 64, 64), drawn);
    EXPECT_TRUE(mirrored->paintsOpaquely(core::rectf(0, 0, 10, 10)));
    EXPECT_FALSE(mirrored->paintsOpaquely(core::rectf(30, 20, 40, 40)));
    // Pixel x now shows texel 95 - x, so the last column taken, 32, shows texel 63, three from the
    // hole. Rows 20 to 40 include the hole's row 28, which leaves the decision to x.
    EXPECT_TRUE(mirrored->paintsOpaquely(core::rectf(0, 20, 33, 40)));
}

TEST_F(DrawnRectTest, ANineGridDrawsIntoItsBoundsAndDeltasBeyondThem)
{
    CSharedRef<NineGridSpriteNode> grid = place<NineGridSpriteNode>(
        core::vector3df(10, 20, 0), [](NineGridSpriteNode& n) { n.setBounds(core::vector3df(200, 100, 0)); });
    core::rectf drawn, opaque;
    ASSERT_TRUE(grid->getDrawnRect(drawn));
    expectRect(core::rectf(10, 20, 210, 120), drawn);
    ASSERT_TRUE(grid->getOpaqueRect(opaque));
    expectRect(drawn, opaque);

    CSharedRef<NineGridSpriteNode> narrow = place<NineGridSpriteNode>(core::vector3df(0, 0, 0), [](NineGridSpriteNode& n) {
        n.setBounds(core::vector3df(6, 100, 0));
        n.setTopLeftDelta(core::vector2df(10, 10));
    });
    ASSERT_TRUE(narrow->getDrawnRect(drawn));
    // A width of 6 is too narrow for a delta of 10: the left part still reaches from 0 to 10, and
    // the right edge less 10 gives -4. The height of 100 has room, so top and bottom stay at the
    // bounds.
    expectRect(core::rectf(-4, 0, 10, 100), drawn);

    CSharedRef<NineGridSpriteNode> turned = place<NineGridSpriteNode>(core::vector3df(0, 0, 0), [](NineGridSpriteNode& n) {
        n.setBounds(core::vector3df(200, 100, 0));
        n.setRotation(core::vector3df(0, 0, 10));
    });
    EXPECT_TRUE(turned->getDrawnRect(drawn));
    EXPECT_FALSE(turned->getOpaqueRect(opaque));
}

} // namespace

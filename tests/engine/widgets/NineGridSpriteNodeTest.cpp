/*
 * Checks how a sprite cut into a 3 x 3 grid lays out, draws, hit-tests and stores itself. The
 * geometry tests set a frame, corner deltas and bounds, call updateCells and compare every cell
 * with expected column and row edges. The drawing tests skip updateCells and call renderWith,
 * which must pick up the current bounds, position and tint by itself. The rest cover hits, a
 * missing picture, the property bag, cloning and creation by class name.
 */
#include "engine/widgets/NineGridSpriteNode.h"

#include "SpriteTestSupport.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/RenderList.h"
#include "engine/platform/graphics/C2DMaterials.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "tests/support/RecordingQuadBatch.h"

namespace corvado {
namespace testing {
namespace {

// Holds a 32 x 32 texture, a frame covering all of it with margins of 5, and a grid of 100 x 40
// pixels. Tests that never set the deltas rely on the node's default of 10 pixels on each side.
class NineGridSpriteNodeTest : public CSpriteFixture {
protected:
    NineGridSpriteNodeTest() { grid->setBounds(core::vector3df(100.f, 40.f, 0.f)); }

    // Every cell against the column and row edges in pixels and texture units.
    void expectCells(const f32 (&xs)[4], const f32 (&ys)[4], const f32 (&us)[4], const f32 (&vs)[4])
    {
        // Corners run clockwise from the top left, and these tables say whether a corner lies on
        // the near or far edge of its cell. Cell 5, corner 2: column 5 % 3 + 1 = 3, row 5 / 3 + 1
        // = 2, so it is checked against xs[3] and ys[2].
        const u32 columnOf[4] = {0, 1, 1, 0};
        const u32 rowOf[4] = {0, 0, 1, 1};
        for (u32 cell = 0; cell < NineGridSpriteNode::cellCount; ++cell) {
            for (u32 corner = 0; corner < 4; ++corner) {
                SCOPED_TRACE(::testing::Message() << "cell " << cell << " corner " << corner);
                const u32 c = cell % 3 + columnOf[corner];
                const u32 r = cell / 3 + rowOf[corner];
                const video::S3DVertex& vertex = grid->getCell(cell).vertices[corner];
                EXPECT_FLOAT_EQ(xs[c], vertex.Pos.X);
                EXPECT_FLOAT_EQ(ys[r], vertex.Pos.Y);
                EXPECT_FLOAT_EQ(0.f, vertex.Pos.Z);
                EXPECT_FLOAT_EQ(us[c], vertex.TCoords.X);
                EXPECT_FLOAT_EQ(vs[r], vertex.TCoords.Y);
            }
        }
    }

    // Members are initialised in the order they are declared: the frame is built from content, so
    // content has to stay above it. All three exist before the constructor body sets the bounds.
    CSharedRef<TextureContent> content = makeTexture("panel.png", core::dimension2du(32, 32));
    CSharedRef<AtlasTexture> frame = makeFrame("panel-frame.png", content.get(), core::rectf(0.f, 0.f, 1.f, 1.f),
                                               core::vector2df(5.f, 5.f), core::vector2df(5.f, 5.f));
    CSharedRef<NineGridSpriteNode> grid{new NineGridSpriteNode(CContentKey(manager.get(), ""), nullptr, nullptr)};
};

TEST_F(NineGridSpriteNodeTest, CornersKeepTheirSizeAndTheMiddleStretches)
{
    grid->setAtlasTexture(frame.get());
    grid->updateCells();
    // The middle column is 80 pixels wide over the frame's middle 12 texels;
    // the margins of the frame play no part.
    expectCells({0, 10, 90, 100}, {0, 10, 30, 40}, {0, 10.f / 32, 22.f / 32, 1}, {0, 10.f / 32, 22.f / 32, 1});
}

TEST_F(NineGridSpriteNodeTest, GridOfAFrameInsideALargerTexture)
{
    CSharedRef<TextureContent> sheet = makeTexture("sheet.png", core::dimension2du(128, 64));
    // The frame covers 32 x 32 texels of the 128 x 64 sheet: a quarter of its width and half its
    // height.
    CSharedRef<AtlasTexture> part = makeFrame("part.png", sheet.get(), core::rectf(0.25f, 0.5f, 0.5f, 1.f));
    grid->setAtlasTexture(part.get());
    grid->setTopLeftDelta(core::vector2df(4.f, 8.f));
    grid->setBottomRightDelta(core::vector2df(16.f, 2.f));
    grid->updateCells();
    // Deltas are pixels on screen and texels in the sheet. The right column starts at 100 - 16 =
    // 84 and samples from 0.5 - 16 / 128 = 0.375; the bottom row starts at 40 - 2 = 38 and samples
    // from 1 - 2 / 64. Texture offsets divide by the sheet's size, not the frame's.
    expectCells({0, 4, 84, 100}, {0, 8, 38, 40}, {.25f, .25f + 4.f / 128, .5f - 16.f / 128, .5f},
                {.5f, .5f + 8.f / 64, 1.f - 2.f / 64, 1.f});
}

TEST_F(NineGridSpriteNodeTest, ZeroDeltasLeaveOnlyTheCentre)
{
    grid->setAtlasTexture(frame.get());
    grid->setTopLeftDelta(core::vector2df(0.f, 0.f));
    grid->setBottomRightDelta(core::vector2df(0.f, 0.f));
    grid->updateCells();
    // The outer cells are still there but have no width or no height, so the centre alone covers
    // the whole bounds and the whole frame.
    expectCells({0, 0, 100, 100}, {0, 0, 40, 40}, {0, 0, 1, 1}, {0, 0, 1, 1});
}

TEST_F(NineGridSpriteNodeTest, BoundsNarrowerThanTheCornersFoldTheMiddleBack)
{
    grid->setAtlasTexture(frame.get());
    grid->setBounds(core::vector3df(15.f, 40.f, 0.f));
    grid->updateCells();
    // The corners are not shrunk to fit: the right column starts at 15 - 10 = 5, left of where the
    // left one ends at 10, so the middle runs backwards from 10 to 5 while its texture edges stay
    // as they were.
    expectCells({0, 10, 5, 15}, {0, 10, 30, 40}, {0, 10.f / 32, 22.f / 32, 1}, {0, 10.f / 32, 22.f / 32, 1});
}

TEST_F(NineGridSpriteNodeTest, CellsFollowTransformColourAndBoundsAtEveryDrawing)
{
    CQuadBatch batch(CImageLoaderRegistry::Instance().getNullDriver());
    grid->setAtlasTexture(frame.get());
    grid->setPosition(core::vector3df(10.f, 20.f, 0.f));
    grid->setTintColor(video::SColor(200, 0, 255, 0));
    RenderList list;
    grid->registerForRender(&list);
    ASSERT_EQ(1u, list.size());
    grid->renderWith(&batch);
    ASSERT_EQ(4u * NineGridSpriteNode::cellCount, batch.getVertexCount());
    // Index 4 * 8 + 2 is the bottom right corner of the last cell, the grid's far corner: position
    // (10, 20) plus bounds (100, 40) gives (110, 60).
    EXPECT_FLOAT_EQ(110.f, batch.getVertices()[4 * 8 + 2].Pos.X);
    EXPECT_FLOAT_EQ(60.f, batch.getVertices()[4 * 8 + 2].Pos.Y);
    EXPECT_EQ(video::SColor(200, 0, 255, 0), batch.getVertices()[0].Color);
    EXPECT_EQ(content->getTexture(), batch.getMaterial().getTexture(0));
    EXPECT_EQ(E2DMT_ALPHA_BLENDED, C2DMaterials::typeOf(batch.getMaterial()));

    // Starts the batch afresh, so the same index now reads the second drawing. Its far corner lies
    // at 10 + 50 = 60, although nothing called updateCells after the bounds changed.
    batch.begin();
    grid->setBounds(core::vector3df(50.f, 40.f, 0.f));
    grid->renderWith(&batch);
    EXPECT_FLOAT_EQ(60.f, batch.getVertices()[4 * 8 + 2].Pos.X);
}

TEST_F(NineGridSpriteNodeTest, OnlyCellsOverOpaqueTexelsGoUnblended)
{
    // Rounded corners: the four corner texels of the 32 x 32 picture clear.
    setOpacity(*content, {{0, 0}, {31, 0}, {0, 31}, {31, 31}});
    grid->setAtlasTexture(frame.get());
    // The second width checks that the choice of blending survives a change of bounds. It depends
    // on the texels a cell samples, and those do not change with its width on screen.
    for (const f32 width : {100.f, 60.f}) {
        SCOPED_TRACE(width);
        grid->setBounds(core::vector3df(width, 40.f, 0.f));
        test::CRecordingBatch batch;
        grid->renderWith(&batch);
        ASSERT_EQ(NineGridSpriteNode::cellCount, batch.added.size());
        for (u32 cell = 0; cell < NineGridSpriteNode::cellCount; ++cell) {
            SCOPED_TRACE(cell);
            // Each corner cell samples 10 x 10 texels, one of them clear, so it must blend. The
            // other five cells start at texel 10 in at least one direction and miss the clear
            // ones.
            const bool corner = cell == 0 || cell == 2 || cell == 6 || cell == 8;
            EXPECT_EQ(!corner, isUnblended(batch.added[cell], *content));
            EXPECT_EQ(grid->getCell(cell).vertices[2].Pos, batch.added[cell].vertices[2].Pos);
        }
    }
}

TEST_F(NineGridSpriteNodeTest, HitsByRectangle)
{
    // Covers each reason for a miss on its own: a point one pixel beyond the width of 100, a
    // hidden node, a node that cannot be hit, and a tint alpha of 20, where 21 already hits.
    const struct {
        u32 tintAlpha;
        bool visible, canBeHit;
        f32 x, y;
        bool hit;
    } cases[] = {
        {255, true, true, 50, 20, true},  {255, true, true, 101, 20, false}, {20, true, true, 50, 20, false},
        {21, true, true, 50, 20, true},   {255, false, true, 50, 20, false}, {255, true, false, 50, 20, false},
    };
    // No picture needed: the test is by the bounds.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tintAlpha << " " << c.x);
        // One grid serves all cases, so each sets all three values and nothing carries over from
        // the case before.
        grid->setTintColor(video::SColor(c.tintAlpha, 255, 255, 255));
        grid->setVisible(c.visible);
        grid->setCanBeHit(c.canBeHit);
        EXPECT_EQ(c.hit, grid->isHit(core::vector3df(c.x, c.y, 0.f)));
    }
}

TEST_F(NineGridSpriteNodeTest, WithoutAPictureNothingIsRegisteredOrDrawn)
{
    CQuadBatch batch(CImageLoaderRegistry::Instance().getNullDriver());
    RenderList list;
    grid->registerForRender(&list);
    EXPECT_TRUE(list.empty());
    // Drawn directly although it was not registered, because renderWith has to cope with a missing
    // picture by itself.
    grid->renderWith(&batch);
    EXPECT_EQ(0u, batch.getVertexCount());
}

TEST_F(NineGridSpriteNodeTest, PropertiesKeepTheDeltasDefaultsIncluded)
{
    CSharedRef<CProperties> defaults(new CProperties(manager.get()));
    grid->getProperties(defaults.get());
    // Deltas at their default are left out of the bag, and a key that is absent leaves the
    // reader's value alone. So a bag of defaults does not reset plain, which keeps (3, 4).
    EXPECT_LT(defaults->indexOf("TopLeftDelta"), 0);
    EXPECT_LT(defaults->indexOf("BottomRightDelta"), 0);
    CSharedRef<NineGridSpriteNode> plain(new NineGridSpriteNode(CContentKey(manager.get(), ""), nullptr, nullptr));
    plain->setTopLeftDelta(core::vector2df(3.f, 4.f));
    plain->setProperties(defaults.get());
    EXPECT_EQ(core::vector2df(3.f, 4.f), plain->getTopLeftDelta());

    grid->setAtlasTexture(frame.get());
    grid->setTopLeftDelta(core::vector2df(6.f, 7.f));
    CSharedRef<CProperties> bag(new CProperties(manager.get()));
    grid->getProperties(bag.get());
    EXPECT_EQ(core::stringc("panel-frame.png"), bag->getString("AtlasTexture"));
    EXPECT_LT(bag->indexOf("BottomRightDelta"), 0);
    CSharedRef<NineGridSpriteNode> read(new NineGridSpriteNode(CContentKey(manager.get(), ""), nullptr, nullptr));
    // Differs from the default of 10 on purpose; otherwise an untouched delta could not be told
    // from one reset to its default.
    read->setBottomRightDelta(core::vector2df(1.f, 1.f));
    read->setProperties(bag.get());
    EXPECT_EQ(frame.get(), read->getAtlasTexture());
    EXPECT_EQ(core::vector2df(6.f, 7.f), read->getTopLeftDelta());
    EXPECT_EQ(core::vector2df(1.f, 1.f), read->getBottomRightDelta()); // absent: unchanged

    CSharedRef<BaseNode> copy(grid->clone(nullptr, nullptr));
    NineGridSpriteNode* clone = nodeCast<NineGridSpriteNode>(copy.get());
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(frame.get(), clone->getAtlasTexture());
    EXPECT_EQ(core::vector2df(6.f, 7.f), clone->getTopLeftDelta());
    // Unlike the property bag, which omits it, the clone is checked for the default bottom right
    // delta as well.
    EXPECT_EQ(core::vector2df(10.f, 10.f), clone->getBottomRightDelta());
    EXPECT_EQ(4, clone->getType());
    EXPECT_TRUE(clone->isKindOf(0));
    EXPECT_FALSE(clone->isKindOf(3));
}

TEST_F(NineGridSpriteNodeTest, TheFactoryMakesItByItsClassName)
{
    // Registers the class itself, so the lookup by name does not depend on another test having run
    // first.
    CNodeFactory::Instance().registerNodeClass<NineGridSpriteNode>();
    CSharedRef<BaseNode> made(CNodeFactory::Instance().createNode(L"NineGridSpriteNode", CContentKey()));
    EXPECT_NE(nullptr, nodeCast<NineGridSpriteNode>(made.get()));
}

} // namespace
} // namespace testing
} // namespace corvado

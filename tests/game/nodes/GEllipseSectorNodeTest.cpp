/*
 * Checks how an ellipse sector node turns two angles and a step count into a triangle fan, what it
 * stores, and when it enters the render list. Nodes built by makeSector are drawn into a recording
 * batch, so the tests can inspect vertices, colours and material without a graphics device. The
 * later tests cover the property bag, cloning and render registration with a marker child. The
 * last fixture opens a real OpenGL window and reads pixels back, and its tests are skipped where
 * Xvfb is not installed.
 */
#include "game/nodes/GEllipseSectorNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/RenderList.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "tests/support/FramebufferPixels.h"
#include "tests/support/OpenGLTestDevice.h"
#include "tests/support/RecordingQuadBatch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane {
namespace {

using namespace corvado;

// A sector filling a 100 x 60 box at (20, 10): centre (70, 40), radii 50 and 30.
CSharedRef<GEllipseSectorNode> makeSector(s32 angle1, s32 angle2, s32 steps)
{
    CSharedRef<GEllipseSectorNode> node(new GEllipseSectorNode(CContentKey(), nullptr, nullptr));
    node->setPosition(core::vector3df(20.f, 10.f, 4.f));
    node->setBounds(core::vector3df(100.f, 60.f, 0.f));
    node->setAngle1(angle1);
    node->setAngle2(angle2);
    // The count is for a full turn, not for the span: 32 gives steps of 360 / 32 = 11.25 degrees,
    // so a quarter uses only 8 of them.
    node->setMaxVerticesCount(steps);
    node->setFillColor(video::SColor(255, 200, 40, 10));
    // Both updates come after the setters, so that the absolute values are worked out from the
    // final position and colour.
    node->updateAbsoluteTransform();
    node->updateAbsoluteColor();
    return node;
}

// Compares X and Y only, with a small tolerance because the points come from float sines and
// cosines.
void expectAt(const video::S3DVertex& vertex, f32 x, f32 y)
{
    EXPECT_NEAR(x, vertex.Pos.X, 1e-3f);
    EXPECT_NEAR(y, vertex.Pos.Y, 1e-3f);
}

TEST(GEllipseSectorNode, AQuarterOfThirtyTwoStepsIsTheCentreEightPointsAndTheClosingPoint)
{
    CSharedRef<GEllipseSectorNode> node = makeSector(0, 90, 32);
    test::CRecordingBatch batch;
    node->renderWith(&batch);
    ASSERT_EQ(1u, batch.meshes.size());
    // A fan is submitted apart from the quads, so quads already queued have to go out first or
    // they would land on top of it.
    EXPECT_EQ(1u, batch.flushes) << "flushed before the fan";
    const test::SRecordedMesh& fan = batch.meshes[0];
    EXPECT_EQ(irr::scene::EPT_TRIANGLE_FAN, fan.primitiveType);
    ASSERT_EQ(10u, fan.vertices.size());
    // Each triangle after the first adds one vertex, so a fan of n vertices has n - 2 triangles:
    // 10 - 2 = 8.
    EXPECT_EQ(8u, fan.primitiveCount);
    expectAt(fan.vertices[0], 70.f, 40.f);
    expectAt(fan.vertices[1], 70.f, 10.f); // straight up
    // 11.25 degrees truncated to 11 when the table is read.
    expectAt(fan.vertices[2], 70.f + 50.f * std::sin(11 * core::DEGTORAD), 40.f - 30.f * std::cos(11 * core::DEGTORAD));
    // The closing point sits exactly at Angle2. The last regular step is 7 * 11.25 = 78.75
    // degrees, so without it the sector would stop short of 90.
    expectAt(fan.vertices[9], 120.f, 40.f); // the right-hand end
    for (const video::S3DVertex& vertex : fan.vertices) {
        EXPECT_EQ(video::SColor(255, 200, 40, 10), vertex.Color);
        // The node stands at Z 4, yet its vertices stay at 0; the Z position shows up as the depth
        // of the render list entry instead.
        EXPECT_EQ(0.f, vertex.Pos.Z);
    }
    // Alpha blending is expected even though this fill is fully opaque, and no texture is bound.
    EXPECT_EQ(C2DMaterials::typeOf(fan.material), E2DMT_ALPHA_BLENDED);
    EXPECT_EQ(nullptr, fan.material.getTexture(0));
}

// Whatever the angles and the count, the fan is bounded: the count is taken
// within 1..360, a span beyond a full turn draws the full ellipse from Angle1.
TEST(GEllipseSectorNode, AnglesAndCountsGiveBoundedFans)
{
    const struct {
        const char* what;
        s32 angle1;
        s32 angle2;
        s32 steps;
        // The total is the centre, one point per started step and the closing point. 32 steps over
        // a full turn give 1 + 32 + 1 = 34; a span of 1 degree is shorter than one 11.25 degree
        // step and gives 1 + 1 + 1 = 3. The extreme angles matter because their difference,
        // 4294967295, does not fit in an s32.
        u32 vertices; // 0: nothing drawn
    } cases[] = {
        {"equal angles", 45, 45, 32, 0},
        {"reversed angles", 90, 0, 32, 0},
        {"a diamond", 0, 360, 4, 6},
        {"count 0 as one step", 0, 360, 0, 3},
        {"a negative count as one step", 0, 360, -5, 3},
        {"count 100000 as 360 steps", 0, 360, 100000, 362},
        {"Angle2 at the top of the range", 0, 2147483647, 32, 34},
        {"both angles at the ends of the range", -2147483647 - 1, 2147483647, 32, 34},
        {"one degree of 32 steps", 10, 11, 32, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSharedRef<GEllipseSectorNode> node = makeSector(c.angle1, c.angle2, c.steps);
        test::CRecordingBatch batch;
        node->renderWith(&batch);
        ASSERT_EQ(c.vertices == 0 ? 0u : 1u, batch.meshes.size());
        // With nothing drawn there is no meshes[0] to read, and the unsigned c.vertices - 2 below
        // would wrap around.
        if (c.vertices == 0)
            continue;
        EXPECT_EQ(c.vertices, batch.meshes[0].vertices.size());
        EXPECT_EQ(c.vertices - 2, batch.meshes[0].primitiveCount);
        for (const video::S3DVertex& vertex : batch.meshes[0].vertices) {
            // No point may lie further from the centre than the radii 50 and 30; the extra 0.001
            // allows for float rounding.
            EXPECT_LE(std::fabs(vertex.Pos.X - 70.f), 50.001f);
            EXPECT_LE(std::fabs(vertex.Pos.Y - 40.f), 30.001f);
        }
    }
    // The diamond's corners: top, right, bottom, left, top again.
    CSharedRef<GEllipseSectorNode> diamond = makeSector(0, 360, 4);
    test::CRecordingBatch batch;
    diamond->renderWith(&batch);
    ASSERT_EQ(1u, batch.meshes.size());
    const std::vector<video::S3DVertex>& v = batch.meshes[0].vertices;
    expectAt(v[1], 70.f, 10.f);
    expectAt(v[2], 120.f, 40.f);
    expectAt(v[3], 70.f, 70.f);
    expectAt(v[4], 20.f, 40.f);
    expectAt(v[5], 70.f, 10.f);
    // -90 is the left-hand end.
    CSharedRef<GEllipseSectorNode> left = makeSector(-90, 0, 4);
    // The batch still holds the diamond's mesh, which would make the count 2 and leave the wrong
    // fan at index 0.
    batch.meshes.clear();
    left->renderWith(&batch);
    ASSERT_EQ(1u, batch.meshes.size());
    expectAt(batch.meshes[0].vertices[1], 20.f, 40.f);
    expectAt(batch.meshes[0].vertices[2], 70.f, 10.f);
}

// Limiting the count to 360 happens while drawing and must not alter the stored value, so 100000
// has to survive rendering, writing to a bag and reading back.
TEST(GEllipseSectorNode, TheStoredCountStaysAndOnlyChangedValuesAreWritten)
{
    CSharedRef<GEllipseSectorNode> node = makeSector(0, 360, 100000);
    test::CRecordingBatch batch;
    node->renderWith(&batch);
    EXPECT_EQ(100000, node->getMaxVerticesCount());

    CSharedRef<CProperties> bag(new CProperties());
    node->getProperties(bag.get());
    EXPECT_EQ(100000, bag->getInt("MaxVerticesCount"));
    EXPECT_GE(bag->indexOf("FillColor"), 0);
    EXPECT_LT(bag->indexOf("Angle1"), 0) << "0 is the default";
    EXPECT_LT(bag->indexOf("Angle2"), 0) << "360 is the default";

    CSharedRef<GEllipseSectorNode> read(new GEllipseSectorNode(CContentKey(), nullptr, nullptr));
    read->setProperties(bag.get());
    EXPECT_EQ(100000, read->getMaxVerticesCount());
    EXPECT_EQ(video::SColor(255, 200, 40, 10), read->getFillColor());
    // Angle2 was left out of the bag, so this 360 comes from the new node's own default; reading
    // must leave absent keys alone.
    EXPECT_EQ(360, read->getAngle2());

    CSharedRef<GEllipseSectorNode> plain(new GEllipseSectorNode(CContentKey(), nullptr, nullptr));
    CSharedRef<CProperties> empty(new CProperties());
    plain->getProperties(empty.get());
    for (const char* key : {"FillColor", "Angle1", "Angle2", "MaxVerticesCount"})
        EXPECT_LT(empty->indexOf(key), 0) << key;
}

// The angles -30 and 200 differ from the defaults 0 and 360, so a clone that was merely
// constructed afresh would fail here.
TEST(GEllipseSectorNode, ACloneKeepsItsCountAndAngles)
{
    CSharedRef<GEllipseSectorNode> node = makeSector(-30, 200, 7);
    CSharedRef<BaseNode> made(node->clone(nullptr, nullptr));
    const GEllipseSectorNode* copy = nodeCast<GEllipseSectorNode>(made.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(7, copy->getMaxVerticesCount());
    EXPECT_EQ(-30, copy->getAngle1());
    EXPECT_EQ(200, copy->getAngle2());
    EXPECT_EQ(video::SColor(255, 200, 40, 10), copy->getFillColor());
    EXPECT_TRUE(copy->isKindOf(ENT_BASE_NODE));
    EXPECT_FALSE(copy->isKindOf(EGT_RECTANGLE_NODE));
}

// A node that always registers itself while visible.
class MarkNode : public TNodeClass<MarkNode, BaseNode, ENT_GAME + 901> {
public:
    static const wchar_t* staticClassName() { return L"MarkNode"; }
    using TNodeClass::TNodeClass;
    // Adds only itself, at depth 0, so its presence in the list shows that the parent passed the
    // call on.
    void registerForRender(RenderList* list) override
    {
        if (isVisible() && list)
            list->add(this, 0.f);
    }
};

// Zero alpha drops only the node's own entry, while invisibility stops the whole subtree. When
// both are listed, the parent comes before its child.
TEST(GEllipseSectorNode, ATransparentNodeAddsNoEntryButItsChildrenDrawAndAHiddenOneHidesThem)
{
    CSharedRef<GEllipseSectorNode> node = makeSector(0, 360, 32);
    CSharedRef<MarkNode> child(new MarkNode(CContentKey(), node.get(), nullptr));
    const struct {
        const char* what;
        video::SColor tint;
        bool visible;
        std::vector<const BaseNode*> entries;
    } cases[] = {
        {"opaque", video::SColor(255, 255, 255, 255), true, {node.get(), child.get()}},
        {"transparent", video::SColor(0, 255, 255, 255), true, {child.get()}},
        {"hidden", video::SColor(255, 255, 255, 255), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        node->setTintColor(c.tint);
        node->setVisible(c.visible);
        // A fresh list for each case keeps entries from the previous one out of the comparison.
        RenderList list;
        node->registerForRender(&list);
        std::vector<const BaseNode*> entries;
        for (u32 i = 0; i < list.size(); ++i)
            entries.push_back(list[i].node);
        EXPECT_EQ(c.entries, entries);
        // In the transparent case the first entry is the child at depth 0, so the depth of 4,
        // taken from the node's Z, is checked only when the node itself leads.
        if (!entries.empty() && entries[0] == node.get()) {
            EXPECT_EQ(4.f, list[0].depth);
        }
    }
}

// Integration: fans drawn by a real OpenGL driver on a private Xvfb, read
// back before the buffers are swapped.
class GEllipseSectorNodeUnderXvfb : public ::testing::Test {
protected:
    static constexpr u32 frameWidth = 256;
    static constexpr u32 frameHeight = 96;

    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, so the tests can
        // rely on an open window and a valid driver.
        if (!test::XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        const std::string failure = window.open(frameWidth, frameHeight);
        ASSERT_TRUE(failure.empty()) << failure;
    }

    // A 60 x 60 sector at (x, 10), filled red.
    static CSharedRef<GEllipseSectorNode> sectorAt(f32 x, s32 angle1, s32 angle2, s32 steps)
    {
        CSharedRef<GEllipseSectorNode> node = makeSector(angle1, angle2, steps);
        node->setPosition(core::vector3df(x, 10.f, 0.f));
        node->setBounds(core::vector3df(60.f, 60.f, 0.f));
        node->setFillColor(video::SColor(255, 255, 0, 0));
        // makeSector already computed the transform for its own position, so it has to be computed
        // again after the move.
        node->updateAbsoluteTransform();
        return node;
    }

    void expectPixel(s32 x, s32 y, u32 red, u32 green, u32 blue) const
    {
        // OpenGL counts rows from the bottom while these tests count y from the top, hence the
        // frame height.
        test::expectFramebufferPixel(x, y, s32(frameHeight), red, green, blue);
    }

    test::OpenGLTestWindow window;
};

// The boxes span x 10 to 70, 90 to 150 and 170 to 230, so they do not overlap and each probe
// concerns one box. The empty sector shares the first box, where its 180 degrees would point
// straight down.
TEST_F(GEllipseSectorNodeUnderXvfb, QuartersAndADiamondFillTheirPartOfTheBox)
{
    video::IVideoDriver* driver = window.driver;
    CSharedRef<GEllipseSectorNode> rightQuarter = sectorAt(10.f, 0, 90, 32);  // centre (40, 40)
    CSharedRef<GEllipseSectorNode> leftQuarter = sectorAt(90.f, -90, 0, 32);  // centre (120, 40)
    CSharedRef<GEllipseSectorNode> diamond = sectorAt(170.f, 0, 360, 4);      // centre (200, 40)
    CSharedRef<GEllipseSectorNode> nothing = sectorAt(10.f, 180, 180, 32);
    CQuadBatch batch(driver);
    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 100)));
    batch.begin();
    for (GEllipseSectorNode* node : {rightQuarter.get(), leftQuarter.get(), diamond.get(), nothing.get()})
        node->renderWith(&batch);
    batch.end();
    // Waits until the driver has carried out the drawing, after end has closed the batch. The
    // pixels are read before endScene because the back buffer's contents are undefined after a
    // swap.
    glFinish();

    expectPixel(50, 30, 255, 0, 0); // up and right of the centre
    expectPixel(30, 30, 0, 0, 100);
    expectPixel(50, 50, 0, 0, 100); // below: no sector drawn there
    expectPixel(110, 30, 255, 0, 0); // up and left
    expectPixel(130, 30, 0, 0, 100);
    expectPixel(200, 40, 255, 0, 0);
    // Inside the diamond, horizontal and vertical distance from the centre add up to at most 30.
    // This point is 0 + 24 away; the corner probe at (176, 16) is 24 + 24 = 48 and shows the
    // background.
    expectPixel(200, 16, 255, 0, 0); // near the top tip
    expectPixel(176, 16, 0, 0, 100); // the box's corner, outside the diamond
    driver->endScene();
}

} // namespace
} // namespace quorvane

/*
 * Checks the select grid node from its line geometry to its pixels. Most tests build a grid
 * through one helper and draw it into a recording batch, which shows the meshes, their order and
 * the flushes without a graphics device. Others register the grid in a render list, or pass its
 * properties through a bag and a clone. The last test draws a rotated grid with a real OpenGL
 * driver and reads pixels back, and is skipped where Xvfb is not installed. A grid that is moved
 * or tinted after the helper returns needs its absolute transform or colour refreshed before it is
 * drawn directly.
 */
#include "game/nodes/GSelectGridNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/RenderList.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "tests/support/FramebufferPixels.h"
#include "tests/support/OpenGLTestDevice.h"
#include "tests/support/RecordingQuadBatch.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvane {
namespace {

using namespace corvado;

const video::SColor gridWhite(255, 255, 255, 255);
const video::SColor fillBlue(255, 0, 0, 200);

// A recording batch that also notes how many flushes came before each mesh.
class FlushOrderBatch : public test::CRecordingBatch {
public:
    void addMeshBuffer(const C2DMeshBuffer* buffer) override
    {
        // Noted before the base class records the mesh, so entry i here belongs to meshes[i].
        flushesBeforeMesh.push_back(flushes);
        CRecordingBatch::addMeshBuffer(buffer);
    }
    std::vector<u32> flushesBeforeMesh;
};

CSharedRef<GSelectGridNode> makeGrid(const core::vector3df& bounds, const core::vector2df& cell,
                                     video::SColor grid, video::SColor fill)
{
    CSharedRef<GSelectGridNode> node(new GSelectGridNode(CContentKey(), nullptr, nullptr));
    node->setBounds(bounds);
    node->setCellSize(cell);
    node->setGridColor(grid);
    node->setFillColor(fill);
    // The refreshes come after the setters, so the grid can be drawn at once; with no position set
    // it lies at the origin.
    node->updateAbsoluteTransform();
    node->updateAbsoluteColor();
    return node;
}

// The x of the vertical lines and the y of the horizontal ones of a line list.
void splitLines(const std::vector<video::S3DVertex>& vertices, std::vector<f32>& xs, std::vector<f32>& ys)
{
    // Two vertices make one line. The bound i + 1 keeps the second read inside the list, so an
    // empty list yields nothing.
    for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
        const video::S3DVertex& a = vertices[i];
        const video::S3DVertex& b = vertices[i + 1];
        // Equal x at both ends means a vertical line. The exact comparison suits grids that are
        // not rotated.
        if (a.Pos.X == b.Pos.X)
            xs.push_back(a.Pos.X);
        else
            ys.push_back(a.Pos.Y);
    }
}

TEST(GSelectGridNode, LinesLieEveryCellFromTheOriginUpToTheBounds)
{
    CSharedRef<GSelectGridNode> node = makeGrid({100.f, 80.f, 0.f}, {40.f, 40.f}, gridWhite, video::SColor(0));
    node->setPosition(core::vector3df(10.f, 20.f, 0.f));
    node->updateAbsoluteTransform();
    FlushOrderBatch batch;
    node->renderWith(&batch);
    ASSERT_EQ(1u, batch.meshes.size());
    const test::SRecordedMesh& lines = batch.meshes[0];
    EXPECT_EQ(irr::scene::EPT_LINES, lines.primitiveType);
    // Three vertical and three horizontal lines, at local 0, 40 and 80 on each axis, make 6 lines
    // and 12 vertices.
    EXPECT_EQ(6u, lines.primitiveCount);
    EXPECT_EQ((std::vector<u16>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), lines.indices) << "a list, not a strip";
    std::vector<f32> xs, ys;
    splitLines(lines.vertices, xs, ys);
    // Local 0, 40 and 80 are shifted by the node's x of 10. The next line would be at local 120,
    // beyond the width of 100.
    EXPECT_EQ((std::vector<f32>{10.f, 50.f, 90.f}), xs) << "none on the right edge at 100";
    // Local 80 equals the height exactly and still gets a line, so the bounds themselves are
    // included: 20 + 80 = 100.
    EXPECT_EQ((std::vector<f32>{20.f, 60.f, 100.f}), ys) << "the last one on the bottom edge";
    EXPECT_FLOAT_EQ(20.f, lines.vertices[0].Pos.Y);
    EXPECT_FLOAT_EQ(100.f, lines.vertices[1].Pos.Y);
    ASSERT_EQ(1u, batch.flushesBeforeMesh.size());
    EXPECT_GE(batch.flushesBeforeMesh[0], 1u) << "the batch is flushed before the mesh";

    // The lines follow a later Bounds and CellSize.
    node->setBounds(core::vector3df(30.f, 30.f, 0.f));
    // A width of 30 in steps of 15 gives local 0, 15 and 30; a height of 30 in one step of 30
    // gives 0 and 30. The transform has not changed, so it needs no refresh.
    node->setCellSize(core::vector2df(15.f, 30.f));
    test::CRecordingBatch after;
    node->renderWith(&after);
    ASSERT_EQ(1u, after.meshes.size());
    xs.clear();
    ys.clear();
    splitLines(after.meshes[0].vertices, xs, ys);
    EXPECT_EQ((std::vector<f32>{10.f, 25.f, 40.f}), xs);
    EXPECT_EQ((std::vector<f32>{20.f, 50.f}), ys);
}

TEST(GSelectGridNode, TheAlphasChooseFillAndLinesAndOnlyTheFillIsModulated)
{
    // White with alpha 0: a row that uses it shows that the alpha decides, not the other channels.
    const video::SColor clear(0, 255, 255, 255);
    const struct {
        const char* what;
        video::SColor grid;
        video::SColor fill;
        std::vector<irr::scene::E_PRIMITIVE_TYPE> drawn;
    } cases[] = {
        {"the defaults", video::SColor(0), video::SColor(0), {}},
        {"fill only", clear, fillBlue, {irr::scene::EPT_TRIANGLE_FAN}},
        {"lines only", gridWhite, clear, {irr::scene::EPT_LINES}},
        {"fill under the lines", gridWhite, fillBlue, {irr::scene::EPT_TRIANGLE_FAN, irr::scene::EPT_LINES}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::CRecordingBatch batch;
        makeGrid({100.f, 80.f, 0.f}, {40.f, 40.f}, c.grid, c.fill)->renderWith(&batch);
        std::vector<irr::scene::E_PRIMITIVE_TYPE> drawn;
        for (const test::SRecordedMesh& mesh : batch.meshes)
            drawn.push_back(mesh.primitiveType);
        // Comparing whole lists checks the order as well: the fill has to come before the lines to
        // lie under them.
        EXPECT_EQ(c.drawn, drawn);
    }
    CSharedRef<GSelectGridNode> defaults(new GSelectGridNode(CContentKey(), nullptr, nullptr));
    EXPECT_EQ(core::vector2df(40.f, 40.f), defaults->getCellSize());

    // A half-transparent tint halves the fill; the lines keep GridColor.
    CSharedRef<GSelectGridNode> tinted = makeGrid({100.f, 80.f, 0.f}, {40.f, 40.f}, gridWhite, fillBlue);
    tinted->setTintColor(video::SColor(128, 255, 255, 255));
    tinted->updateAbsoluteColor();
    test::CRecordingBatch faded;
    tinted->renderWith(&faded);
    ASSERT_EQ(2u, faded.meshes.size());
    ASSERT_EQ(4u, faded.meshes[0].vertices.size());
    EXPECT_EQ(2u, faded.meshes[0].primitiveCount);
    // The fill's alpha of 255 scaled by 128/255 is 128.
    EXPECT_EQ(128u, faded.meshes[0].vertices[0].Color.getAlpha());
    // The third fan vertex is the corner opposite the origin, so the fill reaches the full bounds
    // of 100 x 80.
    EXPECT_FLOAT_EQ(100.f, faded.meshes[0].vertices[2].Pos.X);
    EXPECT_FLOAT_EQ(80.f, faded.meshes[0].vertices[2].Pos.Y);
    EXPECT_EQ(gridWhite, faded.meshes[1].vertices[0].Color);
}

// A child that lists itself whatever its colour.
class ListedChild : public TNodeClass<ListedChild, BaseNode, ENT_GAME + 941> {
public:
    static const wchar_t* staticClassName() { return L"ListedChild"; }
    using TNodeClass::TNodeClass;
    void registerForRender(RenderList* list) override { list->add(this, 0.f, 0); }
};

TEST(GSelectGridNode, ANodeWithoutAlphaIsNotListedButItsChildrenAre)
{
    CSharedRef<GSelectGridNode> grid = makeGrid({100.f, 80.f, 0.f}, {40.f, 40.f}, gridWhite, fillBlue);
    CSharedRef<ListedChild> child(new ListedChild(CContentKey(), grid.get(), nullptr));
    // No updateAbsoluteColor follows here, so the result depends on registration working with the
    // new tint itself.
    grid->setTintColor(video::SColor(0, 255, 255, 255));
    RenderList list;
    grid->registerForRender(&list);
    ASSERT_EQ(1u, list.size()) << "a transparent grid, a child under it";
    EXPECT_EQ(child.get(), list[0].node);

    grid->setTintColor(video::SColor(255, 255, 255, 255));
    grid->setPosition(core::vector3df(0.f, 0.f, 7.f));
    RenderList both;
    grid->registerForRender(&both);
    ASSERT_EQ(2u, both.size());
    EXPECT_EQ(grid.get(), both[0].node);
    // The depth in the list is the node's z, set to 7 just above.
    EXPECT_FLOAT_EQ(7.f, both[0].depth);
    EXPECT_TRUE(grid->isDrawingTracked());

    grid->setVisible(false);
    RenderList hidden;
    grid->registerForRender(&hidden);
    // Hiding differs from transparency: a hidden grid takes its child out of the list as well.
    EXPECT_EQ(0u, hidden.size());
}

TEST(GSelectGridNode, CellsOfNoSizeOrATinySizeEndAtOnceWithBoundedLines)
{
    // Each axis is judged by itself: a cell of {0, 40} gives no vertical lines but horizontal ones
    // at 0, 40 and 80. A cell of 1e-6 over a width of 100 would ask for about a hundred million
    // lines, so the count stops at maxLinesPerAxis.
    const struct {
        core::vector2df cell;
        u32 vertical;
        u32 horizontal;
    } cases[] = {
        {{0.f, 40.f}, 0, 3},
        {{-1.f, -1.f}, 0, 0},
        {{1e-6f, 1e-6f}, GSelectGridNode::maxLinesPerAxis, GSelectGridNode::maxLinesPerAxis},
        {{40.f, 0.f}, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cell " << c.cell.X << "," << c.cell.Y);
        CSharedRef<GSelectGridNode> node = makeGrid({100.f, 80.f, 0.f}, c.cell, gridWhite, fillBlue);
        const core::array<video::S3DVertex>& local = node->getLineVertices();
        // Two vertices a line: three lines on one axis and none on the other make 6.
        ASSERT_EQ(2 * (c.vertical + c.horizontal), local.size());
        if (c.vertical > 0) {
            EXPECT_FLOAT_EQ(local[0].Pos.X, local[1].Pos.X) << "the vertical lines come first";
        }
        if (c.horizontal > 0) {
            // The horizontal lines start after the 2 * vertical vertices of the vertical ones,
            // which is index 0 when there are none.
            EXPECT_FLOAT_EQ(local[2 * c.vertical].Pos.Y, local[2 * c.vertical + 1].Pos.Y);
        }
        test::CRecordingBatch batch;
        node->renderWith(&batch);
        ASSERT_FALSE(batch.meshes.empty());
        EXPECT_EQ(irr::scene::EPT_TRIANGLE_FAN, batch.meshes[0].primitiveType) << "the fill is drawn either way";
    }
}

TEST(GSelectGridNode, PropertiesAreWrittenWhenSetCopiedAndRaiseTheChangeMark)
{
    CSharedRef<SceneManager> manager(new SceneManager(CContentKey()));
    // This node gets a scene manager, since the change mark is read from there.
    CSharedRef<GSelectGridNode> node(new GSelectGridNode(CContentKey(), nullptr, manager.get()));
    CSharedRef<CProperties> empty(new CProperties());
    node->getProperties(empty.get());
    EXPECT_LT(empty->indexOf("GridColor"), 0);
    EXPECT_LT(empty->indexOf("FillColor"), 0);
    EXPECT_GE(empty->indexOf("CellSize"), 0) << "(40, 40) is not (0, 0)";

    // The mark is cleared before each change, so each expectation tests one property alone.
    manager->clearChangeMark();
    node->setGridColor(video::SColor(255, 1, 2, 3));
    EXPECT_TRUE(manager->isChangeMarkRaised());
    manager->clearChangeMark();
    node->setProperty("FillColor", CPropertyDataColor::create(video::SColor(9, 8, 7, 6)));
    EXPECT_TRUE(manager->isChangeMarkRaised());
    manager->clearChangeMark();
    // This also leaves the node with a cell size of (0, 0) for the bag and clone checks below.
    node->setProperty("CellSize", CPropertyDataVector2d::create(core::vector2df(0.f, 0.f)));
    EXPECT_TRUE(manager->isChangeMarkRaised());

    CSharedRef<CProperties> bag(new CProperties());
    node->getProperties(bag.get());
    EXPECT_GE(bag->indexOf("GridColor"), 0);
    EXPECT_LT(bag->indexOf("CellSize"), 0) << "(0, 0) is not written";
    CSharedRef<GSelectGridNode> read(new GSelectGridNode(CContentKey(), nullptr, nullptr));
    read->setProperties(bag.get());
    EXPECT_EQ(video::SColor(255, 1, 2, 3), read->getGridColor());
    EXPECT_EQ(video::SColor(9, 8, 7, 6), read->getFillColor());
    EXPECT_EQ(core::vector2df(40.f, 40.f), read->getCellSize()) << "absent: kept";

    // A value of another type reads as 0.
    read->setProperty("GridColor", CPropertyDataVector2d::create(core::vector2df(1.f, 2.f)));
    EXPECT_EQ(0u, read->getGridColor().color);

    CSharedRef<BaseNode> made(node->clone(nullptr, nullptr));
    const GSelectGridNode* copy = nodeCast<GSelectGridNode>(made.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(video::SColor(255, 1, 2, 3), copy->getGridColor());
    EXPECT_EQ(video::SColor(9, 8, 7, 6), copy->getFillColor());
    // The clone carries (0, 0) across, whereas the reader above, finding no CellSize in the bag,
    // kept its default.
    EXPECT_EQ(core::vector2df(0.f, 0.f), copy->getCellSize());
    EXPECT_STREQ(L"GSelectGridNode", copy->getClassName());
    // The type is compared with a plain number, so renumbering it fails here.
    EXPECT_EQ(1134, copy->getType());
}

// Integration: a rotated, moved grid drawn by a real OpenGL driver on a
// private Xvfb, read back before the buffers are swapped.
class GSelectGridNodeUnderXvfb : public ::testing::Test {
protected:
    static constexpr u32 frameWidth = 200;
    // The frame leaves room around the grid, which covers x 70 to 150 and y 20 to 100, for samples
    // on bare background.
    static constexpr u32 frameHeight = 160;

    void SetUp() override
    {
        if (!test::XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        // An empty string means the window opened; otherwise it holds the reason for the failure.
        const std::string failure = window.open(frameWidth, frameHeight);
        ASSERT_TRUE(failure.empty()) << failure;
    }

    void expectPixel(s32 x, s32 y, u32 red, u32 green, u32 blue) const
    {
        // The tests count rows from the top and OpenGL from the bottom, so the frame height goes
        // along.
        test::expectFramebufferPixel(x, y, s32(frameHeight), red, green, blue);
    }

    test::OpenGLTestWindow window;
};

TEST_F(GSelectGridNodeUnderXvfb, TheLinesOfARotatedMovedGridLieWhereItsTransformPutsThem)
{
    video::IVideoDriver* driver = window.driver;
    // 80 x 80 with cells of 40, turned a quarter clockwise about its origin
    // at (150, 20): node (x, y) lands on (150 - y, 20 + x).
    CSharedRef<GSelectGridNode> node =
        makeGrid({80.f, 80.f, 0.f}, {40.f, 40.f}, video::SColor(255, 255, 255, 0), video::SColor(0));
    node->setPosition(core::vector3df(150.f, 20.f, 0.f));
    node->setRotation(core::vector3df(0.f, 0.f, 90.f));
    // Position and rotation were set after the helper's refresh, so the transform has to be
    // computed again.
    node->updateAbsoluteTransform();
    CQuadBatch batch(driver);
    // The clear colour, blue 80, is what a sample with no line on it must show.
    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 80)));
    batch.begin();
    node->renderWith(&batch);
    batch.end();
    // Waits until the driver has finished drawing, so that the samples see the complete frame.
    glFinish();

    // The node's vertical line x = 40 is the screen's row y = 60, from x 70
    // to 150; its horizontal line y = 40 the screen's column x = 110.
    expectPixel(90, 60, 255, 255, 0);
    expectPixel(130, 60, 255, 255, 0);
    // Screen (110, 30) is node (10, 40), a point on the horizontal line y = 40. The samples keep
    // clear of the crossing at (110, 60), where either line could have set the pixel.
    expectPixel(110, 30, 255, 255, 0);
    expectPixel(110, 90, 255, 255, 0);
    expectPixel(90, 50, 0, 0, 80);   // inside a cell
    expectPixel(30, 60, 0, 0, 80);   // left of the grid: the row stops at x 70
    // Row 130 would be node x 110, beyond the grid's width of 80.
    expectPixel(110, 130, 0, 0, 80); // below the grid
    driver->endScene();
}

} // namespace
} // namespace quorvane

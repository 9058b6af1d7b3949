/*
 * Checks what a rectangle node hands to a quad batch when drawn, and which of its colours survive
 * being saved and copied. The tests build the node through one helper, which sets geometry and
 * colours and then refreshes the absolute transform and colour, because the node is drawn directly
 * and not through a scene pass. Drawing into a recording batch keeps the meshes in draw order, so
 * primitive types, vertices and alphas can be compared without a graphics device.
 */
#include "game/nodes/GRectangleNode.h"

#include "engine/core/CProperties.h"
#include "tests/support/RecordingQuadBatch.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace corvado;

// A 30 x 40 rectangle at (10, 20).
CSharedRef<GRectangleNode> makeRectangle(video::SColor fill, video::SColor border, f32 scale = 1.f)
{
    CSharedRef<GRectangleNode> node(new GRectangleNode(CContentKey(), nullptr, nullptr));
    node->setPosition(core::vector3df(10.f, 20.f, 0.f));
    node->setBounds(core::vector3df(30.f, 40.f, 0.f));
    node->setScale(core::vector3df(scale, scale, 1.f));
    node->setFillColor(fill);
    node->setBorderColor(border);
    node->updateAbsoluteTransform();
    node->updateAbsoluteColor();
    return node;
}

TEST(GRectangleNode, TheAlphasOfFillAndBorderChooseWhatIsDrawn)
{
    const video::SColor red(255, 255, 0, 0);
    // SColor takes alpha first, so this is the same red with alpha 0: the two colours differ in
    // nothing but the alpha.
    const video::SColor clear(0, 255, 0, 0);
    const struct {
        const char* what;
        video::SColor fill;
        video::SColor border;
        std::vector<irr::scene::E_PRIMITIVE_TYPE> drawn;
    } cases[] = {
        {"outline only", clear, red, {irr::scene::EPT_LINES}},
        {"fill only", red, clear, {irr::scene::EPT_TRIANGLE_FAN}},
        {"nothing", clear, clear, {}},
        {"fill, then the outline over it", red, red, {irr::scene::EPT_TRIANGLE_FAN, irr::scene::EPT_LINES}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::CRecordingBatch batch;
        makeRectangle(c.fill, c.border)->renderWith(&batch);
        std::vector<irr::scene::E_PRIMITIVE_TYPE> drawn;
        for (const test::SRecordedMesh& mesh : batch.meshes)
            drawn.push_back(mesh.primitiveType);
        EXPECT_EQ(c.drawn, drawn);
        // This holds for the row that draws nothing too, so the flush does not depend on the
        // alphas.
        EXPECT_LE(1u, batch.flushes) << "the batch is flushed first";
    }
}

TEST(GRectangleNode, FillAndBorderLieInTheNodesOwnCoordinates)
{
    test::CRecordingBatch batch;
    makeRectangle(video::SColor(255, 0, 255, 0), video::SColor(128, 255, 255, 255))->renderWith(&batch);
    ASSERT_EQ(2u, batch.meshes.size());
    const test::SRecordedMesh& fill = batch.meshes[0];
    ASSERT_EQ(4u, fill.vertices.size());
    EXPECT_EQ(2u, fill.primitiveCount);
    // Bounds of 30 x 40 at (10, 20) end at (40, 60). The near corner is (11, 21), so the fill
    // starts at local (1, 1).
    const f32 corners[4][2] = {{11.f, 21.f}, {40.f, 21.f}, {40.f, 60.f}, {11.f, 60.f}};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(corners[i][0], fill.vertices[i].Pos.X);
        EXPECT_FLOAT_EQ(corners[i][1], fill.vertices[i].Pos.Y);
        EXPECT_EQ(video::SColor(255, 0, 255, 0), fill.vertices[i].Color);
    }
    const test::SRecordedMesh& border = batch.meshes[1];
    // Four lines need a fifth vertex because the outline does not close on its first point: it
    // starts at x 10 and ends at x 11.
    ASSERT_EQ(5u, border.vertices.size());
    EXPECT_EQ(4u, border.primitiveCount);
    EXPECT_EQ((std::vector<u16>{0, 1, 1, 2, 2, 3, 3, 4}), border.indices);
    EXPECT_FLOAT_EQ(10.f, border.vertices[0].Pos.X) << "the first line starts at x 0 at full size";
    EXPECT_FLOAT_EQ(11.f, border.vertices[4].Pos.X);
    EXPECT_EQ(128u, border.vertices[0].Color.getAlpha());

    // Drawn small, the first line starts at x 1 too; the node's scale maps it.
    test::CRecordingBatch small;
    makeRectangle(video::SColor(0), video::SColor(255, 255, 255, 255), 0.5f)->renderWith(&small);
    ASSERT_EQ(1u, small.meshes.size());
    // Local x 1 at scale 0.5 is 10 + 0.5, and the right edge at local x 30 is 10 + 15 = 25.
    EXPECT_FLOAT_EQ(10.5f, small.meshes[0].vertices[0].Pos.X);
    EXPECT_FLOAT_EQ(25.f, small.meshes[0].vertices[1].Pos.X);

    // A half-transparent tint halves what is drawn.
    CSharedRef<GRectangleNode> tinted = makeRectangle(video::SColor(255, 0, 255, 0), video::SColor(0));
    tinted->setTintColor(video::SColor(128, 255, 255, 255));
    // The helper refreshed the absolute colour before the tint was set, so it has to be refreshed
    // again.
    tinted->updateAbsoluteColor();
    test::CRecordingBatch faded;
    tinted->renderWith(&faded);
    ASSERT_EQ(1u, faded.meshes.size());
    EXPECT_EQ(128u, faded.meshes[0].vertices[0].Color.getAlpha());
}

TEST(GRectangleNode, ColoursAreWrittenOnlyWhenSetAndCopied)
{
    CSharedRef<GRectangleNode> node = makeRectangle(video::SColor(0), video::SColor(255, 1, 2, 3));
    CSharedRef<CProperties> bag(new CProperties());
    node->getProperties(bag.get());
    // A negative index means the property is absent: a colour of 0 is left out.
    EXPECT_LT(bag->indexOf("FillColor"), 0);
    EXPECT_GE(bag->indexOf("BorderColor"), 0);
    CSharedRef<GRectangleNode> read(new GRectangleNode(CContentKey(), nullptr, nullptr));
    read->setProperties(bag.get());
    EXPECT_EQ(video::SColor(255, 1, 2, 3), read->getBorderColor());
    // The bag held no FillColor, so the new node keeps the 0 it started with.
    EXPECT_EQ(0u, read->getFillColor().color);

    CSharedRef<BaseNode> made(node->clone(nullptr, nullptr));
    const GRectangleNode* copy = nodeCast<GRectangleNode>(made.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(video::SColor(255, 1, 2, 3), copy->getBorderColor());
    EXPECT_TRUE(copy->isKindOf(ENT_BASE_NODE));
    EXPECT_FALSE(copy->isKindOf(EGT_ELLIPSE_SECTOR_NODE));
}

} // namespace
} // namespace quorvane

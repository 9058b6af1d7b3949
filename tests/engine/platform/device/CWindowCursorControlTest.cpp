/*
 * Checks which cursor the control shows, the system's or a scene node standing in for it, and how
 * both follow the pointer. The tests set the pointer on a fake window, let the control read it,
 * and compare the control's answers with what the fake cursor was told. The choice depends on
 * visibility, full screen, the node cursor switch and, in a window only, on the pointer's place in
 * the client area.
 */
#include "engine/platform/device/CWindowCursorControl.h"

#include "engine/core/BaseNode.h"
#include "tests/engine/platform/device/DeviceTestSupport.h"

#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

namespace corvado {
namespace test {
namespace {

// A control over a fake window whose client area is 100 by 80.
class CWindowCursorControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window->open(100, 80, false);
        control = CSharedRef<CWindowCursorControl>(
            new CWindowCursorControl(window.get(), core::dimension2d<s32>(100, 80)));
    }

    // Moving the fake pointer alone tells the control nothing; updatePosition makes it read the
    // new place and choose the cursor again.
    void pointAt(s32 x, s32 y)
    {
        window->cursor->position.set(x, y);
        control->updatePosition();
    }

    // Declared before the control and so destroyed after it, which keeps the window there for as
    // long as the control built on it.
    CSharedRef<FakeOsWindow> window{new FakeOsWindow};
    CSharedRef<CWindowCursorControl> control;
};

TEST_F(CWindowCursorControlTest, StartsVisibleInFullScreenWithoutTheNodeCursor)
{
    EXPECT_TRUE(control->isVisible());
    EXPECT_TRUE(control->isFullscreen());
    EXPECT_FALSE(control->isNodeCursorEnabled());
    EXPECT_EQ(core::vector2d<s32>(0, 0), control->getPosition());
    EXPECT_EQ(nullptr, control->getCursorNode());
}

TEST_F(CWindowCursorControlTest, WindowedTheNodeReplacesTheSystemCursorInsideTheClientArea)
{
    // The control starts in full screen, where the pointer's place does not matter, so this has to
    // come before the cases below.
    control->updateBorderSize(false);
    control->setNodeCursorEnabled(true);
    // The window growing later does not change the area of the tests.
    window->size.set(400, 300);
    // The area stays 100 by 80: (99, 79) is the last point inside, while 100 across or 80 down is
    // outside. (200, 150) lies within the grown window but outside that area, so the system cursor
    // shows. At (0, 40) neither cursor shows.
    const struct {
        s32 x, y;
        bool node, system;
    } cases[] = {
        {50, 40, true, false},
        {99, 79, true, false},
        // The left and top edges count as inside for the system cursor only.
        {0, 40, false, false},
        {50, 0, false, false},
        {-1, 40, false, true},
        {100, 40, false, true},
        {50, 80, false, true},
        {200, 150, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        pointAt(c.x, c.y);
        EXPECT_EQ(c.node, control->isCursorNodeShown());
        EXPECT_EQ(c.system, control->isSystemCursorShown());
        EXPECT_EQ(c.system, window->cursor->visible) << "the system cursor follows the answer";
    }

    // Without the node cursor the system cursor shows everywhere.
    control->setNodeCursorEnabled(false);
    // The same point as the first case, where the node was shown, so only the switch can have
    // changed the answer.
    pointAt(50, 40);
    EXPECT_FALSE(control->isCursorNodeShown());
    EXPECT_TRUE(control->isSystemCursorShown());
    EXPECT_TRUE(window->cursor->visible);
}

TEST_F(CWindowCursorControlTest, FullScreenShowsTheNodeAlwaysAndTheSystemCursorNever)
{
    control->setNodeCursorEnabled(true);
    // -20 and 500 lie outside the 100 wide area and 0 on its edge, yet the answer is the same for
    // each.
    for (s32 x : {-20, 0, 50, 500}) {
        SCOPED_TRACE(x);
        pointAt(x, 10);
        EXPECT_TRUE(control->isCursorNodeShown());
        EXPECT_FALSE(control->isSystemCursorShown());
    }
    control->setNodeCursorEnabled(false);
    // No position update comes in between: the switch alone changes the answer at once.
    EXPECT_FALSE(control->isCursorNodeShown());
    EXPECT_TRUE(control->isSystemCursorShown());
}

TEST_F(CWindowCursorControlTest, HiddenShowsNeitherAndMovesThePointerInPlace)
{
    control->setNodeCursorEnabled(true);
    window->cursor->position.set(30, 20);
    // Forgets moves made so far, so that the list compared below holds only what setVisible
    // causes.
    window->cursor->moves.clear();
    // The control was not told of the pointer's new place, so the single move to (30, 20) shows
    // that hiding works from where the pointer really is.
    control->setVisible(false);
    EXPECT_FALSE(control->isCursorNodeShown());
    EXPECT_FALSE(control->isSystemCursorShown());
    EXPECT_FALSE(window->cursor->visible);
    EXPECT_EQ((std::vector<core::vector2d<s32>>{core::vector2d<s32>(30, 20)}), window->cursor->moves);
    control->setVisible(true);
    EXPECT_FALSE(window->cursor->visible) << "the node cursor stands in for it in full screen";
}

TEST_F(CWindowCursorControlTest, AnUnreadablePointerGivesMinusOne)
{
    window->cursor->readable = false;
    control->updatePosition();
    EXPECT_EQ(core::vector2d<s32>(-1, -1), control->getPosition());

    // Moving stores the position even when the system cannot.
    control->setPosition(12, 13);
    // The pointer is still unreadable here. A getPosition that asked the system again would give
    // -1, so it must return the stored value.
    EXPECT_EQ(core::vector2d<s32>(12, 13), control->getPosition());
}

TEST_F(CWindowCursorControlTest, SetPositionMovesThePointer)
{
    // A place left of the client area is passed on as it is and not clamped to the edge.
    control->setPosition(-5, 70);
    EXPECT_EQ(core::vector2d<s32>(-5, 70), window->cursor->position);
    EXPECT_EQ(core::vector2d<s32>(-5, 70), control->getPosition());
}

TEST_F(CWindowCursorControlTest, TheCursorNodeFollowsThePointerWithItsDepth)
{
    CSharedRef<BaseNode> node(new BaseNode(CContentKey()));
    node->setPosition(core::vector3df(1.f, 2.f, 7.f));
    window->cursor->position.set(40, 25);
    // Attaching the node places it at once, without an updatePosition: X and Y come from the
    // pointer, and the node keeps its own depth of 7.
    control->setCursorNode(node.get());
    EXPECT_EQ(node.get(), control->getCursorNode());
    EXPECT_EQ(2, node->getReferenceCount());
    EXPECT_EQ(core::vector3df(40.f, 25.f, 7.f), node->getPosition());
    EXPECT_FALSE(node->isTransformDirty()) << "brought up to date at once";
    EXPECT_FLOAT_EQ(40.f, node->getAbsoluteTransform().getTranslation().X);

    // The new tint is not worked out until the next pointer update, which must bring the node's
    // colour up to date along with its transform.
    node->setTintColor(video::SColor(128, 255, 0, 0));
    pointAt(60, 35);
    EXPECT_FLOAT_EQ(60.f, node->getAbsoluteTransform().getTranslation().X);
    EXPECT_FLOAT_EQ(35.f, node->getAbsoluteTransform().getTranslation().Y);
    EXPECT_FALSE(node->isColorDirty());
    EXPECT_EQ(video::SColor(128, 255, 0, 0), node->getAbsoluteColor());

    control->setCursorNode(nullptr);
    EXPECT_EQ(1, node->getReferenceCount());
}

TEST_F(CWindowCursorControlTest, AnImageBecomesTheCursorAndNullTheArrow)
{
    irr::SIrrlichtCreationParameters params;
    // The null driver needs no display and still creates images that live in memory, which is all
    // this test wants from it.
    params.DriverType = video::EDT_NULL;
    irr::IrrlichtDevice* irrDevice = irr::createDeviceEx(params);
    ASSERT_NE(nullptr, irrDevice);
    video::IImage* image =
        irrDevice->getVideoDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(2, 2));
    ASSERT_NE(nullptr, image);
    const video::SColor colours[] = {
        video::SColor(255, 255, 0, 0), video::SColor(0, 0, 0, 0),
        video::SColor(128, 0, 255, 0), video::SColor(255, 0, 0, 255),
    };
    // Fills the image row by row, so i = 2 goes to (0, 1). The pixels must reach the window in
    // that same order, with their alpha unchanged.
    for (u32 i = 0; i < 4; ++i)
        image->setPixel(i % 2, i / 2, colours[i]);

    control->setCursorImage(image, 1, 0);
    ASSERT_EQ(1u, window->cursor->imageCalls.size());
    EXPECT_EQ(std::vector<video::SColor>(colours, colours + 4), window->cursor->imageCalls[0]);
    EXPECT_EQ(core::dimension2d<u32>(2, 2), window->cursor->imageSize);
    EXPECT_EQ(core::vector2d<s32>(1, 0), window->cursor->hotSpot);

    control->setCursorImage(nullptr, 0, 0);
    ASSERT_EQ(2u, window->cursor->imageCalls.size());
    // A null image is passed on as a call without pixels, which stands for the system's arrow.
    EXPECT_TRUE(window->cursor->imageCalls[1].empty());

    // Irrlicht's create functions hand their caller a reference, so the image and the device both
    // have to be dropped here.
    image->drop();
    irrDevice->drop();
}

} // namespace
} // namespace test
} // namespace corvado

/*
 * Checks a window's cursor from both sides: what the cursor object reports and what the X server
 * shows. The fixture's client moves the pointer and reads the current shape back, while the
 * window's event pump feeds the cursor its position. Tests with a window therefore open it, bring
 * the pointer inside and read the events before they ask anything. One test runs without a window
 * and needs no X server.
 */
#include "engine/platform/os/IOsCursor.h"
#include "engine/platform/os/IOsWindow.h"
#include "tests/engine/platform/os/OsWindowTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvado {
namespace test {
namespace {

class OsCursor : public OsWindowFixture {
protected:
    // The pointer inside the window, so that its shape is the window's.
    void openWithPointerInside()
    {
        openFocused(200, 150);
        ASSERT_TRUE(client.movePointerTo(window->getNativeId(), 50, 40));
        readEvents();
    }

    // The cursor learns the pointer's moves from the window's events.
    void readEvents()
    {
        // The events themselves are thrown away; pumping them is what updates the cursor. The loop
        // ends once 50 ms pass without a new one.
        client.sync();
        COsEvent event;
        while (window->waitEvent(event, 50)) {
        }
    }

    SCursorImage shape()
    {
        SCursorImage image;
        client.sync();
        // EXPECT, since gtest's ASSERT macros can't be used in a function that returns a value.
        EXPECT_TRUE(client.readCursor(image));
        return image;
    }
};

// Three opaque colours and one half-transparent red: Xcursor keeps colours
// premultiplied, as XFixes reads them back.
const video::SColor testImage[] = {
    video::SColor(255, 255, 0, 0), video::SColor(255, 0, 255, 0),
    video::SColor(255, 0, 0, 255), video::SColor(128, 255, 0, 0),
};
// Pixels are ARGB with the colour scaled by alpha: 255 * 128 / 255 = 128, so the half-transparent
// red becomes 0x80800000. The opaque ones keep their values.
const u32 testImagePremultiplied[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80800000u};

TEST(OsCursorClosed, HasNoPositionWithoutAWindow)
{
    CSharedRef<IOsWindow> window(createOsWindow());
    IOsCursor* cursor = window->getCursor();
    // Recognisable start values: a failed getPosition() must leave them alone.
    core::vector2d<s32> position(7, 8);
    EXPECT_FALSE(cursor->getPosition(position));
    EXPECT_EQ(core::vector2d<s32>(7, 8), position);
    EXPECT_FALSE(cursor->setPosition(1, 1));
    EXPECT_TRUE(cursor->isVisible());
    // Visibility is state of the cursor object, so it can be changed before there is a window to
    // show it.
    cursor->setVisible(false);
    EXPECT_FALSE(cursor->isVisible());
}

TEST_F(OsCursor, PositionIsInClientPixelsAndSignedUnderXvfb)
{
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    openWithPointerInside();
    IOsCursor* cursor = window->getCursor();
    core::vector2d<s32> position;
    ASSERT_TRUE(cursor->getPosition(position));
    EXPECT_EQ(core::vector2d<s32>(50, 40), position);

    ASSERT_TRUE(cursor->setPosition(120, 90));
    // The events are not read here: after setPosition() the cursor must report the new place
    // without waiting for the window's pump.
    client.sync();
    ASSERT_TRUE(cursor->getPosition(position));
    EXPECT_EQ(core::vector2d<s32>(120, 90), position);

    // Left of and above the window: the event of the pointer leaving tells.
    ASSERT_TRUE(client.movePointerTo(window->getNativeId(), -30, -20));
    readEvents();
    ASSERT_TRUE(cursor->getPosition(position));
    EXPECT_EQ(core::vector2d<s32>(-30, -20), position);
}

TEST_F(OsCursor, ImageCursorHiddenCursorAndArrowUnderXvfb)
{
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    openWithPointerInside();
    IOsCursor* cursor = window->getCursor();

    // The hot spot differs in x and y, so swapped coordinates would show.
    ASSERT_TRUE(cursor->setImage(testImage, 2, 2, 1, 0));
    SCursorImage image = shape();
    ASSERT_EQ(2u, image.width);
    ASSERT_EQ(2u, image.height);
    EXPECT_EQ(1u, image.hotX);
    EXPECT_EQ(0u, image.hotY);
    EXPECT_EQ(std::vector<u32>(testImagePremultiplied, testImagePremultiplied + 4), image.pixels);

    // Hidden: a blank shape; shown again: the image comes back.
    cursor->setVisible(false);
    image = shape();
    // Only alpha, the top byte, is checked, as the size of the blank shape is left open.
    for (u32 pixel : image.pixels)
        EXPECT_EQ(0u, pixel >> 24) << "a visible pixel in the hidden cursor";
    // No second setImage(): the cursor must keep its picture while hidden.
    cursor->setVisible(true);
    image = shape();
    EXPECT_EQ(std::vector<u32>(testImagePremultiplied, testImagePremultiplied + 4), image.pixels);

    // No image: the standard arrow, which is not our picture.
    ASSERT_TRUE(cursor->setImage(nullptr, 0, 0, 0, 0));
    image = shape();
    EXPECT_NE(std::vector<u32>(testImagePremultiplied, testImagePremultiplied + 4), image.pixels);
    // Being different from our picture would also hold for a blank shape, so at least one pixel
    // with some alpha is asked for.
    u32 opaque = 0;
    for (u32 pixel : image.pixels)
        opaque += (pixel >> 24) != 0;
    EXPECT_GT(opaque, 0u);
}

TEST_F(OsCursor, RefusedImagesKeepTheShapeAndHotSpotsAreClampedUnderXvfb)
{
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    openWithPointerInside();
    IOsCursor* cursor = window->getCursor();
    ASSERT_TRUE(cursor->setImage(testImage, 2, 2, 0, 0));

    // 4000 pixels fill both 2000 x 2 and 2 x 2000, so those rows are refused for a side that is
    // too long, not for a short buffer.
    std::vector<video::SColor> big(2000 * 2, video::SColor(255, 1, 2, 3));
    const struct {
        const video::SColor* pixels;
        u32 width;
        u32 height;
    } refused[] = {{testImage, 0, 2}, {testImage, 2, 0}, {big.data(), 2000, 2}, {big.data(), 2, 2000}};
    for (const auto& r : refused) {
        // Packs the size into one number for the failure message: 2 x 2000 reads 22000.
        SCOPED_TRACE(r.width * 10000 + r.height);
        EXPECT_FALSE(cursor->setImage(r.pixels, r.width, r.height, 0, 0));
        EXPECT_EQ(std::vector<u32>(testImagePremultiplied, testImagePremultiplied + 4), shape().pixels);
    }

    // The hot spot is moved to the nearest pixel of the 2 x 2 image: 10 becomes 1 and -3 becomes
    // 0.
    ASSERT_TRUE(cursor->setImage(testImage, 2, 2, 10, -3));
    const SCursorImage image = shape();
    EXPECT_EQ(1u, image.hotX);
    EXPECT_EQ(0u, image.hotY);
}

TEST_F(OsCursor, ShapeSetBeforeTheWindowOpensAppliesWhenItDoesUnderXvfb)
{
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    // The call succeeds with no window open. The picture and its hot spot must be kept and applied
    // when the window is made.
    ASSERT_TRUE(window->getCursor()->setImage(testImage, 2, 2, 0, 1));
    openWithPointerInside();
    const SCursorImage image = shape();
    EXPECT_EQ(std::vector<u32>(testImagePremultiplied, testImagePremultiplied + 4), image.pixels);
    EXPECT_EQ(1u, image.hotY);
}

} // namespace
} // namespace test
} // namespace corvado

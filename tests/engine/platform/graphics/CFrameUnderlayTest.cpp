/*
 * Draws a scene once straight into the frame buffer and once into an underlay, puts rectangles of
 * the underlay back and compares pixels read through OpenGL. The order is bind, clear or draw,
 * unbind, then restore into a frame begun with magenta, so a pixel that was not put back stands
 * out. The fixture opens the window and makes the picture, and tests skip where Xvfb or drawing
 * into textures is not available.
 */
#include "engine/platform/graphics/CFrameUnderlay.h"

#include "engine/platform/graphics/C2DMaterials.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "tests/support/OpenGLTestDevice.h"
#include "tests/support/XvfbServer.h"

#include <irrlicht/irrlicht.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace corvado;

namespace {

constexpr u32 underlayWidth = 256;
constexpr u32 underlayHeight = 128;

// A real OpenGL driver on a private Xvfb: what is drawn into the underlay and
// put back must be what the same drawing leaves in the frame buffer.
class CFrameUnderlayUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        const std::string failure = window.open(underlayWidth, underlayHeight);
        ASSERT_TRUE(failure.empty()) << failure;
        driver = window.driver;
        // Soft edges and a ramp of alpha, drawn bilinear at fractional places.
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(16, 16));
        // Alpha runs from 0 at the left to 15 * 17 = 255 at the right, while red falls from 255 to
        // 60 down the rows. Blending and filtering errors thus show as changed colours.
        for (u32 y = 0; y < 16; ++y)
            for (u32 x = 0; x < 16; ++x)
                image->setPixel(x, y, video::SColor(x * 17, 255 - y * 13, 40 + x * 9, 90 + y * 7));
        picture = driver->addTexture("ramp", image);
        image->drop();
        ASSERT_NE(nullptr, picture);
    }
    void TearDown() override
    {
        // The underlay was made with the window's driver, so it has to go before the window
        // closes. GoogleTest also calls this after a SetUp that skipped, when there is no
        // underlay.
        underlay.reset();
        window.close();
    }

    // Blended, additive and textured quads over an opaque ground, some at
    // fractional places and turned.
    void drawScene(CQuadBatch& batch)
    {
        const video::SMaterial alpha = C2DMaterials::alphaBlended();
        const video::SMaterial additive = C2DMaterials::additive();
        const video::SMaterial textured = C2DMaterials::make(E2DMT_ALPHA_BLENDED, picture);
        const video::SMaterial added = C2DMaterials::make(E2DMT_ADDITIVE, picture);
        // The quads get the addresses of the materials above, which live until after end(). Order
        // matters: the opaque ground comes first because the later quads blend with what lies
        // under them.
        batch.begin();
        batch.addQuad(&alpha, {0, 0}, {f32(underlayWidth), 0}, {f32(underlayWidth), f32(underlayHeight)},
                      {0, f32(underlayHeight)}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, 0.f, video::SColor(255, 30, 60, 90));
        batch.addQuad(&alpha, {10.3f, 5.6f}, {70.2f, 9.1f}, {66.8f, 60.4f}, {7.7f, 55.5f}, {0, 0}, {1, 0}, {1, 1},
                      {0, 1}, 0.f, video::SColor(140, 220, 10, 40));
        batch.addQuad(&additive, {50.5f, 30.25f}, {120.75f, 30.25f}, {120.75f, 100.5f}, {50.5f, 100.5f}, {0, 0},
                      {1, 0}, {1, 1}, {0, 1}, 0.f, video::SColor(100, 10, 200, 30));
        batch.addQuad(&textured, {130.4f, 12.7f}, {190.1f, 20.2f}, {185.6f, 90.3f}, {126.2f, 84.9f}, {0, 0},
                      {1, 0}, {1, 1}, {0, 1}, 0.f, video::SColor(200, 255, 255, 255));
        batch.addQuad(&added, {180.f, 60.f}, {250.f, 60.f}, {250.f, 125.f}, {180.f, 125.f}, {0, 0}, {1, 0},
                      {1, 1}, {0, 1}, 0.f, video::SColor(255, 255, 255, 255));
        batch.end();
    }

    std::vector<u8> readBack() const
    {
        std::vector<u8> rgba(size_t(underlayWidth) * underlayHeight * 4);
        glReadBuffer(GL_BACK);
        // Rows are packed without padding, which the size of the vector counts on.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GLsizei(underlayWidth), GLsizei(underlayHeight), GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        return rgba;
    }

    // The colour of pixel x, y (from the top left) in a read back frame.
    static u32 at(const std::vector<u8>& rgba, u32 x, u32 y)
    {
        // OpenGL returns the bottom row first, so y is flipped: y = 0 reads row 127. The alpha
        // byte is left out, and the result has the form 0xRRGGBB.
        const u8* p = rgba.data() + (size_t(underlayHeight - 1 - y) * underlayWidth + x) * 4;
        return (u32(p[0]) << 16) | (u32(p[1]) << 8) | p[2];
    }

    test::OpenGLTestWindow window;
    video::IVideoDriver* driver = nullptr;
    video::ITexture* picture = nullptr;
    std::unique_ptr<CFrameUnderlay> underlay;
};

TEST_F(CFrameUnderlayUnderXvfb, PutsBackExactlyThePixelsTheSameDrawingLeavesInTheFrameBuffer)
{
    CQuadBatch batch(driver);
    underlay.reset(new CFrameUnderlay(driver));
    if (!underlay->isSupported())
        GTEST_SKIP() << "the driver draws into no texture";
    const core::dimension2du size(underlayWidth, underlayHeight);

    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(0)));
    drawScene(batch);
    glFinish();
    // The frame is read before any endScene, because the contents of the back buffer are undefined
    // once buffers are swapped.
    const std::vector<u8> direct = readBack();

    // Into the underlay, then the frame buffer painted over and rectangles
    // put back: the top left corner, a strip across everything drawn, one
    // pixel, the bottom right corner.
    ASSERT_TRUE(underlay->bind(size));
    underlay->clear();
    drawScene(batch);
    underlay->unbind();
    // Beginning the scene again clears the frame to magenta, so the direct drawing cannot pass for
    // restored pixels.
    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 255, 0, 255)));
    const std::vector<core::recti> rects = {core::recti(0, 0, 40, 30), core::recti(5, 50, 251, 70),
                                            core::recti(150, 40, 151, 41), core::recti(200, 100, 256, 128)};
    underlay->restore(rects);
    glFinish();
    const std::vector<u8> restored = readBack();

    u32 differing = 0;
    std::string first;
    for (u32 y = 0; y < underlayHeight; ++y) {
        for (u32 x = 0; x < underlayWidth; ++x) {
            bool inside = false;
            // The right and bottom edges are exclusive, so the rectangle 150,40,151,41 holds just
            // the pixel 150,40. Pixels outside the rectangles are compared too, against magenta,
            // which catches a restore that spills over.
            for (const core::recti& r : rects)
                inside = inside || (s32(x) >= r.UpperLeftCorner.X && s32(x) < r.LowerRightCorner.X &&
                                    s32(y) >= r.UpperLeftCorner.Y && s32(y) < r.LowerRightCorner.Y);
            const u32 expected = inside ? at(direct, x, y) : 0xff00ffu;
            // The counter goes up for each differing pixel, but just the first eight are written
            // out, which keeps the message short.
            if (at(restored, x, y) != expected && differing++ < 8)
                first += std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(at(restored, x, y)) +
                         " not " + std::to_string(expected) + "; ";
        }
    }
    EXPECT_EQ(0u, differing) << "first " << first;
    driver->endScene();
}

TEST_F(CFrameUnderlayUnderXvfb, AClearKeepsToTheScissorAndANewSizeMakesANewCopy)
{
    CQuadBatch batch(driver);
    underlay.reset(new CFrameUnderlay(driver));
    if (!underlay->isSupported())
        GTEST_SKIP() << "the driver draws into no texture";
    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(0)));
    ASSERT_TRUE(underlay->bind(core::dimension2du(underlayWidth, underlayHeight)));
    drawScene(batch);
    const core::recti corner(0, 0, 20, 20);
    // The region limits the clear to the corner and is lifted before unbinding, so it does not act
    // on later drawing.
    underlay->setRegion(&corner);
    underlay->clear();
    underlay->setRegion(nullptr);
    underlay->unbind();
    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 255, 0, 255)));
    underlay->restore({core::recti(0, 0, 40, 40)});
    glFinish();
    const std::vector<u8> restored = readBack();
    // Black, and not the magenta below, shows that a cleared pixel is put back like any other.
    // Pixel 19,19 is the last one inside the corner.
    EXPECT_EQ(0u, at(restored, 5, 5)) << "cleared";
    EXPECT_EQ(0u, at(restored, 19, 19)) << "cleared";
    // The other quads begin lower than row 2, so this is the plain ground: 30, 60, 90 is 0x1e3c5a.
    // Pixel 45,5 lies right of the restored 40x40 area.
    EXPECT_EQ(0x1e3c5au, at(restored, 35, 2)) << "the ground, kept";
    EXPECT_EQ(0xff00ffu, at(restored, 45, 5)) << "not put back";

    // The size differs from the copy held so far, so bind cannot go on with the 256x128 one.
    ASSERT_TRUE(underlay->bind(core::dimension2du(64, 32)));
    underlay->unbind();
    EXPECT_EQ(core::dimension2du(64, 32), underlay->getSize());
    underlay->release();
    EXPECT_FALSE(underlay->hasCopy());
    driver->endScene();
}

} // namespace

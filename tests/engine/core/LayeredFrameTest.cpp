// A frame with an entry of scattered pieces (a level's rain) is drawn in
// layers: what lies below the pieces where it changed, the pieces' old and
// new places, and what lies above them where the pieces or anything else
// changed under it. On the NULL driver, whose target is its screen size.
#include "DrawnProbe.h"
#include "SceneTestSupport.h"

#include "engine/core/RegionMerge.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

using namespace corvado;
using namespace corvado::fakes;

namespace {

using Rects = std::vector<core::recti>;

using LayerProbe = DrawnProbe;

class LayeredFrameTest : public DrawnFrameFixture {
protected:
    void SetUp() override
    {
        DrawnFrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The level, nested as the play screen holds it: its ground, a car
        // and the rain; a panel of the screen over it.
        level = nestLevel(levelScene);
        ASSERT_EQ(levelScene.get(), level->getCurrentScene());
        ground = probe(levelScene.get(), 0, 0, 0, 200, 100);
        ground->opaque = true;
        car = probe(levelScene.get(), 10, 70, 1, 10, 10);
        rain = probe(levelScene.get(), 0, 0, 2, 200, 100);
        rain->scattered = true;
        rain->pieces = {core::rectf(100, 5, 104, 15), core::rectf(150, 60, 154, 70)};
        panel = probe(scene.get(), 80, 0, 5, 60, 20);
    }
    void TearDown() override
    {
        if (level)
            level->setScene(nullptr);
        levelScene.reset();
        level.reset();
        DrawnFrameFixture::TearDown();
    }
    // Each probe's drawings, then none.
    std::vector<u32> drawings()
    {
        std::vector<u32> counts = {ground->renders, car->renders, rain->renders, panel->renders};
        for (LayerProbe* p : {ground, car, rain, panel})
            p->renders = 0;
        return counts;
    }
    static Rects sorted(Rects rects)
    {
        std::sort(rects.begin(), rects.end(), [](const core::recti& p, const core::recti& q) {
            return std::make_pair(p.UpperLeftCorner.Y, p.UpperLeftCorner.X) <
                   std::make_pair(q.UpperLeftCorner.Y, q.UpperLeftCorner.X);
        });
        return rects;
    }

    CSharedRef<SceneManager> level;
    SceneRef levelScene;
    LayerProbe* ground = nullptr;
    LayerProbe* car = nullptr;
    LayerProbe* rain = nullptr;
    LayerProbe* panel = nullptr;
};

TEST_F(LayeredFrameTest, MovedPiecesAreTheirOldAndNewPlacesAndTheEntriesAboveMeetingThem)
{
    manager->render(driver);
    drawings();
    rain->movePieces({core::rectf(102, 12, 106, 22), core::rectf(150, 67, 154, 77)});
    ASSERT_FALSE(manager->prepareFrame(driver));
    ASSERT_TRUE(manager->hasLayeredFrame());
    EXPECT_TRUE(manager->getChangedRegions().empty()) << "the pieces' whole box is too large for regions";
    EXPECT_TRUE(manager->getUnderlayRegions().empty()) << "nothing below the rain changed";
    // Each piece with a pixel's margin, clipped to the target.
    EXPECT_EQ(sorted({core::recti(99, 4, 105, 16), core::recti(149, 59, 155, 71), core::recti(101, 11, 107, 23),
                      core::recti(149, 66, 155, 78)}),
              sorted(manager->getMovedPieces()));
    // The panel (79..141 x 0..21 in pixels) is drawn again where the pieces
    // under it were or are: their box within it.
    EXPECT_EQ((Rects{core::recti(99, 4, 107, 21)}), manager->getLayerRegions());

    manager->renderLayer(driver, nullptr, SceneManager::EL_BELOW);
    EXPECT_EQ((std::vector<u32>{1, 1, 0, 0}), drawings()) << "the ground and the car";
    manager->renderLayer(driver, nullptr, SceneManager::EL_PIECES);
    EXPECT_EQ((std::vector<u32>{0, 0, 1, 0}), drawings()) << "the rain alone";
    for (const core::recti& region : manager->getLayerRegions())
        manager->renderLayer(driver, &region, SceneManager::EL_ABOVE);
    EXPECT_EQ((std::vector<u32>{0, 0, 0, 1}), drawings()) << "the panel";
    manager->commitFrame();
    EXPECT_TRUE(manager->prepareFrame(driver)) << "the frame drawn in layers is the last one drawn";
    manager->discardFrame();
}

TEST_F(LayeredFrameTest, ChangesBelowAndAboveTheStillPiecesAreRegionsOfTheirOwn)
{
    manager->render(driver);
    car->setPosition(core::vector3df(30, 70, 1));
    panel->markChanged();
    ASSERT_FALSE(manager->prepareFrame(driver));
    ASSERT_TRUE(manager->hasLayeredFrame());
    EXPECT_TRUE(manager->getMovedPieces().empty()) << "the rain did not change";
    // The car's old and new places join (they are near); the panel's stands apart.
    const Rects below = {core::recti(9, 69, 41, 81)};
    EXPECT_EQ(below, manager->getUnderlayRegions());
    EXPECT_EQ(sorted({core::recti(79, 0, 141, 21), core::recti(9, 69, 41, 81)}),
              sorted(manager->getLayerRegions()));
    EXPECT_TRUE(manager->hasPiecesIn(core::recti(79, 0, 141, 21))) << "a drop under the panel";
    EXPECT_FALSE(manager->hasPiecesIn(core::recti(9, 69, 41, 81))) << "none where the car drives";
    manager->discardFrame();
}

TEST_F(LayeredFrameTest, PiecesUnderAnOpaqueEntryAboveThemAreNeitherPutBackNorDrawn)
{
    panel->opaque = true;
    manager->render(driver);
    rain->movePieces({core::rectf(102, 12, 106, 30), core::rectf(150, 67, 154, 77)});
    ASSERT_FALSE(manager->prepareFrame(driver));
    ASSERT_TRUE(manager->hasLayeredFrame());
    // The panel hides 81..139 x 0..19 for sure (a pixel inside its edges that
    // are not the target's): the first pieces show only below it.
    for (const core::recti& piece : manager->getMovedPieces())
        EXPECT_FALSE(meets(piece, core::recti(81, 0, 139, 19)));
    EXPECT_EQ(sorted({core::recti(101, 19, 107, 31), core::recti(149, 59, 155, 71), core::recti(149, 66, 155, 78)}),
              sorted(manager->getMovedPieces()));
    Rects area = manager->getPiecesArea();
    separateRegions(area);
    s64 shown = 0;
    for (const core::recti& r : area)
        shown += areaOf(r);
    EXPECT_EQ(s64(width) * height - 58 * 19, shown) << "the target less what the panel hides";
    manager->discardFrame();
}

TEST_F(LayeredFrameTest, TheRegionsAboveShareNoPixel)
{
    // A thin mark across the panel's lower edge, a piece under both: the
    // pieces' boxes within each overlap but are too unlike to join, and the
    // entries above must not be drawn twice over a pixel.
    LayerProbe* second = probe(scene.get(), 130, 10, 6, 4, 40);
    manager->render(driver);
    rain->movePieces({core::rectf(90, 5, 94, 15), core::rectf(131, 15, 133, 45)});
    ASSERT_FALSE(manager->prepareFrame(driver));
    ASSERT_TRUE(manager->hasLayeredFrame());
    const Rects& regions = manager->getLayerRegions();
    ASSERT_GT(regions.size(), 1u);
    for (size_t i = 0; i < regions.size(); ++i)
        for (size_t j = i + 1; j < regions.size(); ++j)
            EXPECT_FALSE(meets(regions[i], regions[j])) << i << " and " << j;
    manager->discardFrame();
    scene->removeChild(second);
}

TEST_F(LayeredFrameTest, TheRegionsBelowShareNoPixel)
{
    // Two changes below the rain that cross, too unlike to join: the copy
    // below is drawn once over each pixel, over its backdrop put back.
    manager->render(driver);
    probe(levelScene.get(), 20, 40, 1, 80, 4);
    probe(levelScene.get(), 50, 20, 1, 4, 50);
    ASSERT_FALSE(manager->prepareFrame(driver));
    ASSERT_TRUE(manager->hasLayeredFrame());
    EXPECT_EQ(sorted({core::recti(49, 19, 55, 39), core::recti(19, 39, 101, 45), core::recti(49, 45, 55, 71)}),
              sorted(manager->getUnderlayRegions()));
    manager->discardFrame();
}

TEST_F(LayeredFrameTest, FramesThatCannotBeLayered)
{
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"the rain comes first", [this] {
             rain->setVisible(false);
             manager->render(driver);
             rain->setVisible(true);
         }},
        {"no pieces any more", [this] {
             manager->render(driver);
             rain->scattered = false;
             rain->markChanged();
         }},
        {"the rain moves under the car", [this] {
             manager->render(driver);
             rain->setPosition(core::vector3df(0, 0, 0.5f));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_FALSE(manager->prepareFrame(driver));
        EXPECT_FALSE(manager->hasLayeredFrame());
        manager->discardFrame();
        manager->render(driver);
        rain->scattered = true;
        rain->setPosition(core::vector3df(0, 0, 2));
        manager->render(driver);
    }
}

TEST_F(LayeredFrameTest, WithoutLayeredFramesNoEntryIsAskedForItsPieces)
{
    // As a headless run draws: every frame whole, the level nested.
    manager->setLayeredFrames(false);
    for (int frame = 0; frame < 3; ++frame) {
        rain->movePieces({core::rectf(102, 12 + f32(frame), 106, 22), core::rectf(150, 67, 154, 77)});
        manager->render(driver);
    }
    EXPECT_EQ(0u, rain->pieceAsks);
    EXPECT_EQ(3u, rain->renders);
    // Set against the last frame, the moved rain is a change like any other.
    rain->movePieces({core::rectf(102, 30, 106, 40), core::rectf(150, 67, 154, 77)});
    EXPECT_FALSE(manager->prepareFrame(driver));
    EXPECT_FALSE(manager->hasLayeredFrame());
    EXPECT_EQ(0u, rain->pieceAsks);
    manager->discardFrame();

    manager->setLayeredFrames(true);
    manager->render(driver);
    rain->movePieces({core::rectf(102, 12, 106, 22), core::rectf(150, 67, 154, 77)});
    ASSERT_FALSE(manager->prepareFrame(driver));
    EXPECT_TRUE(manager->hasLayeredFrame());
    EXPECT_LT(0u, rain->pieceAsks);
    manager->discardFrame();
}

} // namespace

// A frame's backdrop, its first entry drawn when it may draw half the target
// or more, is kept in a copy and put back under the regions of a frame in
// place of being drawn in each of them. On the NULL driver, whose target is
// its screen size.
#include "DrawnProbe.h"
#include "SceneTestSupport.h"

#include <irrlicht/irrlicht.h>

#include <functional>
#include <vector>
#include <gtest/gtest.h>

using namespace corvado;
using namespace corvado::fakes;

namespace {

// Builds small scenes of probes that count their own drawings, and checks which entry the manager
// takes as backdrop, what a copy of it saves and when that copy goes stale. Once a frame is
// prepared, renderBackdrop draws the backdrop alone and renderRegion leaves it out if its last
// argument is true. noteBackdropCopied records that the copy holds this backdrop, and later frames
// ask isBackdropCopied whether it still does. A prepared frame is rendered, committed or discarded
// before the next is prepared.
class FrameBackdropTest : public DrawnFrameFixture {
protected:
    // Each probe's drawings, then none.
    static std::vector<u32> drawings(std::initializer_list<DrawnProbe*> probes)
    {
        std::vector<u32> counts;
        for (DrawnProbe* p : probes) {
            // Reading and zeroing go together, so an expectation sees the drawings since the
            // previous call and nothing older. A call whose result is dropped just clears the
            // counts of a setup frame.
            counts.push_back(p->renders);
            p->renders = 0;
        }
        return counts;
    }
};

TEST_F(FrameBackdropTest, TheFirstEntryDrawnIsTheBackdropWhenItMayDrawHalfTheTarget)
{
    struct SCase {
        const char* what;
        f32 x, y, w, h;
        bool backdrop;
    };
    // Half of the 200 by 100 target is 10000 pixels. The third case has exactly 100 * 100 = 10000
    // and still passes, while 100 * 90 = 9000 does not.
    const SCase cases[] = {
        {"the whole target", 0, 0, 200, 100, true},
        {"beyond the target", -50, -20, 300, 140, true},
        {"half of it", 100, 0, 100, 100, true},
        {"less than half", 100, 10, 100, 90, false},
    };
    for (const SCase& c : cases) {
        DrawnProbe* first = probe(scene.get(), c.x, c.y, 0, c.w, c.h);
        probe(scene.get(), 20, 20, 1, 10, 10);
        manager->render(driver);
        manager->prepareWholeFrame(driver);
        EXPECT_EQ(c.backdrop, manager->hasBackdrop()) << c.what;
        manager->discardFrame();
        // With the large entry hidden, the 10 by 10 one is drawn first: being first is not enough
        // without the size.
        first->setVisible(false);
        manager->prepareWholeFrame(driver);
        EXPECT_FALSE(manager->hasBackdrop()) << c.what << ": the small entry is drawn first";
        manager->discardFrame();
        scene->removeAllChildren();
    }
}

TEST_F(FrameBackdropTest, ScatteredPiecesDrawnFirstAreNoBackdrop)
{
    DrawnProbe* rain = probe(scene.get(), 0, 0, 0, 200, 100);
    rain->scattered = true;
    // The rectangle spans the target, but the one piece drawn is 4 by 10, or 40 of its 20000
    // pixels.
    rain->pieces = {core::rectf(10, 10, 14, 20)};
    probe(scene.get(), 40, 40, 1, 10, 10);
    manager->prepareWholeFrame(driver);
    EXPECT_FALSE(manager->hasBackdrop());
    manager->discardFrame();
}

TEST_F(FrameBackdropTest, AnEntryHiddenUnderAnOpaqueBackdropComesNotFirst)
{
    // Depth gives the drawing order: under at 0, ground at 1, car at 2. While the ground shows
    // through, under comes first, and at 20 by 20 it is too small for a backdrop.
    DrawnProbe* under = probe(scene.get(), 10, 10, 0, 20, 20);
    DrawnProbe* ground = probe(scene.get(), 0, 0, 1, 200, 100);
    DrawnProbe* car = probe(scene.get(), 40, 40, 2, 10, 10);
    manager->prepareWholeFrame(driver);
    EXPECT_FALSE(manager->hasBackdrop()) << "what lies under a ground that shows through is drawn first";
    manager->render(driver);
    ground->opaque = true;
    ground->markChanged();
    drawings({under, ground, car});
    manager->prepareWholeFrame(driver);
    ASSERT_TRUE(manager->hasBackdrop());
    manager->renderBackdrop(driver);
    EXPECT_EQ((std::vector<u32>{0, 1, 0}), drawings({under, ground, car}));
    manager->discardFrame();
}

TEST_F(FrameBackdropTest, ARegionOverTheBackdropDrawsWhatMeetsItButTheBackdrop)
{
    DrawnProbe* ground = probe(scene.get(), 0, 0, 0, 200, 100);
    DrawnProbe* car = probe(scene.get(), 40, 40, 1, 10, 10);
    DrawnProbe* tree = probe(scene.get(), 150, 10, 2, 20, 30);
    manager->render(driver);
    drawings({ground, car, tree});
    // The car's old pixels, 39 to 51 across, and its new ones, 43 to 55, overlap and give one
    // region. The tree at 150 lies outside it.
    car->setPosition(core::vector3df(44, 40, 1));
    ASSERT_FALSE(manager->prepareFrame(driver));
    ASSERT_EQ(1u, manager->getChangedRegions().size());
    ASSERT_TRUE(manager->hasBackdrop());
    const core::recti region = manager->getChangedRegions().front();

    manager->renderBackdrop(driver);
    EXPECT_EQ((std::vector<u32>{1, 0, 0}), drawings({ground, car, tree})) << "the backdrop alone, for its copy";
    manager->renderRegion(driver, region, true);
    EXPECT_EQ((std::vector<u32>{0, 1, 0}), drawings({ground, car, tree})) << "the car over the ground put back";
    manager->renderRegion(driver, region);
    EXPECT_EQ((std::vector<u32>{1, 1, 0}), drawings({ground, car, tree})) << "without the copy, the ground too";
    manager->commitFrame();
}

TEST_F(FrameBackdropTest, TheCopyHoldsTheBackdropUntilItDrawsDifferently)
{
    DrawnProbe* ground = probe(scene.get(), 0, 0, 0, 200, 100);
    DrawnProbe* car = probe(scene.get(), 40, 40, 1, 10, 10);
    manager->render(driver);
    const auto nextFrame = [&](const std::function<void()>& change) {
        change();
        manager->prepareFrame(driver);
        // This has to be read before noteBackdropCopied, which turns it true. The note and the
        // render then leave a current copy and a new last frame, so the next step tests its own
        // change alone.
        const bool copied = manager->isBackdropCopied();
        manager->noteBackdropCopied();
        manager->render(driver);
        return copied;
    };
    manager->prepareWholeFrame(driver);
    EXPECT_FALSE(manager->isBackdropCopied()) << "no copy yet";
    manager->noteBackdropCopied();
    EXPECT_TRUE(manager->isBackdropCopied());
    manager->render(driver);

    EXPECT_TRUE(nextFrame([&] { car->setPosition(core::vector3df(50, 40, 1)); })) << "the car moved";
    EXPECT_FALSE(nextFrame([&] { ground->markChanged(); })) << "the ground drew anew";
    EXPECT_FALSE(nextFrame([&] { ground->setPosition(core::vector3df(-1, 0, 0)); })) << "the ground moved";
    EXPECT_TRUE(nextFrame([] {})) << "copied again";
    manager->forgetBackdropCopy();
    EXPECT_FALSE(nextFrame([&] { car->markChanged(); })) << "the copy was let go";
}

TEST_F(FrameBackdropTest, ANestedManagersFirstEntryIsTheScreensBackdrop)
{
    // The level, nested as the play screen holds it, under a panel of the screen.
    SceneRef levelScene;
    CSharedRef<SceneManager> level = nestLevel(levelScene);
    ASSERT_EQ(levelScene.get(), level->getCurrentScene());
    DrawnProbe* ground = probe(levelScene.get(), 0, 0, 0, 200, 100);
    DrawnProbe* car = probe(levelScene.get(), 10, 70, 1, 10, 10);
    DrawnProbe* panel = probe(scene.get(), 80, 0, 5, 60, 20);
    manager->render(driver);
    drawings({ground, car, panel});

    car->setPosition(core::vector3df(14, 70, 1));
    panel->markChanged();
    ASSERT_FALSE(manager->prepareFrame(driver));
    ASSERT_TRUE(manager->hasBackdrop());
    manager->renderBackdrop(driver);
    EXPECT_EQ((std::vector<u32>{1, 0, 0}), drawings({ground, car, panel}));
    // The ground is an entry of the nested manager, not of the outer one, yet leaving out the
    // backdrop has to work for it too: its count stays 0 over these regions.
    for (const core::recti& region : manager->getChangedRegions())
        manager->renderRegion(driver, region, true);
    EXPECT_EQ((std::vector<u32>{0, 1, 1}), drawings({ground, car, panel}));
    manager->noteBackdropCopied();
    manager->commitFrame();

    ground->markChanged();
    manager->prepareFrame(driver);
    EXPECT_FALSE(manager->isBackdropCopied()) << "the level's ground drew anew";
    manager->discardFrame();
    level->setScene(nullptr);
}

} // namespace

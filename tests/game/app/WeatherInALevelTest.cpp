// A rain in the first level as a player sees it: the whole game in process
// under its own Xvfb, New game and the objectives' OK by X mouse events, the
// developer sequence typed, then the play screen's R key. The streaks show on
// the meadow and move between two frames 100 ms apart; the frames drawn in
// regions meanwhile look as whole ones do. When the rain's time is up the
// emission stops, the last drops fall out, the node's timer stops and the
// meadow is still again.
#include "tests/support/InProcessGame.h"

#include "engine/core/CTimersManager.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "game/app/GGameApplication.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/nodes/GWeatherParticlesNode.h"
#include "game/play/GGamePlayScene.h"
#include "tests/game/app/RegionFrameWatcher.h"
#include "tests/support/RgbImage.h"

#include <functional>
#include <string>

namespace quorvane {
namespace {

using namespace corvado;

constexpr const c8* developerSequence = "zxcvbnml";
// Meadow between the upper places and the road, right of the crossroads:
// nothing but the weather crosses it.
const core::recti meadowPatch(560, 324, 760, 404);

class WeatherInALevel : public testing::InProcessGame {
protected:
    // The meadow patch of the window as shown now.
    bool readPatch(test::SRgbImage& out)
    {
        test::SRgbImage frame;
        if (!client.readWindow(window(), frame) || frame.width < 1024 || frame.height < 768)
            return false;
        out.resize(meadowPatch.getWidth(), meadowPatch.getHeight());
        for (s32 y = 0; y < meadowPatch.getHeight(); ++y)
            for (s32 x = 0; x < meadowPatch.getWidth(); ++x)
                out.pixels[static_cast<size_t>(y) * out.width + x] =
                    frame.at(meadowPatch.UpperLeftCorner.X + x, meadowPatch.UpperLeftCorner.Y + y);
        return true;
    }
    // Runs the game for ms with every frame drawn in regions or layers set
    // against the same frame drawn whole; drawnThatWay counts the frames of
    // the kind the stretch must hold; at least leastWhole are drawn whole.
    void watchFramesAgainstWhole(u32 ms, const std::function<u64()>& drawnThatWay, u32 leastWhole)
    {
        CSharedRef<testing::CRegionFrameWatcher> watcher(
            new testing::CRegionFrameWatcher(device.get(), app.get(), &client));
        device->addMessageReceiver(watcher.get(), 100);
        const u64 before = drawnThatWay();
        ASSERT_TRUE(runFor(ms));
        EXPECT_GT(drawnThatWay() - before, 5u);
        device->removeMessageReceiver(watcher.get());
        EXPECT_TRUE(watcher->allEqualWhole());
        EXPECT_GT(watcher->partialChecked, 5u);
        EXPECT_GE(watcher->wholeChecked, leastWhole);
    }
    static u32 differingPixels(const test::SRgbImage& a, const test::SRgbImage& b)
    {
        u32 count = 0;
        for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
            count += a.pixels[i] != b.pixels[i];
        return count;
    }
};

TEST_F(WeatherInALevel, TheDeveloperRainFallsOnTheMeadowForItsTimeAndThenTheNodeRestsUnderXvfb)
{
    ASSERT_TRUE(startGame(true, testing::setNewPlayerWithoutTutorials));
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    ASSERT_TRUE(runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000)) << currentScreen();
    ASSERT_TRUE(enterFirstLevelAsDeveloper(developerSequence)) << currentScreen();
    GGamePlayScene* play = nodeCast<GGamePlayScene>(current());
    ASSERT_NE(nullptr, play);
    GGameLevelScene* level = play->getLevel();
    ASSERT_NE(nullptr, level);
    GWeatherParticlesNode* weather = nodeCast<GWeatherParticlesNode>(level->getWeatherNode());
    ASSERT_NE(nullptr, weather) << "made when the level is entered";
    // The level's own events held (its rain would add to the developer's),
    // and the screen's entering over.
    GLevelConfiguration* configuration = level->getLevelConfiguration();
    ASSERT_NE(nullptr, configuration);
    configuration->randomEvents.setPaused(true);
    ASSERT_FALSE(weather->isEnabled()) << "the level's first rain comes 4 to 10 s in";
    // The cars and the clock move in small regions, the level's ground put
    // back there from its copy, and look as the frames drawn whole do.
    if (device->presentsRegions())
        watchFramesAgainstWhole(1000, [&] { return app->getBackdropFrameCount(); }, 0);
    else
        ASSERT_TRUE(runFor(1000));
    ASSERT_FALSE(weather->isEnabled());

    test::SRgbImage still, stillLater;
    ASSERT_TRUE(readPatch(still));
    ASSERT_TRUE(runFor(100));
    ASSERT_TRUE(readPatch(stillLater));
    EXPECT_EQ(0u, differingPixels(still, stillLater)) << "the meadow is still before the rain";

    ASSERT_TRUE(pressKey("r"));
    EXPECT_TRUE(weather->isEnabled());
    ASSERT_TRUE(runFor(600));
    EXPECT_GT(weather->getParticleCount(), 100u);
    test::SRgbImage rain, rainLater;
    ASSERT_TRUE(readPatch(rain));
    ASSERT_TRUE(runFor(100));
    ASSERT_TRUE(readPatch(rainLater));
    const u32 patchPixels = static_cast<u32>(rain.pixels.size());
    EXPECT_GT(differingPixels(still, rain), patchPixels / 100) << "streaks show on the meadow";
    EXPECT_GT(differingPixels(rain, rainLater), patchPixels / 100) << "and move";

    // The streaks move every 30 ms: those frames and the ones between them
    // are drawn in layers, what lies below the rain put back from its copy
    // where the streaks were and are, and look as the frames drawn whole do.
    if (device->presentsRegions())
        watchFramesAgainstWhole(500, [&] { return app->getLayeredFrameCount(); }, 1);

    // The developer rain lasts 30 s of the level's clock; then the drops in
    // flight live out their second and the node's timer stops.
    EXPECT_GE(30000, level->weatherTime);
    ASSERT_TRUE(runUntil([&] { return !weather->isEnabled(); }, 31000));
    EXPECT_GT(weather->getParticleCount(), 0u) << "the drops in flight fall on";
    ASSERT_TRUE(runUntil([&] { return weather->getManager() == nullptr; }, 2000));
    EXPECT_EQ(0u, weather->getParticleCount());
    ASSERT_TRUE(runFor(200));
    test::SRgbImage after, afterLater;
    ASSERT_TRUE(readPatch(after));
    ASSERT_TRUE(runFor(100));
    ASSERT_TRUE(readPatch(afterLater));
    EXPECT_EQ(0u, differingPixels(after, afterLater)) << "the meadow is still after the rain";
    EXPECT_EQ(0u, differingPixels(still, after));
}

} // namespace
} // namespace quorvane

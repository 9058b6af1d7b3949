// The auction played as a player plays it: the whole game in process under
// its own Xvfb, moved only by X mouse events at the places the live scenes
// show their controls, from the main menu through the map's location 8 to
// the results and back to the map; what the next start reads is checked.
#include "tests/support/InProcessGame.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "game/app/GGameApplication.h"
#include "game/minigames/GMiniGameAuctionScene.h"
#include "game/model/GLevelProgress.h"
#include "tests/support/PreparedPlayer.h"

namespace quorvane {
namespace {

using namespace corvado;

// Locations 0 to 5 completed, the auction (location 7) chosen; no tutorial.
void setAuctionPlayer(CProfileProperties& player)
{
    player.setInt("MaxUnlockedLevelIndex", 6);
    player.setInt("LevelIndex", 7);
    player.setBool("ShowTutorialOn", false);
}

constexpr u32 auctionLocation = 7;

class AuctionFromTheMap : public testing::InProcessGame {
protected:
    SceneManager* screens() const { return app->getScreenSceneManager(); }
    static const BaseNode* sceneChild(const BaseNode* screen, const char* name)
    {
        const BaseNode* scene = screen ? screen->findChild(CStringId("Scene"), 1) : nullptr;
        return scene ? scene->findChild(CStringId(name), 1) : nullptr;
    }
};

TEST_F(AuctionFromTheMap, ThePlayerWinsPointsUntilTheTimeIsUpAndTheResultIsStoredUnderXvfb)
{
    ASSERT_TRUE(startGame(true, setAuctionPlayer));
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    ASSERT_TRUE(runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000)) << currentScreen();
    ASSERT_TRUE(clickOn(sceneChild(current(), "NewGameButton")));
    ASSERT_TRUE(runUntil([&] { return showing(EGT_MAP_SCENE); }, 5000)) << currentScreen();
    const CProfileProperties* player = CProfileManager::Instance().activeProfile;
    ASSERT_NE(nullptr, player);
    EXPECT_EQ(core::stringc("minigame_auction"), player->getString("LevelName")) << "location 8 is selected";
    ASSERT_TRUE(clickOn(sceneChild(current(), "PlayButton")));

    // The loading screen hands over; the bubble comes after the pause.
    ASSERT_TRUE(runUntil([&] {
        const GMiniGameAuctionScene* shown = nodeCast<GMiniGameAuctionScene>(current());
        return shown && shown->state == GMiniGameScene::EGS_INSTRUCTIONS && !screens()->isInTransition(shown);
    }, 10000)) << currentScreen();
    CSharedRef<GMiniGameAuctionScene> auction =
        CSharedRef<GMiniGameAuctionScene>::share(nodeCast<GMiniGameAuctionScene>(current()));
    ASSERT_EQ(20000, auction->maxLevelTime);
    ASSERT_TRUE(clickOn(auction->zones[0].get()));
    ASSERT_TRUE(runUntil([&] { return auction->state == GMiniGameScene::EGS_PLAYING; }, 1000));
    EXPECT_EQ(0, auction->turns);

    // Each turn the largest lot, once the smallest; no click starts in the
    // last half second, so that every pick counts before the end.
    s32 correctPicks = 0;
    s32 wrongPicks = 0;
    while (auction->timeMs + 500 < static_cast<u32>(auction->maxLevelTime)) {
        const bool wrong = auction->turns == 2 && wrongPicks == 0;
        const s32 wanted = wrong ? *std::min_element(auction->zoneValues.begin(), auction->zoneValues.end())
                                 : auction->correctValue;
        const BaseNode* zone = nullptr;
        for (u32 i = 0; i < GMiniGameAuctionScene::zoneCount; ++i)
            if (auction->zoneValues[i] == wanted)
                zone = auction->zones[i].get();
        const s32 turns = auction->turns;
        ASSERT_TRUE(clickOn(zone));
        ASSERT_TRUE(runUntil([&] { return auction->turns == turns + 1; }, 1000)) << "turn " << turns;
        (wrong ? wrongPicks : correctPicks) += 1;
    }
    EXPECT_EQ(1, wrongPicks);
    ASSERT_LT(20, correctPicks);
    EXPECT_EQ(15 * correctPicks, auction->score);

    ASSERT_TRUE(runUntil([&] { return showing(EGT_MINI_COMPLETED_SCENE); }, 3000)) << currentScreen();
    EXPECT_LT(20000u, auction->timeMs);
    EXPECT_GE(20010u, auction->timeMs);
    EXPECT_EQ(auction.get(), current()->getPreviousScene());
    ASSERT_TRUE(runFor(3000)) << "the results count up";
    ASSERT_TRUE(clickOn(sceneChild(current(), "OkButton")));
    ASSERT_TRUE(runUntil([&] { return showing(EGT_MAP_SCENE); }, 5000)) << currentScreen();

    CSharedRef<CProfileManager> stored = testing::readStoredPlayers(*device);
    ASSERT_TRUE(stored);
    ASSERT_EQ(1u, stored->getProfileCount());
    const CProfileProperties* read = stored->getProfile(0);
    EXPECT_EQ(7, read->getInt("MaxUnlockedLevelIndex"));
    EXPECT_EQ(8, read->getInt("LevelIndex"));
    const core::array<s32> scores = readProgressList(*read, kScoresKey);
    const core::array<s32> times = readProgressList(*read, kTimesKey);
    ASSERT_EQ(auctionLocation + 1, scores.size());
    ASSERT_EQ(auctionLocation + 1, times.size());
    EXPECT_EQ(15 * correctPicks, scores[auctionLocation]);
    EXPECT_EQ(static_cast<s32>(auction->timeMs), times[auctionLocation]);
}

} // namespace
} // namespace quorvane

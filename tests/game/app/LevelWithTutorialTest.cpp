// The short demo level played end to end as a new player plays it: the whole
// game in process under its own Xvfb, the level opened from the main menu as
// the map opens it, then only the frame loop and X mouse clicks at the nodes'
// window positions. The tutorial leads through the first camping (a click
// it does not ask for is held back), the other two are built without it as
// the money for them comes in, the level completes on its money, the achievement popup is clicked away and the results
// show; the profile on disk then holds the progress. A second run skips the
// tutorial from its window while the level is held for a hint.
#include "tests/support/InProcessGame.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/platform/sound/SoundCue.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/TabSceneNode.h"
#include "game/app/GGameApplication.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GGameLevelScene.h"
#include "game/nodes/GameNodeTypes.h"
#include "game/play/GBuildMenu.h"
#include "game/play/GGamePlayScene.h"
#include "game/play/GTutorial.h"
#include "game/screens/GLevelOpening.h"
#include "game/screens/GServiceLookup.h"
#include "tests/support/RgbImage.h"

#include <cstdlib>
#include <string>

namespace quorvane {
namespace {

using namespace corvado;

// A new player at the map's second location, due for its tutorial, one first
// completion short of achievement 10.
void setPlayerBeforeLevel2(CProfileProperties& player)
{
    player.setInt("MaxUnlockedLevelIndex", 0);
    player.setInt("LevelIndex", 1);
    player.setString("LevelName", "level2");
    player.setBool("ShowTutorialOn", true);
    player.setInt("ShowTutorialLevel", -1);
    player.setString("AchievementsProgress", "1;0;0;0;0;0;0;0;0;0;34;0");
}

class LevelWithTutorial : public testing::InProcessGame {
protected:
    // A click that leaves the game 200 ms to answer it.
    bool click(const BaseNode* node) { return clickOn(node, 200); }
    const BaseNode* find(const c8* name, u32 depth = 6) const
    {
        return current() ? current()->findChild(CStringId(name), depth) : nullptr;
    }
    // The window now, kept beside the profile as stage.png.
    void picture(const std::string& stage)
    {
        test::SRgbImage frame;
        if (client.readWindow(window(), frame))
            test::writePngFile(userDataFolder() + "/" + stage + ".png", frame);
    }

    // From the main menu to the play screen of level2, past its objectives.
    void enterLevel2()
    {
        ASSERT_TRUE(startGame(true, setPlayerBeforeLevel2));
        if (!client.hasXTest())
            GTEST_SKIP() << "the X server has no XTEST";
        ASSERT_TRUE(runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000)) << currentScreen();
        ASSERT_NE(nullptr, openLevelLoading(*current(), "level2"));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_LEVEL_OBJECTIVES_SCENE); }, 20000)) << currentScreen();
        picture("objectives");
        ASSERT_TRUE(click(find("OkButton")));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_GAME_PLAY_SCENE); }, 5000)) << currentScreen();
        play = nodeCast<GGamePlayScene>(current());
        ASSERT_NE(nullptr, play);
        level = play->getLevel();
        ASSERT_NE(nullptr, level);
        ASSERT_EQ(3u, level->getBuildingCount());
        ASSERT_TRUE(runUntil([&] { return tutorial() && tutorial()->isStarted(); }, 5000)) << "the tutorial started";
    }
    // Whether "ButtonMissed" played since the last call. Its group is held
    // paused, so that a cue shorter than a click stays listed until it is
    // looked for; the look stops it.
    bool missedCueHeard()
    {
        CSoundManager* sounds = findSoundManager();
        const SoundCue* cue = sounds ? sounds->findCue(CStringId("ButtonMissed")) : nullptr;
        if (!cue)
            return false;
        const bool heard = sounds->isCuePlaying(cue->getNameId());
        const s32 group = cue->getGroupId();
        sounds->stopGroup(group);
        sounds->setGroupPaused(true, group);
        return heard;
    }
    GTutorial* tutorial() const { return play ? dynamic_cast<GTutorial*>(play->getTutorial()) : nullptr; }
    bool atHint(u32 index)
    {
        return runUntil([&] { return tutorial() && tutorial()->getCurrentHintIndex() == index; }, 10000);
    }
    bool confirmHint()
    {
        return tutorial() && click(tutorial()->getWindow()->findChild(CStringId("Button"), 4));
    }
    BaseNode* emptyPlaceButton(const c8* name) const
    {
        return play->actionsTabScene->getPage(GBuildMenu::emptyPlaceTab)->findChild(CStringId(name), 2);
    }
    // The hotels of the build menu and its first item clicked, for the place
    // selected.
    void buildFirstHotel()
    {
        ASSERT_TRUE(click(emptyPlaceButton("HotelsButton")));
        ASSERT_TRUE(runUntil([&] { return play->actionsTabScene->getActiveTabIndex() == GBuildMenu::EBK_HOTELS; }, 2000));
        ListNode* hotels = play->buildMenu.getList(GBuildMenu::EBK_HOTELS);
        ASSERT_NE(nullptr, hotels);
        ASSERT_GT(hotels->getElementCount(), 0u);
        ASSERT_TRUE(click(hotels->getElement(0)));
    }
    bool builtCamping(const GBuildingNode* place)
    {
        return runUntil([&] {
            return place->getOperationState() == 0 && place->getBuildingType() &&
                   place->getBuildingType()->name == CStringId("Camping1");
        }, 60000);
    }
    // Game time passed with a frame drawn every 100 ms only, until the
    // condition holds: the waits for the income.
    bool fastUntil(const std::function<bool()>& condition, u32 maxMs)
    {
        for (u32 gone = 0; !condition(); gone += 100) {
            if (gone >= maxMs)
                return false;
            clock->advance(90);
            if (!device->runOnePass())
                return false;
        }
        return true;
    }

    GGamePlayScene* play = nullptr;
    GGameLevelScene* level = nullptr;
};

TEST_F(LevelWithTutorial, TheTutorialLeadsToTheFirstCampingAndTheOthersCompleteTheLevelUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(enterLevel2());
    if (IsSkipped())
        return;
    GBuildingNode* first = level->getBuilding(0);
    GBuildingNode* second = level->getBuilding(2);

    ASSERT_TRUE(atHint(0));
    picture("hint0");
    ASSERT_TRUE(confirmHint());
    ASSERT_TRUE(atHint(1)) << "the welcome confirmed";
    EXPECT_TRUE(level->isPaused()) << "held while the clock is explained";
    ASSERT_TRUE(atHint(2)) << "the held hint ends after its time";
    EXPECT_FALSE(level->isPaused());

    ASSERT_TRUE(click(first));
    ASSERT_TRUE(atHint(3)) << "the empty place pressed";
    ASSERT_EQ(GBuildMenu::emptyPlaceTab, play->actionsTabScene->getActiveTabIndex());
    // A click the hint does not ask for is held back with the miss cue: the
    // other place stays unselected.
    EXPECT_FALSE(missedCueHeard());
    ASSERT_TRUE(click(level->getBuilding(1)));
    EXPECT_TRUE(missedCueHeard());
    EXPECT_EQ(first, level->getSelectedBuilding());
    EXPECT_EQ(GBuildMenu::emptyPlaceTab, play->actionsTabScene->getActiveTabIndex());
    EXPECT_EQ(3u, tutorial()->getCurrentHintIndex());
    // The attractions are not built here: their button, off beside the
    // hotels', opens no list; the press on it is nobody's click, no miss.
    ControlNode* joys = nodeCast<ControlNode>(emptyPlaceButton("JoysButton"));
    ASSERT_NE(nullptr, joys);
    ASSERT_FALSE(joys->isEnabled());
    ASSERT_TRUE(click(joys));
    EXPECT_FALSE(missedCueHeard());
    EXPECT_EQ(GBuildMenu::emptyPlaceTab, play->actionsTabScene->getActiveTabIndex());
    EXPECT_EQ(3u, tutorial()->getCurrentHintIndex());
    ASSERT_NO_FATAL_FAILURE(buildFirstHotel());
    EXPECT_FALSE(missedCueHeard()) << "the asked clicks are no misses";
    ASSERT_TRUE(atHint(5)) << "the camping chosen";
    picture("construction");
    ASSERT_TRUE(builtCamping(first));
    ASSERT_TRUE(atHint(6)) << "the camping built";
    ASSERT_TRUE(confirmHint());
    ASSERT_TRUE(runUntil([&] { return play->getTutorial() == nullptr; }, 2000)) << "the tutorial over";

    for (GBuildingNode* place : {second, level->getBuilding(1)}) {
        ASSERT_TRUE(fastUntil([&] { return level->money >= 4000.f; }, 60000)) << "$" << level->money;
        ASSERT_TRUE(click(place));
        ASSERT_TRUE(
            runUntil([&] { return play->actionsTabScene->getActiveTabIndex() == GBuildMenu::emptyPlaceTab; }, 2000));
        ASSERT_NO_FATAL_FAILURE(buildFirstHotel());
        ASSERT_TRUE(builtCamping(place));
    }

    ASSERT_TRUE(fastUntil([&] { return showing(EGT_ACHIEVEMENT_UNLOCKED_SCENE); }, 120000)) << currentScreen();
    const f32 levelTime = level->levelTime;
    EXPECT_LT(levelTime, 150000.f) << "within the scores' time";
    picture("achievement");
    ASSERT_TRUE(click(find("OkButton")));
    ASSERT_TRUE(runUntil([&] { return showing(EGT_LEVEL_COMPLETED_SCENE); }, 20000)) << currentScreen();
    picture("completed");

    ASSERT_TRUE(closeWindow());
    CSharedRef<CProfileManager> stored = testing::readStoredPlayers(*device);
    ASSERT_TRUE(stored);
    CProfileProperties* player = stored->activeProfile;
    ASSERT_NE(nullptr, player);
    EXPECT_EQ(1, player->getInt("MaxUnlockedLevelIndex"));
    EXPECT_EQ(2, player->getInt("LevelIndex"));
    EXPECT_EQ(1, player->getInt("ShowTutorialLevel"));
    // Two entries each, the level's own in entry 1.
    const std::string scores = player->getString("Scores").c_str();
    ASSERT_EQ(0u, scores.find("0;")) << scores;
    EXPECT_LT(0, std::atoi(scores.c_str() + 2)) << scores;
    EXPECT_EQ(std::string::npos, scores.find(';', 2)) << scores;
    const std::string times = player->getString("Times").c_str();
    ASSERT_EQ(0u, times.find("0;")) << times;
    EXPECT_LE(static_cast<s32>(levelTime), std::atoi(times.c_str() + 2)) << times;
    EXPECT_GT(150000, std::atoi(times.c_str() + 2)) << times;
    const std::string progress = player->getString("AchievementsProgress").c_str();
    EXPECT_NE(std::string::npos, progress.find(";35;")) << progress;
}

TEST_F(LevelWithTutorial, ItsSkipButtonDuringTheHeldHintEndsTheTutorialAndTheLevelRunsOnUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(enterLevel2());
    if (IsSkipped())
        return;
    ASSERT_TRUE(atHint(0));
    ASSERT_TRUE(confirmHint());
    ASSERT_TRUE(atHint(1));
    ASSERT_TRUE(level->isPaused());
    const f32 heldAt = level->levelTime;
    ASSERT_TRUE(click(tutorial()->getWindow()->findChild(CStringId("SkipTutorialButton"), 4)));
    ASSERT_TRUE(runUntil([&] { return play->getTutorial() == nullptr; }, 2000)) << "the tutorial over";
    EXPECT_FALSE(level->isPaused());
    ASSERT_TRUE(runFor(1000));
    EXPECT_GT(level->levelTime, heldAt) << "the clock runs again";

    ASSERT_TRUE(closeWindow());
    CSharedRef<CProfileManager> stored = testing::readStoredPlayers(*device);
    ASSERT_TRUE(stored);
    ASSERT_NE(nullptr, stored->activeProfile);
    EXPECT_FALSE(stored->activeProfile->getBool("ShowTutorialOn"));
}

} // namespace
} // namespace quorvane

// The play screen among the demo screens: entering and leaving with the
// level's clock and sounds, the objectives and the tutorial after them, the
// in-game menu and the return from it, the achievement popups and the
// results at the level's end, the lost window focus.
#include "tests/game/play/PlayTestSupport.h"

#include "engine/core/CEventSystem.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/platform/sound/SoundGroupSettings.h"
#include "engine/widgets/ButtonNode.h"
#include "game/model/GGameMessages.h"

#include <functional>

namespace quorvane {
namespace {

using namespace corvado;
using testing::PlayScreenTest;

class PlaySceneFlow : public PlayScreenTest {
protected:
    bool levelClockRuns() const { return level->getTimersManager() && level->getTimersManager()->isEnabled(); }
    bool levelSoundsPaused() const
    {
        return sounds.manager->getGroupSettings(GGamePlayScene::levelSoundGroup)->Paused;
    }
};

TEST_F(PlaySceneFlow, EnteringHangsTheLevelInAndTheObjectivesOpenOnceWhileTheLevelStands)
{
    CSharedRef<GGamePlayScene> play = startedPlayScreen();
    ASSERT_TRUE(play);
    sounds.manager->playCue(CStringId("MenuMusic"), false, 0);
    sounds.manager->setGroupPaused(true, GGamePlayScene::levelSoundGroup);
    ASSERT_NO_FATAL_FAILURE(enter(play.get()));

    EXPECT_FALSE(levelSoundsPaused());
    sounds.manager->update(10);
    EXPECT_FALSE(sounds.manager->isCuePlaying(CStringId("MenuMusic")));
    EXPECT_EQ(CStringId("GameMusicSetting1"), play->musicCueId);
    ASSERT_LT(0u, play->internalScene->getChildCount());
    EXPECT_EQ(levelManager.get(), play->internalScene->getChild(0));
    EXPECT_EQ(level.get(), levelManager->getCurrentScene());

    ASSERT_TRUE(runUntil([&] { return current<GLevelObjectivesScene>() != nullptr; }));
    GLevelObjectivesScene* objectives = current<GLevelObjectivesScene>();
    EXPECT_EQ(level.get(), objectives->getLevel());
    EXPECT_EQ(play.get(), objectives->getPreviousScene());
    EXPECT_TRUE(play->objectivesShown);
    EXPECT_FALSE(levelClockRuns());
    EXPECT_TRUE(levelSoundsPaused());
    const f32 standing = level->levelTime;
    step(50);
    EXPECT_FLOAT_EQ(standing, level->levelTime) << "the clock stands under the objectives";

    ASSERT_NO_FATAL_FAILURE(pressOnceSettled("OkButton"));
    ASSERT_TRUE(runUntil([&] { return manager->getCurrentScene() == play.get(); }));
    step(3);
    EXPECT_TRUE(levelClockRuns());
    EXPECT_FALSE(levelSoundsPaused());
    step(50);
    EXPECT_LT(standing, level->levelTime);
    step(300);
    EXPECT_EQ(play.get(), manager->getCurrentScene()) << "the objectives open once";
}

TEST_F(PlaySceneFlow, TheLevelMusicStartsOnceAfterTwoSecondsOfFocus)
{
    CSharedRef<GGamePlayScene> play = startedPlayScreen();
    ASSERT_TRUE(play);
    ASSERT_NO_FATAL_FAILURE(enterPastTheObjectives(play.get()));
    EXPECT_EQ(0u, sounds.plays("GameMusicSetting1"));
    ASSERT_TRUE(runUntil([&] { return play->focusedTimeMs >= GGamePlayScene::musicDelayMs - 40; }, 400));
    EXPECT_EQ(0u, sounds.plays("GameMusicSetting1"));
    step(10);
    EXPECT_EQ(1u, sounds.plays("GameMusicSetting1"));
    step(300);
    EXPECT_EQ(1u, sounds.plays("GameMusicSetting1"));
}

// Going back from the in-game menu resumes the level: the level manager is
// not hung in again (the music flag of a forward entry stays), no step is
// set (no objectives again), and the clock runs once more.
TEST_F(PlaySceneFlow, TheInGameMenuStopsTheLevelAndItsReturnResumesIt)
{
    CSharedRef<GGamePlayScene> play = startedPlayScreen();
    ASSERT_TRUE(play);
    ASSERT_NO_FATAL_FAILURE(enterPastTheObjectives(play.get()));
    step(220);
    ASSERT_TRUE(play->musicStarted);
    CSharedRef<CEventKeyUp> escape(new CEventKeyUp(0, keyEscape, false, false));
    EXPECT_TRUE(play->handleMessage(escape.get()));
    ASSERT_TRUE(runUntil([&] { return current<GInGameMenuScene>() != nullptr; }));
    EXPECT_FALSE(levelClockRuns());
    EXPECT_TRUE(levelSoundsPaused());
    ASSERT_NO_FATAL_FAILURE(pressOnceSettled("ResumeButton"));
    ASSERT_TRUE(runUntil([&] { return manager->getCurrentScene() == play.get(); }));
    step(3);
    EXPECT_TRUE(levelClockRuns());
    EXPECT_TRUE(play->musicStarted);
    EXPECT_EQ(GGamePlayScene::EPS_NONE, play->pendingStep);
    step(100);
    EXPECT_EQ(play.get(), manager->getCurrentScene());
    EXPECT_EQ(1u, sounds.plays("GameMusicSetting1"));
}

// Counts the repaints the device hands its receivers.
class RepaintCounter : public IEventHandler {
public:
    RepaintCounter() { setEventMask(EEC_FLOW); }
    bool handleMessage(CEvent* msg) override
    {
        repaints += msg->getType() == EET_REPAINT ? 1 : 0;
        return false;
    }
    int repaints = 0;
};

// The menu's frame reaches the application as a repaint through the
// services' device.
TEST_F(PlaySceneFlow, LosingTheFocusOpensTheInGameMenuOnlyOnceTheObjectivesWereShown)
{
    CSharedRef<RepaintCounter> application(new RepaintCounter());
    ASSERT_TRUE(IDevice::Instance().addMessageReceiver(application.get(), 0));
    CSharedRef<GGamePlayScene> play = startedPlayScreen();
    ASSERT_TRUE(play);
    CSharedRef<CEventWindowFocus> lost(new CEventWindowFocus(false));
    EXPECT_FALSE(play->handleMessage(lost.get()));
    EXPECT_EQ(nullptr, current<GInGameMenuScene>());
    EXPECT_EQ(0, application->repaints);

    ASSERT_NO_FATAL_FAILURE(enterPastTheObjectives(play.get()));
    EXPECT_FALSE(play->handleMessage(lost.get()));
    EXPECT_TRUE(levelSoundsPaused());
    EXPECT_EQ(1, application->repaints);
    ASSERT_TRUE(runUntil([&] { return current<GInGameMenuScene>() != nullptr; }));
    EXPECT_EQ(play.get(), manager->getCurrentScene()->getPreviousScene());
    IDevice::Instance().removeMessageReceiver(application.get());
}

// Two achievements reached at the level's end: their popups in turn, then
// the results, whose close after the first level goes back past the loading
// screen and on to the map, the level gone from its manager.
TEST_F(PlaySceneFlow, TwoAchievementsGiveTwoPopupsInTurnThenTheResults)
{
    achievements->reset();
    for (s32 counter : {10, 11})
        achievements->addProgress(counter, achievements->getThreshold(counter) - 1);
    CSharedRef<GGamePlayScene> play = startedPlayScreen();
    ASSERT_TRUE(play);
    ASSERT_NO_FATAL_FAILURE(enterPastTheObjectives(play.get()));
    level->completed = true;
    level->hintText = L"";
    CSharedRef<GLevelCompletedMessage> completed(new GLevelCompletedMessage());
    EXPECT_TRUE(play->handleMessage(completed.get()));

    for (int popup = 0; popup < 2; ++popup) {
        SCOPED_TRACE(popup);
        ASSERT_TRUE(runUntil([&] { return current<GAchievementUnlockedScene>() != nullptr; }));
        EXPECT_EQ(play.get(), manager->getCurrentScene()->getPreviousScene());
        ASSERT_NO_FATAL_FAILURE(pressOnceSettled("OkButton"));
        ASSERT_TRUE(runUntil([&] { return current<GAchievementUnlockedScene>() == nullptr; }));
    }
    ASSERT_TRUE(runUntil([&] { return current<GLevelCompletedScene>() != nullptr; }));
    EXPECT_EQ(2u, sounds.plays("AchievementUnlocked"));
    EXPECT_EQ(level.get(), current<GLevelCompletedScene>()->getLevel());
    ASSERT_NO_FATAL_FAILURE(pressOnceSettled("OkButton"));
    ASSERT_TRUE(runUntil([&] { return current<GMapScene>() != nullptr; }));
    EXPECT_EQ(menu.get(), manager->getCurrentScene()->getPreviousScene());
    EXPECT_EQ(nullptr, levelManager->getCurrentScene());
}

// The music group fades in over 2 s by default; the level's music over the
// objectives, the results' menu music and the map's come in at once. Each row
// is reached by the level's own road: objectives, results, their close to
// the map (the first level's), the music stopped before the next row.
TEST_F(PlaySceneFlow, TheMusicOfTheObjectivesTheResultsAndTheMapComesInWithoutAFade)
{
    sounds.manager->getGroupSettings(1)->FadeInMs = 2000;
    const auto stopMusic = [&] {
        sounds.manager->stopGroup(1);
        sounds.manager->update(10);
    };
    // The fade of the playing instance of cue: -1 when none plays.
    const auto fadeOf = [&](const char* cue) -> s32 {
        for (u32 i = 0; i < sounds.manager->getInstanceCount(); ++i) {
            const SoundCue* instance = sounds.manager->getInstance(i);
            if (instance->getNameId() == CStringId(cue))
                return instance->getFadeState() == ESFS_FADING_IN ? instance->getFadeDuration() : 0;
        }
        return -1;
    };
    CSharedRef<GGamePlayScene> play = startedPlayScreen();
    ASSERT_TRUE(play);
    ASSERT_NO_FATAL_FAILURE(enter(play.get()));
    const struct {
        const char* where;
        const char* cue;
        std::function<bool()> reached;
        std::function<void()> next;
    } rows[] = {
        {"over the objectives", "GameMusicSetting1", [&] { return current<GLevelObjectivesScene>() != nullptr; },
         [&] {
             ASSERT_NO_FATAL_FAILURE(pressOnceSettled("OkButton"));
             ASSERT_TRUE(runUntil([&] { return manager->getCurrentScene() == play.get(); }));
             level->completed = true;
             level->hintText = L"";
             CSharedRef<GLevelCompletedMessage> completed(new GLevelCompletedMessage());
             play->handleMessage(completed.get());
         }},
        {"the results", "MenuMusic", [&] { return current<GLevelCompletedScene>() != nullptr; },
         [&] { ASSERT_NO_FATAL_FAILURE(pressOnceSettled("OkButton")); }},
        {"the map", "MenuMusic", [&] { return current<GMapScene>() != nullptr; }, [] {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        ASSERT_TRUE(runUntil(row.reached, 1000));
        // The objectives' 2 s, the results' 5 s, the map's entry.
        ASSERT_TRUE(runUntil([&] { return fadeOf(row.cue) >= 0; }, 700)) << "the music starts";
        EXPECT_EQ(0, fadeOf(row.cue)) << "without a fade";
        stopMusic();
        ASSERT_NO_FATAL_FAILURE(row.next());
    }
}

// A popup that does not load loses its achievement: the results follow.
TEST_F(PlaySceneFlow, APopupThatDoesNotLoadLosesItsAchievement)
{
    CSharedRef<GGamePlayScene> play = startedPlayScreen();
    ASSERT_TRUE(play);
    ASSERT_NO_FATAL_FAILURE(enterPastTheObjectives(play.get()));
    play->pendingAchievements = {10, 11};
    // A folder without the popup's document.
    ASSERT_TRUE(files->changeWorkingDirectoryTo(folder.path().c_str()));
    EXPECT_FALSE(play->showNextAchievementPopup());
    ASSERT_TRUE(files->changeWorkingDirectoryTo(QUORVANE_SOURCE_ASSETS));
    EXPECT_EQ(std::vector<s32>{11}, play->pendingAchievements);
    EXPECT_EQ(play.get(), manager->getCurrentScene());
}

TEST_F(PlaySceneFlow, TheTutorialStartsOnceAfterTheObjectivesAndIsSteppedOnlyThen)
{
    player->setBool("ShowTutorialOn", true);
    CSharedRef<GGamePlayScene> play = startedPlayScreen(fixture("WithTutorial"));
    ASSERT_TRUE(play);
    ASSERT_EQ(1u, tutorials.size());
    const CSharedRef<testing::RecordingTutorial> tutorial = tutorials[0];
    ASSERT_NO_FATAL_FAILURE(enter(play.get()));
    ASSERT_TRUE(runUntil([&] { return current<GLevelObjectivesScene>() != nullptr; }));
    EXPECT_EQ(core::stringw(L"%Obj_Ok%"), current<GLevelObjectivesScene>()->okButton->getText()) << "it starts";
    EXPECT_EQ(0, tutorial->starts);
    EXPECT_EQ(0, tutorial->updates) << "not even the entering tick";
    ASSERT_NO_FATAL_FAILURE(pressOnceSettled("OkButton"));
    ASSERT_TRUE(runUntil([&] { return tutorial->starts > 0; }));
    EXPECT_EQ(0, tutorial->updates) << "started on this tick, stepped from the next";
    step(20);
    EXPECT_EQ(1, tutorial->starts);
    EXPECT_LT(0, tutorial->updates);

    // The objectives again (GoalsButton) and back: no second start.
    CSharedRef<CEventControlClicked> goals(
        new CEventControlClicked(nodeCast<ControlNode>(play->gameMenu->findChild(CStringId("GoalsButton"), 1))));
    ASSERT_NE(nullptr, goals->control);
    EXPECT_FALSE(play->onControlClicked(goals.get()));
    ASSERT_TRUE(runUntil([&] { return current<GLevelObjectivesScene>() != nullptr; }));
    EXPECT_EQ(core::stringw(L"%Obj_Resume%"), current<GLevelObjectivesScene>()->okButton->getText())
        << "it returns to the level";
    ASSERT_NO_FATAL_FAILURE(pressOnceSettled("OkButton"));
    ASSERT_TRUE(runUntil([&] { return manager->getCurrentScene() == play.get(); }));
    step(20);
    EXPECT_EQ(1, tutorial->starts);

    // It ends: out of all four lists, finished, let go.
    tutorial->ended = true;
    step(3);
    EXPECT_EQ(nullptr, play->getTutorial());
    EXPECT_LE(1, tutorial->finishes);
    EXPECT_EQ(0u, play->getPreHandlers().size());
    EXPECT_EQ(0u, level->getPreHandlers().size());
    // The panels' own click filter stays.
    EXPECT_EQ(1u, play->actionsTabScene->getPreHandlers().size());
    for (u32 i = 0; i < level->getBuildingCount(); ++i)
        EXPECT_EQ(0u, level->getBuilding(i)->getPreHandlers().size()) << i;
}

// The play screen going first takes its tutorial out of the lists of the
// level and the buildings, which live on.
TEST_F(PlaySceneFlow, APlayScreenThatGoesFirstLeavesNoTutorialBehind)
{
    player->setBool("ShowTutorialOn", true);
    CSharedRef<GGamePlayScene> play = startedPlayScreen(fixture("WithTutorial"));
    ASSERT_TRUE(play);
    ASSERT_EQ(1u, tutorials.size());
    const CSharedRef<testing::RecordingTutorial> tutorial = tutorials[0];
    ASSERT_EQ(1u, level->getPreHandlers().size());
    play.reset();
    EXPECT_EQ(1, tutorial->finishes);
    EXPECT_EQ(0u, level->getPreHandlers().size());
    for (u32 i = 0; i < level->getBuildingCount(); ++i)
        EXPECT_EQ(0u, level->getBuilding(i)->getPreHandlers().size()) << i;
    tutorials.clear();
    EXPECT_EQ(1, tutorial->getReferenceCount()) << "only the test holds it";
}

// The road of a new player from the demo menu: New game, the loading screen
// loads "level1" into the play screen, the objectives open once and their OK
// comes back; the level's clock runs only while the play screen is current.
TEST_F(PlaySceneFlow, TheDemoMenusNewGameReachesAPlayableLevel)
{
    CSharedRef<GMainMenuScene> mainMenu = load<GMainMenuScene>(GMainMenuScene::documentPath);
    ASSERT_TRUE(mainMenu);
    ASSERT_TRUE(manager->setScene(mainMenu.get()));
    step(3);
    ASSERT_NO_FATAL_FAILURE(pressOnceSettled("NewGameButton"));
    ASSERT_TRUE(runUntil([&] { return current<GGamePlayScene>() != nullptr; }, 2000));
    GGamePlayScene* play = current<GGamePlayScene>();
    level = CSharedRef<GGameLevelScene>::share(play->getLevel());
    ASSERT_TRUE(level);
    EXPECT_EQ(level.get(), levelManager->getCurrentScene());
    EXPECT_EQ(std::vector<std::string>(), logged(ELS_ERROR));

    ASSERT_TRUE(runUntil([&] { return current<GLevelObjectivesScene>() != nullptr; }));
    EXPECT_FALSE(levelClockRuns());
    const f32 standing = level->levelTime;
    step(100);
    EXPECT_FLOAT_EQ(standing, level->levelTime);
    ASSERT_NO_FATAL_FAILURE(pressOnceSettled("OkButton"));
    ASSERT_TRUE(runUntil([&] { return manager->getCurrentScene() == play; }));
    step(100);
    EXPECT_LT(standing, level->levelTime);
    EXPECT_EQ(play, manager->getCurrentScene()) << "the objectives open once";

    CSharedRef<CEventKeyUp> escape(new CEventKeyUp(0, keyEscape, false, false));
    EXPECT_TRUE(play->handleMessage(escape.get()));
    ASSERT_TRUE(runUntil([&] { return current<GInGameMenuScene>() != nullptr; }));
    step(3);
    const f32 paused = level->levelTime;
    step(100);
    EXPECT_FLOAT_EQ(paused, level->levelTime);
    ASSERT_NO_FATAL_FAILURE(pressOnceSettled("MainMenuButton"));
    ASSERT_TRUE(runUntil([&] { return manager->getCurrentScene() == mainMenu.get(); }));
    EXPECT_EQ(nullptr, levelManager->getCurrentScene());
    EXPECT_EQ(std::vector<std::string>(), logged(ELS_ERROR));
}

} // namespace
} // namespace quorvane

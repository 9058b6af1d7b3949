// The play screen's keys, in and out of the developer mode, and its menu
// buttons, the tutorial's skip button among them.
#include "tests/game/play/PlayTestSupport.h"

#include "game/model/GGameMessages.h"

namespace quorvane {
namespace {

using namespace corvado;
using testing::PlayScreenTest;

// Notes the game messages handed to the node it watches.
class GameMessageRecorder : public IEventHandler {
public:
    // Limits the recorder to game messages, so the key and control events of the same run stay out
    // of its lists.
    GameMessageRecorder() { setEventMask(EEC_GAME); }
    bool handleMessage(CEvent* msg) override
    {
        types.push_back(msg->getType());
        if (msg->getType() == EGM_RAIN) {
            const GRainMessage* rain = static_cast<const GRainMessage*>(msg);
            // Copies the two numbers, because the message need not outlive this call.
            rains.push_back({rain->min, rain->max});
        }
        if (msg->getType() == EGM_TUTORIAL_MODE)
            modes.push_back(static_cast<const GTutorialModeMessage*>(msg)->on);
        // Reports the message as not handled, so watching a level does not take its messages away
        // from it.
        return false;
    }
    std::vector<s32> types;
    std::vector<std::pair<s32, s32>> rains;
    std::vector<bool> modes;
};

// Shares one recorder between the tests: enteredPlayScreen hangs it before the level's own
// handling, endRow takes it off and puts an empty one in its place, and TearDown takes it off for
// a test that stopped early. A test that reads the recorder in a loop must call endRow, or the
// messages of one row count in the next.
class PlaySceneKeys : public PlayScreenTest {
protected:
    void TearDown() override
    {
        // A test that fails before its start may have no level. The recorder leaves the list
        // before the base class clears up, while the level is still there.
        if (level)
            level->removePreHandler(recorder.get());
        PlayScreenTest::TearDown();
    }
    // The play screen entered with the demo level, its level watched.
    CSharedRef<GGamePlayScene> enteredPlayScreen(const core::stringc& folder = demoLevelFolder)
    {
        CSharedRef<GGamePlayScene> play = startedPlayScreen(folder);
        // Hands the empty pointer to the caller, whose ASSERT_TRUE reports it; a fatal assertion
        // cannot stand in a function that returns a value.
        if (!play)
            return play;
        // Added before the screen is entered, so messages sent on the way in are recorded too.
        level->addPreHandler(recorder.get());
        enterPastTheObjectives(play.get());
        return play;
    }
    bool keyUp(GGamePlayScene* play, u32 key, bool shift = false)
    {
        CSharedRef<CEventKeyUp> up(new CEventKeyUp(0, key, shift, false));
        return play->handleMessage(up.get());
    }
    // The level unwatched, a fresh recorder, both managers empty.
    void endRow()
    {
        // Must come first: the next line lets go of the recorder that the level still lists, and
        // clearScreens then empties the managers.
        level->removePreHandler(recorder.get());
        recorder = CSharedRef<GameMessageRecorder>(new GameMessageRecorder());
        clearScreens();
    }
    ControlNode* menuButton(GGamePlayScene* play, const char* name)
    {
        return nodeCast<ControlNode>(play->gameMenu->findChild(CStringId(name), 1));
    }

    CSharedRef<GameMessageRecorder> recorder{new GameMessageRecorder()};
};

TEST_F(PlaySceneKeys, TheDeveloperKeysWorkOnlyInTheDeveloperMode)
{
    const struct {
        const char* what;
        u32 key;
        // This and the next two columns are changes against the values read just before the key,
        // not absolute amounts.
        f32 materials;
        f32 money;
        s32 workers;
        size_t rains;
    } rows[] = {
        {"numeric *", GGamePlayScene::keyMultiply, 1000.f, 0.f, 0, 0},
        {"numeric +", GGamePlayScene::keyAdd, 0.f, 100000.f, 0, 0},
        {"numeric /", GGamePlayScene::keyDivide, 0.f, 0.f, 1, 0},
        {"minus, below 0", GGamePlayScene::keyMinus, 0.f, -100000.f, 0, 0},
        {"R", GGamePlayScene::keyR, 0.f, 0.f, 0, 1},
        {"A", 65, 0.f, 0.f, 0, 0},
    };
    for (bool developer : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (developer ? " (developer)" : ""));
            services.developerMode = developer;
            CSharedRef<GGamePlayScene> play = enteredPlayScreen();
            ASSERT_TRUE(play);
            // Read after entering and right before the key; no tick runs until the comparison, so
            // a difference can only come from the key.
            const f32 materials = level->materials;
            const f32 money = level->money;
            const s32 workers = level->freeWorkers;
            const bool handled = developer && row.key != 65;
            EXPECT_EQ(handled, keyUp(play.get(), row.key));
            // Turns the expected change into 0 outside the developer mode: the same row then
            // demands that "numeric *" adds 0 instead of 1000.
            const f32 factor = developer ? 1.f : 0.f;
            EXPECT_FLOAT_EQ(materials + factor * row.materials, level->materials);
            EXPECT_FLOAT_EQ(money + factor * row.money, level->money);
            EXPECT_EQ(workers + (developer ? row.workers : 0), level->freeWorkers);
            // Fatal on a mismatch, and it comes before the first entry is read. Minimum and
            // maximum are both 30000, so the length of the rain is fixed.
            ASSERT_EQ(developer ? row.rains : 0u, recorder->rains.size());
            if (!recorder->rains.empty())
                EXPECT_EQ((std::pair<s32, s32>{30000, 30000}), recorder->rains[0]);
            EXPECT_TRUE(player->getString("Scores").empty());
            endRow();
        }
    }
}

// E ends the level with the expert rule, Shift+E with the plain Score, even
// within the expert time; outside the developer mode neither is handled.
TEST_F(PlaySceneKeys, ECompletesTheLevelAndShiftTakesThePlainScore)
{
    const struct {
        bool developer;
        bool shift;
        const char* scores;
    } rows[] = {{true, false, "2500"}, {true, true, "1500"}, {false, false, ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "developer " << row.developer << " shift " << row.shift);
        // The row before leaves "2500", and the lower 1500 of the Shift row would not replace it.
        player->setString("Scores", "");
        // Set back together with the index, which the row before moved to 1; otherwise the score
        // would land in the second entry of the list.
        player->setInt("MaxUnlockedLevelIndex", -1);
        player->setInt("LevelIndex", 0);
        services.developerMode = row.developer;
        CSharedRef<GGamePlayScene> play = enteredPlayScreen();
        ASSERT_TRUE(play);
        // Well within the expert time, so only Shift can explain the 1500.
        level->levelTime = 1000.f;
        EXPECT_EQ(row.developer, keyUp(play.get(), GGamePlayScene::keyE, row.shift));
        EXPECT_EQ(row.developer, play->developerCompleted);
        EXPECT_EQ(core::stringc(row.scores), player->getString("Scores"));
        if (row.developer) {
            ASSERT_TRUE(runUntil([&] { return current<GLevelCompletedScene>() != nullptr; }))
                << "the developer's end opens the results although the level is not complete";
        }
        clearScreens();
    }
}

TEST_F(PlaySceneKeys, EscapeAndTheMenuButtonsOpenTheirScreensOverThePlayScreen)
{
    const struct {
        const char* what;
        // Takes the screen as an argument because each run starts a new one after the table is
        // built.
        std::function<bool(GGamePlayScene*)> act;
        // Whether the handler reports the event as handled, which does not tell if a screen opens:
        // GoalsButton gives false and still opens the objectives.
        bool consumed;
        s32 opens;
    } rows[] = {
        {"Escape", [this](GGamePlayScene* play) { return keyUp(play, keyEscape); }, true, EGT_IN_GAME_MENU_SCENE},
        {"MenuButton", [this](GGamePlayScene* play) {
             CSharedRef<CEventControlClicked> click(new CEventControlClicked(menuButton(play, "MenuButton")));
             return play->onControlClicked(click.get());
         }, true, EGT_IN_GAME_MENU_SCENE},
        {"HelpButton", [this](GGamePlayScene* play) {
             CSharedRef<CEventControlClicked> click(new CEventControlClicked(menuButton(play, "HelpButton")));
             return play->onControlClicked(click.get());
         }, true, EGT_HELP_SCENE},
        {"GoalsButton", [this](GGamePlayScene* play) {
             CSharedRef<CEventControlClicked> click(new CEventControlClicked(menuButton(play, "GoalsButton")));
             return play->onControlClicked(click.get());
         }, false, EGT_LEVEL_OBJECTIVES_SCENE},
    };
    for (bool developer : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (developer ? " (developer)" : ""));
            services.developerMode = developer;
            CSharedRef<GGamePlayScene> play = enteredPlayScreen();
            ASSERT_TRUE(play);
            EXPECT_EQ(row.consumed, row.act(play.get()));
            // The change of screen takes some ticks, so the current scene is not checked straight
            // after the act.
            ASSERT_TRUE(runUntil([&] { return manager->getCurrentScene() != play.get(); }));
            SceneNode* opened = manager->getCurrentScene();
            EXPECT_EQ(row.opens, opened->getType());
            EXPECT_EQ(play.get(), opened->getPreviousScene());
            // The cast gives null for the menu and the help screen, so only the GoalsButton row
            // checks the level.
            if (GLevelObjectivesScene* objectives = nodeCast<GLevelObjectivesScene>(opened))
                EXPECT_EQ(level.get(), objectives->getLevel());
            endRow();
        }
    }
}

// The skip button: the tutorial finished, "ShowTutorialOn" off on disk, and
// the level told to leave its tutorial mode only while it is in it.
TEST_F(PlaySceneKeys, SkipTutorialFinishesItAndKeepsTutorialsOff)
{
    for (bool tutorialMode : {false, true}) {
        SCOPED_TRACE(tutorialMode);
        // Drops the tutorial of the row before, so that the count of 1 and index 0 below mean the
        // one made by this start.
        tutorials.clear();
        // The skip in the first row turns this off; without setting it again the second row would
        // get no tutorial.
        player->setBool("ShowTutorialOn", true);
        CSharedRef<GGamePlayScene> play = enteredPlayScreen(fixture("WithTutorial"));
        ASSERT_TRUE(play);
        ASSERT_EQ(1u, tutorials.size());
        // The level's pause is what the skip handler goes by as tutorial mode, so no tutorial has
        // to bring the level into it.
        level->setPaused(tutorialMode);
        // The hint window stands in for the tutorial's window.
        ControlNode* skip = nodeCast<ControlNode>(
            play->getHintWindow()->findChild(CStringId("SkipTutorialButton"), 1));
        ASSERT_NE(nullptr, skip);
        CSharedRef<CEventControlClicked> click(new CEventControlClicked(skip));
        EXPECT_FALSE(play->onControlClicked(click.get()));
        EXPECT_EQ(1, tutorials[0]->finishes);
        EXPECT_FALSE(player->getBool("ShowTutorialOn"));
        EXPECT_FALSE(saved()->getBool("ShowTutorialOn"));
        // Compares the whole list: exactly one message with "on" false from a paused level, and
        // none at all from a running one.
        EXPECT_EQ(tutorialMode ? std::vector<bool>{false} : std::vector<bool>{}, recorder->modes);
        endRow();
    }
}

// A tutorial whose finish takes the skip button's window down, as the real
// one does: the handler touches nothing of the button after it.
TEST_F(PlaySceneKeys, SkipTouchesNothingOfTheButtonAfterTheFinish)
{
    class WindowTutorial : public testing::RecordingTutorial {
    public:
        void finish() override
        {
            RecordingTutorial::finish();
            // Removing the window from its parent lets go of its last reference and takes the
            // clicked button with it, in the middle of the click handler.
            if (window && window->getParent())
                window->getParent()->removeChild(window);
            // The pointer is stale after the removal; cleared, it lets a later finish pass over
            // the window.
            window = nullptr;
        }
        // Not owned. A counted reference here would keep the window alive through finish and
        // defeat the test.
        BaseNode* window = nullptr;
    };
    // The test's own reference keeps the tutorial readable after the play screen has let it go.
    CSharedRef<WindowTutorial> made;
    // Has to be in place before the start, which is when the play screen asks for its tutorial.
    services.makeTutorial = [&made](BaseNode*, TemplateCollectionNode*, CContentManager*) {
        made = CSharedRef<WindowTutorial>(new WindowTutorial());
        // Adds the reference that goes to the caller with the raw pointer; without it the test and
        // the play screen would both release the same one.
        made->grab();
        return made.get();
    };
    player->setBool("ShowTutorialOn", true);
    CSharedRef<GGamePlayScene> play = startedPlayScreen(fixture("WithTutorial"));
    ASSERT_TRUE(play && made);
    // A window of its own, held by nothing but its parent.
    BaseNode* window = screenTemplates->findTemplate(CStringId("TutorialWindow"))->clone(play->internalScene.get(),
                                                                                          nullptr);
    ASSERT_NE(nullptr, window);
    made->window = window;
    ControlNode* skip = nodeCast<ControlNode>(window->findChild(CStringId("SkipTutorialButton"), 1));
    ASSERT_NE(nullptr, skip);
    CSharedRef<CEventControlClicked> click(new CEventControlClicked(skip));
    // The window is gone when this returns, so the checks after it read only the tutorial and the
    // player.
    EXPECT_FALSE(play->onControlClicked(click.get()));
    EXPECT_EQ(1, made->finishes);
    EXPECT_FALSE(player->getBool("ShowTutorialOn"));
}

} // namespace
} // namespace quorvane

/*
 * Checks the panel that presents a level's goals: which lines it fills and shows, which sounds it
 * starts and what it does without a level. openOver shows a lower screen, loads the panel, gives
 * it the level and switches to it with the flag on, so the lower screen keeps running. What lies
 * below matters, since the panel starts the music only over a play screen. Table rows share the
 * profile, the level and the sound recorder, and end by emptying the manager.
 */
#include "tests/game/screens/GameScenesTestSupport.h"
#include "tests/game/screens/LevelRoadTestSupport.h"

#include "engine/widgets/TextNode.h"
#include "game/screens/GLevelObjectivesScene.h"

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;
using testing::CueRecorder;
using testing::FakePlayScene;
using testing::screenDocument;
using testing::textOf;

// SetUp writes nodes of these names into the document, and the panel has to find them when it is
// loaded.
const char* const textNodes[] = {
    "LevelText", "WelcomeText", "InfoText", "ExpertTimeText", "ExpertScoreText", "ScoreText"};
const char* const pictures[] = {"Clock", "GStar", "SStar"};

class GLevelObjectivesSceneTest : public testing::ScreenFilesTest {
protected:
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<GLevelObjectivesScene>();
        testing::registerLevelRoadFakes();
        for (const char* cue : {"ObjectivesWindow", FakePlayScene::musicCue})
            sounds.addCue(cue);
        services.soundManager = sounds.manager.get();
        dictionary = testing::makeDictionary(files.get(), folder,
            {{"GamePlay_LEVEL", "Level #p"}, {"MainMenu_WelcomeTxt", "Welcome, #p!"},
                {"Obj_ExpertTimeTxt", "Expert time #p"}, {"Obj_ExpertScoreTxt", "Expert score #p"},
                {"Obj_ScoreTxt", "Score #p"}});
        services.dictionary = dictionary.get();
        player = testing::activatePlayer(L"Ann");

        std::string scene;
        // All texts start with the same marker, so a test can tell a line the panel filled from
        // one it left alone.
        for (const char* name : textNodes)
            scene += node("TextNode", name, "<stringw Name=\"Text\" Value=\"from the document\"/>");
        for (const char* name : pictures)
            scene += node("SpriteNode", name);
        scene += node("ButtonNode", "OkButton", vectorProperty("Bounds", 100, 40));
        write(GLevelObjectivesScene::documentPath,
            screenDocument("GLevelObjectivesScene", node("BaseNode", "Scene", "", scene)));
        write("scenes/Opener.qscn", screenDocument("GBaseSceneNode"));
        // The screen over which the music has to start; the opener above is the plain one over
        // which it must not.
        write("scenes/Play.qscn", screenDocument("FakePlayScene"));

        configuration->name = L"1. Harbour";
        configuration->description = L"Build three hotels.";
        // 754 seconds are 12 * 60 + 34, shown as 12:34. The scores below have five and seven
        // digits, to give one and two thousands separators.
        configuration->levelTime = 754;
        configuration->score = 12345;
        configuration->expertScore = 1234567;
        level->setLevelConfiguration(configuration.get());
    }
    void TearDown() override
    {
        ScreenFilesTest::TearDown();
        testing::emptyProfileStore();
    }

    // The panel opened over a shown screen of the document under, as the
    // play screen opens it (kept running below).
    CSharedRef<GLevelObjectivesScene> openOver(const char* under, bool withLevel = true)
    {
        // Held by the fixture so that a test can compare it with the current scene once the panel
        // has closed.
        below = load<GBaseSceneNode>(under);
        EXPECT_TRUE(below && manager->setScene(below.get()));
        step(3);
        CSharedRef<GLevelObjectivesScene> panel = load<GLevelObjectivesScene>(GLevelObjectivesScene::documentPath);
        EXPECT_TRUE(panel);
        // A null panel is returned and not asserted here, as the function is not void; the tests
        // assert on the result.
        if (!panel)
            return panel;
        // Given before the switch. Without a level the panel is entered all the same, with the
        // texts of the document.
        if (withLevel)
            panel->setLevel(level.get());
        EXPECT_TRUE(below->switchTo(panel.get(), true));
        step(3);
        return panel;
    }

    CueRecorder sounds;
    CSharedRef<CDictionary> dictionary;
    CProfileProperties* player = nullptr;
    CSharedRef<GLevelConfiguration> configuration{new GLevelConfiguration()};
    CSharedRef<GGameLevelScene> level{new GGameLevelScene(CContentKey(), nullptr, nullptr)};
    CSharedRef<GBaseSceneNode> below;
};

// The panel is not shown here: loading the document alone has to bind the nodes.
TEST_F(GLevelObjectivesSceneTest, BindsItsNodesAndClosesOnEscape)
{
    CSharedRef<GLevelObjectivesScene> panel = load<GLevelObjectivesScene>(GLevelObjectivesScene::documentPath);
    ASSERT_TRUE(panel);
    EXPECT_EQ(1121, panel->getType());
    // Besides its own type, 1121, it has to answer to the kind 1100.
    EXPECT_TRUE(panel->isKindOf(1100));
    EXPECT_TRUE(panel->closeOnEscape);
    for (const BaseNode* bound :
        testing::boundNodes(panel->levelText, panel->welcomeText, panel->infoText, panel->clock, panel->expertTimeText,
            panel->goldStar, panel->expertScoreText, panel->silverStar, panel->scoreText))
        EXPECT_NE(nullptr, bound);
}

// LevelIndex counts from 0, so 3 is the fourth level. The welcome shows at 0 but not at 2 or 3;
// the clock, the expert time, the silver star and the score show at 3 but not before. These timed
// lines are filled even while hidden, so their texts are checked in each row.
TEST_F(GLevelObjectivesSceneTest, FillsItsLinesForTheLevelAndShowsTheTimedOnesFromTheFourthLevel)
{
    const struct {
        s32 levelIndex;
        bool welcome;
        bool timedLines;
    } cases[] = {{0, true, false}, {2, false, false}, {3, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelIndex);
        player->setInt("LevelIndex", c.levelIndex);
        CSharedRef<GLevelObjectivesScene> panel = openOver("scenes/Opener.qscn");
        ASSERT_TRUE(panel);
        // The number in this line comes from the configured name, "1. Harbour", so it stays the
        // same whatever the index.
        EXPECT_EQ("Level 1. Harbour", textOf(panel->levelText.get()));
        EXPECT_EQ(c.welcome, panel->welcomeText->isVisible());
        if (c.welcome) {
            EXPECT_EQ("Welcome, Ann!", textOf(panel->welcomeText.get()));
        }
        EXPECT_EQ("Build three hotels.", textOf(panel->infoText.get()));
        EXPECT_EQ("- Expert time 12:34", textOf(panel->expertTimeText.get()));
        EXPECT_EQ("- Expert score 1,234,567", textOf(panel->expertScoreText.get()));
        EXPECT_EQ("- Score 12,345", textOf(panel->scoreText.get()));
        for (const BaseNode* timed :
            testing::boundNodes(panel->clock, panel->expertTimeText, panel->silverStar, panel->scoreText))
            EXPECT_EQ(c.timedLines, timed->isVisible()) << timed->getName().getString().c_str();
        // The gold star and its score do not depend on the level index.
        EXPECT_TRUE(panel->goldStar->isVisible());
        EXPECT_TRUE(panel->expertScoreText->isVisible());
        manager->setScene(nullptr);
        step();
    }
}

TEST_F(GLevelObjectivesSceneTest, ThePlaySceneMusicStartsAfterTwoSecondsOfFocusOverAPlayScreenOnly)
{
    const struct {
        const char* what;
        const char* under;
        u32 closeAfterMs; // 0: stays open
        size_t musicPlays;
    } cases[] = {
        {"over a play screen", "scenes/Play.qscn", 0, 1},
        {"closed earlier", "scenes/Play.qscn", 1500, 0},
        {"over another screen", "scenes/Opener.qscn", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share the recorder, so a cue still playing or counted from the row before would
        // spoil the numbers of this one.
        sounds.manager->stopGroup(-1);
        sounds.manager->update(10);
        sounds.record->played.clear();
        CSharedRef<GLevelObjectivesScene> panel = openOver(c.under);
        ASSERT_TRUE(panel);
        EXPECT_EQ(1u, sounds.plays("ObjectivesWindow"));
        // Runs to just under the delay, or to the first step at or past closeAfterMs, where the OK
        // button closes the panel.
        while (panel->focusedTimeMs < GLevelObjectivesScene::musicDelayMs - 30) {
            step();
            if (c.closeAfterMs > 0 && panel->focusedTimeMs >= c.closeAfterMs) {
                CSharedRef<CEventControlClickedNotify> ok(new CEventControlClickedNotify(
                    nodeCast<ControlNode>(childNamed(childNamed(panel.get(), "Scene"), "OkButton"))));
                EXPECT_TRUE(panel->handleMessage(ok.get()));
                break;
            }
        }
        EXPECT_EQ(0u, sounds.plays(FakePlayScene::musicCue)) << "not before two seconds";
        // Three more seconds go well past the delay, so a second start of the music, or one after
        // the panel has closed, would show in the count.
        step(300);
        if (c.closeAfterMs > 0) {
            EXPECT_EQ(below.get(), manager->getCurrentScene()) << "the panel went back";
        }
        EXPECT_EQ(c.musicPlays, sounds.plays(FakePlayScene::musicCue)) << "once, while it plays";
        manager->setScene(nullptr);
        step();
    }
}

TEST_F(GLevelObjectivesSceneTest, WithoutALevelOnlyTheCuePlays)
{
    CSharedRef<GLevelObjectivesScene> panel = openOver("scenes/Opener.qscn", false);
    ASSERT_TRUE(panel);
    // The total is checked as well, so that no other cue can have played unnoticed.
    EXPECT_EQ(1u, sounds.total());
    EXPECT_EQ(1u, sounds.plays("ObjectivesWindow"));
    // The marker from SetUp is still there, so nothing was written over it.
    for (const TextNode* text : {panel->levelText.get(), panel->welcomeText.get(), panel->scoreText.get()})
        EXPECT_EQ("from the document", textOf(text));
    // Visibility, too, stays as the document has it.
    EXPECT_TRUE(panel->clock->isVisible());
}

} // namespace
} // namespace quorvane

// The first hidden-object game in the screens' pumped SceneManager: the
// search in any order, the found stars, the hint with its rest and the way
// out.
#include "tests/game/minigames/HiddenGameTestSupport.h"

#include "engine/core/CRandom.h"
#include "engine/core/TemplateCollectionNode.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvane {
namespace {

using namespace corvado;
using testing::textOf;

// Plays a hidden-object game in which the objects may be found in any order, using real presses at
// screen positions. A found object leaves hitObjects, so the tests tell found from unfound by
// whether object() still returns a node. Each find also retunes foundNode and the shared star
// template to the object's size. Hints keep two pieces of state, the target and the remaining
// rest, which several tests set by hand to avoid a random choice. Pressing objects counts only
// after startPlaying has passed the pause and the bubble.
class GMiniGameHiddenSceneTest : public testing::HiddenGameTest {
protected:
    void openFirstGame()
    {
        hidden = openGame<GMiniGameHiddenScene>(testing::hiddenFolder);
        ASSERT_TRUE(hidden);
    }
    // Null once the object has been found, because finding removes it from hitObjects. Fetch it
    // before the press if the node is needed afterwards.
    BaseNode* object(const char* name) const { return hidden->hitObjects->findChild(CStringId(name), 1); }
    // This is the collection's own template and not a copy, so what a find writes into it can be
    // read here directly.
    GShieldStarNode* starTemplate() const
    {
        return nodeCast<GShieldStarNode>(manager->getTemplateCollection()->findTemplate(CStringId("HOFoundStarNode")));
    }
    void TearDown() override
    {
        // Released before the base fixture's TearDown, as the member itself would live on until
        // the fixture is destroyed.
        hidden.reset();
        HiddenGameTest::TearDown();
    }

    CSharedRef<GMiniGameHiddenScene> hidden;
};

TEST_F(GMiniGameHiddenSceneTest, BindsItsNodesAndTheClockRunsFromEnteringInEveryState)
{
    ASSERT_NO_FATAL_FAILURE(openFirstGame());
    EXPECT_EQ(10u, GMiniGameHiddenScene::gamePeriodMs);
    EXPECT_TRUE(hidden->hitObjects && hidden->foundNode && hidden->hintTrail);
    EXPECT_TRUE(hidden->timeTargText && hidden->timeCurrText && hidden->objCountText);
    EXPECT_EQ(GMiniGameScene::EGS_OPENING, hidden->state);
    EXPECT_EQ(1u, sounds.plays("MiniGamesMusic"));
    // This text shows the limit, 90000 ms as "01:30", while timeTargText shows the time played.
    EXPECT_EQ("01:30", textOf(hidden->timeCurrText.get()));
    EXPECT_EQ("5", textOf(hidden->objCountText.get()));
    const u32 before = hidden->timeMs;
    frame(100);
    // 100 frames of 10 ms span the pause and part of the bubble, and the clock counts all of them.
    // The auction's clock, in contrast, starts with the game.
    EXPECT_EQ(before + 1000, hidden->timeMs) << "the bubble's time counts";
    EXPECT_EQ(GMiniGameScene::EGS_INSTRUCTIONS, hidden->state);
    // Whole seconds of the time played, counted up from zero.
    EXPECT_EQ("00:01", textOf(hidden->timeTargText.get()));

    CSharedRef<BaseNode> copy(hidden->clone(nullptr, manager.get()));
    ASSERT_TRUE(copy);
    // The copy must be of the scene's own type; a clone inherited from a base class would give a
    // different type here.
    EXPECT_EQ(GMiniGameHiddenScene::typeId, copy->getType());
}

TEST_F(GMiniGameHiddenSceneTest, ThePressThatEndsTheBubbleOnlyStartsTheGame)
{
    ASSERT_NO_FATAL_FAILURE(openFirstGame());
    // In the pause a press on an object does nothing.
    clickCentreOf(object("Key"));
    EXPECT_EQ(GMiniGameScene::EGS_OPENING, hidden->state);
    ASSERT_TRUE(runUntil([&] { return hidden->state == GMiniGameScene::EGS_INSTRUCTIONS; }));
    clickCentreOf(object("Key"));
    EXPECT_EQ(GMiniGameScene::EGS_PLAYING, hidden->state);
    EXPECT_EQ("Disappear", stateName(hidden->guideText.get()));
    // The press lands on the key itself, so its survival proves that the starting press is used up
    // by the bubble.
    EXPECT_NE(nullptr, object("Key")) << "the starting press finds nothing";
    EXPECT_EQ(0u, sounds.plays("ObjFound"));
    clickCentreOf(object("Key"));
    EXPECT_EQ(nullptr, object("Key"));
    EXPECT_EQ(1u, sounds.plays("ObjFound"));
    EXPECT_EQ("4", textOf(hidden->objCountText.get()));
}

// "Vase" comes before "Lamp", which lies over it where the press goes.
TEST_F(GMiniGameHiddenSceneTest, OfOverlappingObjectsTheEarlierChildIsFoundAndAMissCostsNothing)
{
    ASSERT_NO_FATAL_FAILURE(openFirstGame());
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    // The lamp is 40 by 80 around 240, 260 and so covers 220 to 260 across and 220 to 300 down.
    // The press is inside it, yet the vase is taken.
    click(235, 235);
    EXPECT_EQ(nullptr, object("Vase"));
    EXPECT_NE(nullptr, object("Lamp"));
    // The same place again: with the vase gone, the lamp is the first child under the press. One
    // press never takes both.
    click(235, 235);
    EXPECT_EQ(nullptr, object("Lamp"));
    click(400, 700);
    EXPECT_EQ(2u, sounds.plays("ObjFound"));
    // The press at 400, 700 hits nothing, so the count stays at 5 - 2 = 3 and no third cue is
    // heard.
    EXPECT_EQ("3", textOf(hidden->objCountText.get()));
    EXPECT_EQ(hidden.get(), manager->getCurrentScene());
}

TEST_F(GMiniGameHiddenSceneTest, AFoundObjectSetsTheSharedStarTemplateAndTheSpawnerBySize)
{
    useTemplates(testing::foundStarTemplate());
    ASSERT_NO_FATAL_FAILURE(openFirstGame());
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    const struct {
        const char* name;
        f32 start;
        f32 rate;
        core::vector3df centre;
    } cases[] = {
        // 20 x 40: the smallest rate.
        {"Key", 160.f, 250.f, {60.f, 70.f, 0.f}},
        // 40 x 80: (40 / 2) x 8 + 80, and 120 x 1.5 is below 250 too.
        {"Lamp", 240.f, 250.f, {240.f, 260.f, 0.f}},
        // 70 x 30: 30 / 2 x 8 + 80; 100 x 1.5.
        {"Book", 200.f, 250.f, {835.f, 515.f, 0.f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands in for a star left over from an earlier burst, so that the emptied spawner below
        // has something to lose.
        CSharedRef<BaseNode> oldStar(loadDocument(controls::node("BaseNode", "OldStar")));
        hidden->foundNode->addChild(oldStar.get());
        clickCentreOf(object(c.name));
        EXPECT_EQ(nullptr, object(c.name));
        // Half the shorter side times 8, plus 80. For the key that is 20 / 2 × 8 + 80 = 160; both
        // ends are equal, so there is no spread.
        EXPECT_EQ(core::vector2df(c.start, c.start), starTemplate()->accel1StartTimeRange);
        EXPECT_EQ(core::vector2df(c.start + 180.f, c.start + 180.f), starTemplate()->accel1EndTimeRange);
        // The sum of both sides times 1.5, but at least 250: the key's (20 + 40) × 1.5 = 90 is
        // raised to 250.
        EXPECT_EQ(core::vector2df(c.rate, c.rate), hidden->foundNode->getObjectsPerSecRange());
        // The burst comes from the object's middle, not from its position, which is a corner.
        EXPECT_EQ(c.centre, hidden->foundNode->getPosition());
        EXPECT_EQ("On", stateName(hidden->foundNode.get()));
        EXPECT_EQ(0u, hidden->foundNode->getChildCount()) << "the last burst's stars go";
    }
    // A large object spawns by its size: (300 + 200) x 1.5.
    BaseNode* large = object("Clock");
    // None of the listed objects is large enough to pass the lower bound of 250, so one is
    // enlarged before it is pressed.
    large->setBounds(core::vector3df(300.f, 200.f, 0.f));
    frame();
    clickCentreOf(large);
    EXPECT_EQ(core::vector2df(750.f, 750.f), hidden->foundNode->getObjectsPerSecRange());
}

TEST_F(GMiniGameHiddenSceneTest, AHintKeepsItsTargetUntilFoundAndRestsFourSecondsBetweenTrails)
{
    ASSERT_NO_FATAL_FAILURE(openFirstGame());
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    // Chosen by hand, because giveHint would otherwise draw a target at random; one that is
    // already set is kept.
    hidden->hintTarget = CSharedRef<BaseNode>::share(object("Key"));
    hidden->giveHint();
    EXPECT_EQ(1u, sounds.plays("HOHint"));
    ASSERT_TRUE(hidden->hintTrail->isWalking());
    EXPECT_EQ(275.f, hidden->hintTrail->speed);
    // Either of the key's paths, from its first point towards the key.
    const core::vector3df from = hidden->hintTrail->getPosition();
    EXPECT_TRUE(from == core::vector3df(500.f, 600.f, from.Z) || from == core::vector3df(100.f, 700.f, from.Z))
        << from.X << ", " << from.Y;
    // The path is stored back to front, so element 0 is the end of the walk: the key's centre.
    EXPECT_EQ(core::vector2df(60.f, 70.f), hidden->hintTrail->workingPath[0]);
    // The rest starts at four seconds and runs down with the game; the margin leaves room for
    // steps that have passed since.
    EXPECT_GT(hidden->hintCooldownMs, 3900);

    // Pressed again while resting: the cue only, the same walk goes on.
    frame(20);
    const core::vector3df walked = hidden->hintTrail->getPosition();
    EXPECT_NE(from, walked) << "the trail moves";
    ASSERT_NO_FATAL_FAILURE(clickButton("HintButton"));
    EXPECT_EQ(2u, sounds.plays("HOHint"));
    EXPECT_EQ(object("Key"), hidden->hintTarget.get());
    frame();
    // Twenty frames at 275 units a second have carried the trail about 55 units. A fresh start
    // would jump back that far, while the few steps of the click move it only a little.
    EXPECT_LT((hidden->hintTrail->getPosition() - walked).getLength(), 10.f) << "not started afresh";

    // Rested, the next press walks towards the same target again.
    ASSERT_TRUE(runUntil([&] { return hidden->hintCooldownMs <= 0; }, 500));
    ASSERT_NO_FATAL_FAILURE(clickButton("HintButton"));
    EXPECT_EQ(object("Key"), hidden->hintTarget.get());
    EXPECT_TRUE(hidden->hintTrail->isWalking());
    EXPECT_GT(hidden->hintCooldownMs, 3900);

    // Found, the hint is over at once: no target, the button works again.
    clickCentreOf(object("Key"));
    EXPECT_EQ(nullptr, hidden->hintTarget.get());
    // Below zero means that no rest is running, so the next press is accepted at once instead of
    // waiting out the old target's four seconds.
    EXPECT_EQ(-1, hidden->hintCooldownMs);
    EXPECT_FALSE(hidden->hintTrail->isWalking());
    ASSERT_NO_FATAL_FAILURE(clickButton("HintButton"));
    // The key is gone, so this target was newly drawn from the objects that are left.
    EXPECT_NE(nullptr, hidden->hintTarget.get());
    EXPECT_GT(hidden->hintCooldownMs, 3900) << "a new target's rest";
}

// A one-point path cannot be walked: the cue and the rest, no trail. An
// object without paths is the same.
TEST_F(GMiniGameHiddenSceneTest, AHintWithoutAWalkablePathOnlyPlaysItsCue)
{
    ASSERT_NO_FATAL_FAILURE(openFirstGame());
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    for (const char* name : {"Clock", "Book"}) {
        SCOPED_TRACE(name);
        hidden->hintTarget = CSharedRef<BaseNode>::share(object(name));
        // Clears the rest that the previous round has started; otherwise the second object's press
        // would be refused for that reason and prove nothing about its paths.
        hidden->hintCooldownMs = 0;
        const core::vector3df before = hidden->hintTrail->getPosition();
        ASSERT_NO_FATAL_FAILURE(clickButton("HintButton"));
        EXPECT_FALSE(hidden->hintTrail->isWalking());
        EXPECT_EQ(before, hidden->hintTrail->getPosition());
        // The rest begins even though no trail could be shown, so the button cannot be used to try
        // again immediately.
        EXPECT_GT(hidden->hintCooldownMs, 3900);
    }
    EXPECT_EQ(2u, sounds.plays("HOHint"));
}

TEST_F(GMiniGameHiddenSceneTest, TheHintPicksARandomTargetThatSurvivesARestart)
{
    ASSERT_NO_FATAL_FAILURE(openFirstGame());
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    CRandom::Instance().seed(77);
    ASSERT_NO_FATAL_FAILURE(clickButton("HintButton"));
    BaseNode* target = hidden->hintTarget.get();
    ASSERT_NE(nullptr, target);
    // The target is one of the objects still to be found, which are the children of hitObjects.
    EXPECT_EQ(hidden->hitObjects.get(), target->getParent());
    const s32 rest = hidden->hintCooldownMs;

    // Entered again (back from a screen opened over it): target and rest stay.
    write("scenes/Other.qscn", testing::screenDocument("GBaseSceneNode", "", "Other"));
    CSharedRef<GBaseSceneNode> other = load<GBaseSceneNode>("scenes/Other.qscn");
    // The game stays below the other screen, and going back enters the same scene object again
    // instead of loading a new one.
    ASSERT_TRUE(hidden->switchTo(other.get(), true));
    step(3);
    ASSERT_TRUE(other->goBack(0, CStringId(), CStringId()));
    step(3);
    EXPECT_EQ(GMiniGameScene::EGS_OPENING, hidden->state);
    // Entering again resets the state to the opening but not the hint, so a player cannot skip the
    // rest by leaving and returning.
    EXPECT_EQ(target, hidden->hintTarget.get());
    EXPECT_LT(0, hidden->hintCooldownMs);
    // The rest may have run on a little meanwhile, but it must not have started anew.
    EXPECT_GE(rest, hidden->hintCooldownMs);
}

// A game played to its end is stored and unlocks the next location, also
// without its configuration (no time shown, no expert score): it was played.
TEST_F(GMiniGameHiddenSceneTest, TheLastObjectEndsTheGameWithTheExpertScoreStoredOnce)
{
    const struct {
        const char* what;
        bool configured;
        s32 score;
        s32 maxLevelTime;
    } cases[] = {{"configured", true, 250, 90000}, {"no configuration", false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The removed file stays gone for the rest of the test, so the configured case has to come
        // first.
        if (!c.configured)
            std::filesystem::remove(folder.path() + "/" + testing::hiddenFolder + configurationFileNameOf());
        ASSERT_TRUE(addPlayer(14, 15));
        ASSERT_NO_FATAL_FAILURE(openFirstGame());
        ASSERT_NO_FATAL_FAILURE(startPlaying());
        const std::vector<const char*> names = {"Book", "Clock", "Lamp", "Vase", "Key"};
        for (const char* name : names) {
            // Checked before each press: the game must still be current with one object left, so
            // that only the fifth find ends it.
            ASSERT_EQ(hidden.get(), manager->getCurrentScene()) << name;
            clickCentreOf(object(name));
            frame();
        }
        EXPECT_EQ(0u, hidden->hitObjects->getChildCount());
        EXPECT_EQ(c.score, hidden->score);
        ASSERT_TRUE(runUntil([&] { return currentResults() && !manager->isInTransition(currentResults()); }));
        EXPECT_EQ(c.score, currentResults()->resultScore);
        EXPECT_EQ(c.maxLevelTime, currentResults()->maxLevelTime);
        const CProfileProperties* read = storedPlayer();
        ASSERT_NE(nullptr, read);
        // Finishing location 15 raises the unlocked index from 14 to 15 and selects the next
        // location, 16.
        EXPECT_EQ(15, read->getInt("MaxUnlockedLevelIndex"));
        EXPECT_EQ(16, read->getInt("LevelIndex"));
        // Stored at the played location's index, 15, the last slot of a list of 16. Without a
        // configuration the entry is 0, yet the unlocking above still happens.
        EXPECT_EQ(c.score, readProgressList(*read, kScoresKey, 16)[15]);
        EXPECT_EQ(static_cast<s32>(currentResults()->resultTimeMs), readProgressList(*read, kTimesKey, 16)[15]);
        // Both references are dropped before the screens are closed, so nothing of this round's
        // scene is carried into the next one.
        hidden.reset();
        game.reset();
        closeEverything();
    }
}

TEST_F(GMiniGameHiddenSceneTest, TheMenuButtonGoesBackTwoStoringNothing)
{
    ASSERT_TRUE(addPlayer(14, 15));
    ASSERT_NO_FATAL_FAILURE(openFirstGame());
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    // One object is found first, so that there is progress which leaving could wrongly store.
    clickCentreOf(object("Key"));
    ASSERT_NO_FATAL_FAILURE(clickButton("MenuButton"));
    ASSERT_TRUE(runUntil([&] { return !manager->isInTransition(manager->getCurrentScene()); }));
    ASSERT_NE(nullptr, manager->getCurrentScene());
    EXPECT_EQ(CStringId("Menu"), manager->getCurrentScene()->getName());
    const CProfileProperties* read = storedPlayer();
    ASSERT_NE(nullptr, read);
    // The selected location is still the one that was left, so the player can try it again.
    EXPECT_EQ(15, read->getInt("LevelIndex"));
    EXPECT_EQ(core::stringc(), read->getString("Scores"));
}

} // namespace
} // namespace quorvane

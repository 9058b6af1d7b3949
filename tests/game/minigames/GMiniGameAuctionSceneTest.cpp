// The auction in the screens' pumped SceneManager: its opening, its turns,
// its clock, the picks with the flying star and the way out.
#include "tests/game/minigames/MiniGameTestSupport.h"

#include "engine/core/CRandom.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/platform/sound/SoundCue.h"
#include "engine/widgets/SpriteNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;
using testing::configurationDocument;
using testing::textOf;

// The star of the screens' templates: a text trail with its text.
const std::string starTemplate = node("GTextTrailNode", "TextTrailStar", "", node("TextNode", "Text"));

// Opens an auction scene through the fixture, moves it on in steps of 10 ms and compares its
// public fields, its shown texts and the counted sounds with what the rules ask for. A playing
// test first passes the opening pause and the bubble, because the click that closes the bubble
// starts the game and picks nothing. After that each click on a zone is one turn, which either
// scores or only sounds. Configuration, templates and player are set up before the scene is
// opened. The generator is shared by the whole process, so tests that depend on drawn values seed
// it themselves.
class GMiniGameAuctionSceneTest : public testing::MiniGameTest {
protected:
    void useMaxLevelTime(s32 ms)
    {
        // The new configuration holds nothing but the time limit. Callers write it before
        // openAuction, so the clock shows it from the start: 2000 opens with "00:02".
        write(testing::auctionConfiguration,
              configurationDocument("<MaxLevelTime Value=\"" + std::to_string(ms) + "\"/>"));
    }
    // The text trails under "Game".
    std::vector<GTextTrailNode*> stars() const
    {
        // Gathers direct children only, in child order. A scene without a "Game" node gives an
        // empty list, just as one without stars does.
        std::vector<GTextTrailNode*> found;
        const BaseNode* game = auction->getSceneNode()->findChild(CStringId("Game"), 1);
        for (u32 i = 0; game && i < game->getChildCount(); ++i)
            if (GTextTrailNode* star = nodeCast<GTextTrailNode>(game->getChild(i)))
                found.push_back(star);
        return found;
    }
    // In degrees, 0 at the start and 360 at the limit; the clock's sector shows the same angle as
    // a whole number.
    f32 handAngle() const { return auction->clockHand->getRotation().Z; }
};

TEST_F(GMiniGameAuctionSceneTest, TheMusicStartsAtFullVolumeWhateverItsGroupFadesIn)
{
    // Set before the scene opens, so a cue that took over its group's fade would still be fading
    // in when it is looked up below.
    sounds.manager->getGroupSettings(0)->FadeInMs = 1000;
    ASSERT_NO_FATAL_FAILURE(openAuction());
    const SoundCue* music = nullptr;
    for (u32 i = 0; i < sounds.manager->getInstanceCount(); ++i)
        if (sounds.manager->getInstance(i)->getNameId() == CStringId("MiniGamesMusic"))
            music = sounds.manager->getInstance(i);
    ASSERT_NE(nullptr, music);
    EXPECT_EQ(ESFS_NONE, music->getFadeState());
}

TEST_F(GMiniGameAuctionSceneTest, OpensWithAPauseThenTheBubbleAndTheFirstClickOnlyStartsTheGame)
{
    ASSERT_NO_FATAL_FAILURE(openAuction());
    EXPECT_EQ(1u, sounds.plays("MiniGamesMusic"));
    EXPECT_EQ(GMiniGameScene::EGS_OPENING, auction->state);
    // With the alpha in the top byte this is white at zero opacity: the text is there but cannot
    // be seen until its "Appear" state.
    EXPECT_EQ(0x00FFFFFFu, auction->guideText->getTintColor().color);
    EXPECT_EQ("(none)", stateName(auction->guideText.get()));

    // The pause counts on the scene's clock, which the timer joined as the
    // entering ended.
    ASSERT_TRUE(runUntil([&] { return auction->stateTimeMs >= 270; }));
    // Copied, not referenced, so the later comparisons show that neither the click in the pause
    // nor the starting click dealt a new arrangement.
    const std::array<s32, 3> shown = auction->zoneValues;
    press(auction->zones[0].get());
    // Two steps of 10 ms bring the pause from 270 to 290 ms. The click is thus delivered while the
    // pause still has one step to go.
    step(2);
    EXPECT_FALSE(auction->zones[0]->isClickPending()) << "the click came";
    EXPECT_EQ(290u, auction->stateTimeMs);
    EXPECT_EQ(GMiniGameScene::EGS_OPENING, auction->state);
    step();
    EXPECT_EQ(GMiniGameScene::EGS_INSTRUCTIONS, auction->state) << "at 300 ms";
    EXPECT_EQ("Appear", stateName(auction->guideText.get()));
    EXPECT_EQ(0, auction->turns) << "a click in the pause is no pick";
    EXPECT_EQ(shown, auction->zoneValues);

    // The starting click goes to the zone with the right answer on purpose: if it counted as a
    // pick, the score, the turns and the sound below would all show it.
    ASSERT_NO_FATAL_FAILURE(clickControl(zoneShowing(auction->correctValue)));
    EXPECT_EQ(GMiniGameScene::EGS_PLAYING, auction->state);
    EXPECT_EQ("Disappear", stateName(auction->guide.get()));
    EXPECT_EQ("Disappear", stateName(auction->guideText.get()));
    EXPECT_EQ(0, auction->turns) << "the starting click is no pick";
    EXPECT_EQ(0, auction->score);
    EXPECT_EQ(shown, auction->zoneValues);
    EXPECT_EQ(0u, sounds.plays("ObjFound"));
    // The clock runs from the step that brought the click.
    EXPECT_EQ(10u, auction->timeMs);
}

TEST_F(GMiniGameAuctionSceneTest, WithoutTheGuideTheGameStillRuns)
{
    // The document is written without the guide and its text, so both pointers stay null and the
    // steps that would animate them must cope with that.
    write(testing::auctionDocument, testing::auctionSceneDocument(false));
    ASSERT_NO_FATAL_FAILURE(openAuction());
    EXPECT_EQ(nullptr, auction->guide.get());
    EXPECT_EQ(nullptr, auction->guideText.get());
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    ASSERT_NO_FATAL_FAILURE(clickControl(zoneShowing(auction->correctValue)));
    EXPECT_EQ(15, auction->score);
    EXPECT_EQ(1, auction->turns);
}

TEST_F(GMiniGameAuctionSceneTest, TurnsShowOneTwoThreeFirstThenThreeDistinctValuesWhoseLargestIsTheAnswer)
{
    ASSERT_NO_FATAL_FAILURE(openAuction());
    // A fixed seed makes the thousand draws below repeatable, so a failing turn number can be
    // reproduced.
    CRandom::Instance().seed(20260);
    std::set<s32> largest;
    for (s32 turn = 0; turn < 1000; ++turn) {
        SCOPED_TRACE(turn);
        const std::array<s32, 3> before = auction->zoneValues;
        // Set by hand because no zone is clicked here, and newTurn chooses its values by this
        // count: turns 0 to 2 show 1, 2 and 3, later ones draw from 1 to 6.
        auction->turns = turn;
        auction->newTurn();
        std::array<s32, 3> values = auction->zoneValues;
        // Has to come before the sort, since the places matter: 1, 2, 3 followed by 2, 1, 3 is a
        // new arrangement although the values are the same.
        EXPECT_NE(before, values) << "the previous turn's arrangement";
        EXPECT_EQ(*std::max_element(values.begin(), values.end()), auction->correctValue);
        std::sort(values.begin(), values.end());
        if (turn < 3) {
            EXPECT_EQ((std::array<s32, 3>{1, 2, 3}), values);
        } else {
            EXPECT_TRUE(values[0] < values[1] && values[1] < values[2]);
            EXPECT_LE(1, values[0]);
            EXPECT_GE(6, values[2]);
        }
        largest.insert(values[2]);
    }
    // Three distinct values have a largest of at least 3, as in 1, 2, 3. The exact set also proves
    // that each possible answer up to 6 really turns up.
    EXPECT_EQ((std::set<s32>{3, 4, 5, 6}), largest);
}

// FlipX is the inverted low bit of the second carry word after one step.
TEST_F(GMiniGameAuctionSceneTest, AZoneIsMirroredByTheSecondCarryWordOfTheNextStep)
{
    ASSERT_NO_FATAL_FAILURE(openAuction());
    SpriteNode* sprite = nodeCast<SpriteNode>(auction->zones[1]->findChild(CStringId("Obj"), 1));
    ASSERT_NE(nullptr, sprite);
    std::set<bool> seen;
    for (u32 seed : {1u, 2u, 7u, 12345u, 99991u, 4000000000u}) {
        SCOPED_TRACE(seed);
        CRandom::Instance().seed(seed);
        // The twin has its own state, so stepping it predicts the draw without using up a number
        // of the shared generator.
        CSharedRef<CRandom> twin(new CRandom());
        twin->seed(seed);
        auction->setupZone(1, 4);
        twin->next();
        // An even second word means mirrored: a word ending in bit 0 expects true, one ending in
        // bit 1 expects false.
        const bool expected = (twin->getSecondWord() & 1u) == 0;
        EXPECT_EQ(expected, sprite->getFlipX());
        EXPECT_EQ(twin->getSecondWord(), CRandom::Instance().getSecondWord()) << "one step taken";
        seen.insert(expected);
    }
    // Both outcomes have to occur among the six seeds; otherwise a sprite with a constant flip
    // could pass.
    EXPECT_EQ(2u, seen.size());
}

TEST_F(GMiniGameAuctionSceneTest, TheClockStandsAtTheEndWhenTheTimeIsUpAndTheNextTickEndsTheGame)
{
    // A limit of 2000 ms gives round angles: at 1000 ms the hand stands at 1000 / 2000 of 360,
    // which is 180 degrees.
    useMaxLevelTime(2000);
    ASSERT_NO_FATAL_FAILURE(openAuction());
    EXPECT_EQ("00:02", textOf(auction->timeLeftText.get()));
    EXPECT_EQ(0.f, handAngle());
    EXPECT_EQ(0, auction->clockSector->getAngle1());
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    ASSERT_TRUE(runUntil([&] { return auction->timeMs == 1000; }));
    EXPECT_EQ("00:01", textOf(auction->timeLeftText.get()));
    EXPECT_FLOAT_EQ(180.f, handAngle());
    EXPECT_EQ(180, auction->clockSector->getAngle1());

    ASSERT_TRUE(runUntil([&] { return auction->timeMs == 2000; }));
    EXPECT_FLOAT_EQ(360.f, handAngle());
    EXPECT_EQ(360, auction->clockSector->getAngle1());
    EXPECT_EQ("00:00", textOf(auction->timeLeftText.get()));
    EXPECT_EQ(auction.get(), manager->getCurrentScene()) << "the time equal to the limit still plays";
    // The game ends only once the time is greater than the limit. At 2000 it still plays, the next
    // step makes 2010, and that value, not the limit, goes to the results.
    step();
    EXPECT_EQ(2010u, auction->timeMs);
    ASSERT_NE(nullptr, currentResults());
    EXPECT_EQ(2010, currentResults()->resultTimeMs);
}

// A time of 0 or less is over at once, with the hand at the end and no
// division by zero (the sanitizer build checks the float conversions).
TEST_F(GMiniGameAuctionSceneTest, NoTimeEndsTheGameOnItsFirstPlayingTick)
{
    // The last limit is the smallest s32. It is written as a subtraction because 2147483648 does
    // not fit in an int, and code that negated it would overflow.
    for (s32 limit : {0, -5, -2147483647 - 1}) {
        SCOPED_TRACE(limit);
        useMaxLevelTime(limit);
        ASSERT_NO_FATAL_FAILURE(openAuction());
        EXPECT_EQ("00:00", textOf(auction->timeLeftText.get()));
        ASSERT_NO_FATAL_FAILURE(waitForInstructions());
        ASSERT_NO_FATAL_FAILURE(clickControl(auction->zones[0].get()));
        // The step that brings the starting click already counts 10 ms, which is more than each of
        // these limits, so the results open within that same step.
        EXPECT_EQ(10u, auction->timeMs);
        EXPECT_FLOAT_EQ(360.f, handAngle());
        EXPECT_EQ(360, auction->clockSector->getAngle1());
        EXPECT_EQ("00:00", textOf(auction->timeLeftText.get()));
        ASSERT_NE(nullptr, currentResults());
        // The results receive the limit as configured, negative values included; only the shown
        // text is held at "00:00".
        EXPECT_EQ(limit, currentResults()->maxLevelTime);
        closeEverything();
    }
}

TEST_F(GMiniGameAuctionSceneTest, ACorrectPickEarnsFifteenAndSendsAStarThatFliesToTheScore)
{
    // A pick takes its star from the shared template collection. Without this template it scores
    // but sends nothing, as a later test checks.
    useTemplates(starTemplate);
    ASSERT_NO_FATAL_FAILURE(openAuction());
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    // The star has to start at the cursor and not at the clicked zone, so the cursor gets a place
    // of its own that the positions below can be compared with.
    cursor->at = core::vector2d<s32>(300, 400);
    const s32 turnsBefore = auction->turns;
    ASSERT_NO_FATAL_FAILURE(clickControl(zoneShowing(auction->correctValue)));
    EXPECT_EQ(15, auction->score);
    EXPECT_EQ("15", textOf(auction->scoreText.get()));
    EXPECT_EQ(1u, sounds.plays("ObjFound"));
    EXPECT_EQ(0u, sounds.plays("ButtonMissed"));
    EXPECT_EQ(turnsBefore + 1, auction->turns);

    std::vector<GTextTrailNode*> sent = stars();
    ASSERT_EQ(1u, sent.size());
    CSharedRef<GTextTrailNode> star = CSharedRef<GTextTrailNode>::share(sent[0]);
    EXPECT_TRUE(star->isVisible());
    EXPECT_EQ(300.f, star->speed);
    EXPECT_EQ("15", textOf(nodeCast<TextNode>(star->findChild(CStringId("Text"), 1))));
    EXPECT_FLOAT_EQ(300.f, star->getPosition().X);
    EXPECT_FLOAT_EQ(400.f, star->getPosition().Y);

    // 560 by 337 units at 300 units a second: about 2.2 s.
    u32 flownMs = 0;
    // The path is the root of 560² + 337², about 653.6 units, or 2.18 s at 300 a second. The 5000
    // ms bound keeps a star that never lands from hanging the test.
    while (star->isWalking() && flownMs < 5000) {
        frame();
        flownMs += 10;
    }
    EXPECT_NEAR(2180.f, static_cast<f32>(flownMs), 30.f);
    EXPECT_FLOAT_EQ(860.f, star->getPosition().X);
    EXPECT_FLOAT_EQ(737.f, star->getPosition().Y);
    // 195 frames are 1950 ms and the ten that follow make 2050, so the two checks lie on either
    // side of the 2000 ms a landed star stays.
    frame(195);
    EXPECT_EQ(1u, stars().size()) << "still there 1950 ms after landing";
    frame(10);
    EXPECT_TRUE(stars().empty()) << "gone 2000 ms after landing";

    // A wrong pick only sounds; a control that is no zone is no pick.
    ControlNode* wrong = nullptr;
    // The values are distinct, so two zones qualify; the loop keeps the later one, and either
    // would do.
    for (u32 i = 0; i < GMiniGameAuctionScene::zoneCount; ++i)
        if (auction->zoneValues[i] != auction->correctValue)
            wrong = auction->zones[i].get();
    ASSERT_NO_FATAL_FAILURE(clickControl(wrong));
    EXPECT_EQ(15, auction->score);
    EXPECT_EQ(1u, sounds.plays("ButtonMissed"));
    EXPECT_EQ(1u, sounds.plays("ObjFound"));
    // A wrong pick uses up a turn like a right one; it only leaves the score alone.
    EXPECT_EQ(turnsBefore + 2, auction->turns);
    EXPECT_TRUE(stars().empty());
    ASSERT_NO_FATAL_FAILURE(clickControl(auction->getUiNode()));
    EXPECT_EQ(turnsBefore + 2, auction->turns);
}

TEST_F(GMiniGameAuctionSceneTest, WithoutTheStarTemplateThePointsStillCountAndAThousandShowsAComma)
{
    ASSERT_NO_FATAL_FAILURE(openAuction());
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    // One pick below the thousand: 985 + 15 = 1000. The pick goes through the scene's own scoring,
    // so the text is formatted by the code the game uses.
    auction->score = 985;
    ASSERT_NO_FATAL_FAILURE(clickControl(zoneShowing(auction->correctValue)));
    EXPECT_EQ(1000, auction->score);
    EXPECT_EQ("1,000", textOf(auction->scoreText.get()));
    EXPECT_TRUE(stars().empty());
}

// From the map the menu button goes back past the map to its opener; from a
// comic to the comic. Nothing is stored either way.
TEST_F(GMiniGameAuctionSceneTest, TheMenuButtonLeavesWithoutStoringAnything)
{
    // The openers are listed from the first screen to the last. The loading screen is never a
    // landing place, and of the other two the map is skipped while the comic is not.
    const struct {
        std::initializer_list<const char*> openers;
        const char* landing;
    } cases[] = {
        {{"Menu", "Map", "Loading"}, "Menu"},
        {{"Menu", "Comic", "Loading"}, "Comic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.landing);
        ASSERT_TRUE(addPlayer(6, 7));
        ASSERT_NO_FATAL_FAILURE(openAuction(c.openers));
        ASSERT_NO_FATAL_FAILURE(startPlaying());
        // Points are earned before leaving, so an empty stored list means they were dropped, not
        // that there were none.
        ASSERT_NO_FATAL_FAILURE(clickControl(zoneShowing(auction->correctValue)));
        ASSERT_EQ(15, auction->score);
        ASSERT_NO_FATAL_FAILURE(clickControl(auction->getSceneNode()->findChild(CStringId("MenuButton"), 1)));
        // Going back runs as a transition, and the landing screen is compared only after it has
        // settled.
        ASSERT_TRUE(runUntil([&] { return !manager->isInTransition(manager->getCurrentScene()); }));
        const SceneNode* current = manager->getCurrentScene();
        ASSERT_NE(nullptr, current);
        EXPECT_EQ(CStringId(c.landing), current->getName());
        const CProfileProperties* read = storedPlayer();
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(7, read->getInt("LevelIndex"));
        EXPECT_EQ(core::stringc(), read->getString("Scores"));
        // Both rounds share one fixture, so the screens of the first are closed before the second
        // opens its own.
        closeEverything();
    }
}

} // namespace
} // namespace quorvane

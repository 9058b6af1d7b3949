// The second hidden-object game in the screens' pumped SceneManager: the
// drawn order, the current item and its preview, the hover and button
// trails, its configuration and the end of a game without items.
#include "tests/game/minigames/HiddenGameTestSupport.h"

#include "engine/core/CRandom.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace quorvane {
namespace {

using namespace corvado;
using testing::textOf;

// Plays a hidden-object game in which one item at a time is sought, and reads its progress from
// the scene's fields. The order is drawn while the scene loads; index marks the current item, and
// a click on it hides it and moves index on. Hovering the current item or pressing the hint button
// starts a trail along one of its paths, both sharing the single hintTrail node. As the order is
// random, tests that need a certain item bring it forward with seekFirst once the game is playing.
// Configuration, documents and player are prepared before openSecondGame.
class GMiniGameHidden2SceneTest : public testing::HiddenGameTest {
protected:
    void openSecondGame()
    {
        // A failed assertion leaves only this helper, so tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        hidden = openGame<GMiniGameHidden2Scene>(testing::hidden2Folder);
        ASSERT_TRUE(hidden);
    }
    void TearDown() override
    {
        // The member would outlive TearDown, so the scene is let go here, before the base fixture
        // takes down what the scene was opened in.
        hidden.reset();
        HiddenGameTest::TearDown();
    }
    // The search goes on with name, then the rest in their order.
    void seekFirst(const char* name)
    {
        // Searches from index on, so items already found cannot come back. The wanted item trades
        // places with the current one: from Book, Clock, Key, asking for Key gives Key, Clock,
        // Book.
        auto& items = hidden->items;
        const auto it =
            std::find_if(items.begin() + hidden->index, items.end(),
                         [&](const CSharedRef<BaseNode>& item) { return item->getName() == CStringId(name); });
        ASSERT_NE(items.end(), it) << name;
        std::iter_swap(items.begin() + hidden->index, it);
        // Swapping alone changes only the list; this call brings what the scene shows in line with
        // the new current item.
        hidden->showNextItem();
    }
    // Aims 5 units right of and below the item's position, which hits any item larger than that
    // without knowing its size.
    void hoverCurrent()
    {
        const BaseNode* item = hidden->currentItem();
        moveTo(static_cast<s32>(item->getPosition().X + 5), static_cast<s32>(item->getPosition().Y + 5));
    }
    // The points still to be walked. The path is kept back to front, with the next point last, so
    // the number falls as the trail moves on.
    u32 trailPoints() const { return hidden->hintTrail->workingPath.size(); }

    CSharedRef<GMiniGameHidden2Scene> hidden;
};

TEST_F(GMiniGameHidden2SceneTest, TheSeededOrderIsAPermutationOfTheObjectsDrawnOnLoad)
{
    const auto drawn = [&](u32 seed) {
        // Without this a second load could be served from the cache instead of building a scene
        // that draws its order again.
        content->clearCache();
        // Seeded before the load, because the order is drawn during it.
        CRandom::Instance().seed(seed);
        CSharedRef<GMiniGameHidden2Scene> scene = load<GMiniGameHidden2Scene>("levels/minigame_hidden2/Level.qscn");
        std::vector<std::string> order;
        for (const CSharedRef<BaseNode>& item : scene->items)
            order.push_back(item->getName().getString().c_str());
        return order;
    };
    std::set<std::vector<std::string>> orders;
    for (u32 seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        const std::vector<std::string> order = drawn(seed);
        std::vector<std::string> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        // Sorted, the names have to be exactly these five, so no object is lost or listed twice by
        // the shuffle.
        EXPECT_EQ((std::vector<std::string>{"Book", "Clock", "Key", "Lamp", "Vase"}), sorted);
        EXPECT_EQ(order, drawn(seed)) << "the same seed, the same order";
        orders.insert(order);
    }
    // Two different orders among six seeds are enough. Asking for six would be too strict, since
    // two seeds may well share one of the 120 orders.
    EXPECT_LT(1u, orders.size());
}

TEST_F(GMiniGameHidden2SceneTest, OnlyTheCurrentItemCountsAndTheCountGoesDownToOne)
{
    ASSERT_NO_FATAL_FAILURE(openSecondGame());
    EXPECT_EQ("5", textOf(hidden->objCountText.get()));
    EXPECT_EQ(2, hidden->preview->getImageStretchX());
    EXPECT_EQ(2, hidden->preview->getImageStretchY());
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    std::vector<std::string> counts;
    for (u32 found = 0; found < 5; ++found) {
        BaseNode* item = hidden->currentItem();
        ASSERT_NE(nullptr, item);
        // Read before the item is found, so the first entry is 5 and the last is 1: the text
        // counts the current item among those left.
        counts.push_back(textOf(hidden->objCountText.get()));
        // Every other item still shown is clicked first: nothing happens.
        for (const CSharedRef<BaseNode>& other : hidden->items)
            if (other.get() != item && other->isVisible())
                clickCentreOf(other.get());
        ASSERT_EQ(item, hidden->currentItem());
        ASSERT_TRUE(item->isVisible());
        clickCentreOf(item);
        EXPECT_FALSE(item->isVisible()) << "found, it stays invisible";
        // A found item is only hidden and keeps its place in the tree, unlike in the first game,
        // where it is taken out of its parent.
        EXPECT_NE(nullptr, item->getParent());
        frame();
    }
    EXPECT_EQ((std::vector<std::string>{"5", "4", "3", "2", "1"}), counts);
    EXPECT_EQ(5u, sounds.plays("ObjFound"));
    // The score does not grow by item: the game without any items further down also ends with 250.
    EXPECT_EQ(250, hidden->score);
    ASSERT_TRUE(runUntil([&] { return currentResults() != nullptr; }));
}

TEST_F(GMiniGameHidden2SceneTest, EnteringTheCurrentItemStartsOnePassAndStayingOnItStartsAnotherWhenItEnds)
{
    ASSERT_NO_FATAL_FAILURE(openSecondGame());
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    ASSERT_NO_FATAL_FAILURE(seekFirst("Vase"));
    // The cursor is moved off every item first, so that the hover below is a real entry and not a
    // cursor that was already there.
    moveTo(5, 5);
    EXPECT_FALSE(hidden->hintTrail->isWalking());
    hoverCurrent();
    ASSERT_TRUE(hidden->hintTrail->isWalking());
    EXPECT_EQ(3u, trailPoints()) << "one pass of the vase's three points";
    EXPECT_EQ(100.f, hidden->hintTrail->speed);
    // The last element is the point walked to first, so a fresh trail has the path's starting
    // point there.
    EXPECT_EQ(core::vector2df(0.f, 0.f), hidden->hintTrail->workingPath.getLast()) << "from the path's first point";

    // 200 units at 100 a second: the walk ends after 2 s, and the cursor,
    // still on the item, starts the next at once.
    u32 walks = 0;
    // A frame that ends with the trail at rest would clear this flag, and the restart after it
    // would raise walks. Zero therefore means that no gap was ever seen between two frames.
    bool walking = true;
    // 450 frames are 4.5 s, and with 2 s a pass two passes end inside the loop. It stops about
    // half a second into the third.
    for (int i = 0; i < 450; ++i) {
        frame();
        if (hidden->hintTrail->isWalking() && !walking)
            ++walks;
        walking = hidden->hintTrail->isWalking();
    }
    EXPECT_TRUE(walking);
    EXPECT_EQ(0u, walks) << "restarted within the tick that ended it";
    EXPECT_EQ(3u, trailPoints());

    // Left and entered again while walking: the walk goes on.
    const core::vector3df at = hidden->hintTrail->getPosition();
    moveTo(5, 5);
    hoverCurrent();
    // A restart would set the trail back to the path's first point; an unchanged position shows
    // that the walk was left alone.
    EXPECT_EQ(at, hidden->hintTrail->getPosition());
    // Hovering is silent; the cue belongs to the hint button.
    EXPECT_EQ(0u, sounds.plays("HOHint"));
}

TEST_F(GMiniGameHidden2SceneTest, TheHintButtonStartsFourPassesOnlyWhenNoTrailRuns)
{
    CSharedRef<PointEmitter> glow(new PointEmitter(CContentKey(content.get(), "")));
    glow->setName("Glow");
    // Put into the cache under its name, the emitter can be found by setEmitterName below without
    // a file behind it.
    ASSERT_TRUE(content->addToCacheAs(CContentKey(content.get(), "Glow"), glow.get()));
    useConfiguration("<HintTrailVelocity Value=\"400\"/><HintTrailPPS Value=\"60\"/>");
    ASSERT_NO_FATAL_FAILURE(openSecondGame());
    ParticleSystemNode* particles =
        nodeCast<ParticleSystemNode>(hidden->hintTrail->findChild(CStringId("Particles"), 1));
    ASSERT_NE(nullptr, particles);
    particles->setEmitterName("Glow");
    ASSERT_NE(nullptr, particles->getEmitter());
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    ASSERT_NO_FATAL_FAILURE(seekFirst("Key"));

    ASSERT_NO_FATAL_FAILURE(clickButton("HintButton"));
    EXPECT_EQ(1u, sounds.plays("HOHint"));
    ASSERT_TRUE(hidden->hintTrail->isWalking());
    EXPECT_EQ(400.f, hidden->hintTrail->speed);
    // The configured rate becomes both ends of the range, so the emitter has no spread: 60 gives
    // 60 to 60.
    EXPECT_EQ(core::vector2df(60.f, 60.f), particles->getEmitter()->getPPSRange());
    const u32 started = trailPoints();
    EXPECT_GE(8u, started) << "four passes of two points";
    // Seven is allowed because the trail may have reached its first point by the time the click
    // has been processed.
    EXPECT_LE(7u, started);

    ASSERT_NO_FATAL_FAILURE(clickButton("HintButton"));
    EXPECT_EQ(2u, sounds.plays("HOHint"));
    // A restart would fill the path up to eight points again, whereas a running trail can only
    // have the same number or fewer.
    EXPECT_GE(started, trailPoints()) << "the running trail goes on";

    // Found, the trail stops; the next item without paths gets none.
    clickCentreOf(hidden->currentItem());
    EXPECT_FALSE(hidden->hintTrail->isWalking());
    ASSERT_NO_FATAL_FAILURE(seekFirst("Book"));
    ASSERT_NO_FATAL_FAILURE(clickButton("HintButton"));
    EXPECT_FALSE(hidden->hintTrail->isWalking());
    EXPECT_EQ(3u, sounds.plays("HOHint"));
    // A one-point path would repeat its point into a path that walks: the
    // trail would jump there and end at once, over and over while hovered.
    ASSERT_NO_FATAL_FAILURE(seekFirst("Clock"));
    const core::vector3df before = hidden->hintTrail->getPosition();
    // Called directly with four passes, so the refusal of a one-point path is tested in the method
    // itself, whichever way a hint is asked for.
    hidden->startHintTrail(*hidden->currentItem(), 4);
    EXPECT_FALSE(hidden->hintTrail->isWalking());
    EXPECT_EQ(before, hidden->hintTrail->getPosition());
}

// The trail settings keep 100 without "Value"; a trail then ends, and the
// next hint starts one again.
TEST_F(GMiniGameHidden2SceneTest, TrailSettingsWithoutAValueKeepTheirDefaultsAndLaterHintsStillWork)
{
    useConfiguration("<HintTrailVelocity/><HintTrailPPS/>");
    ASSERT_NO_FATAL_FAILURE(openSecondGame());
    EXPECT_EQ(100.f, hidden->hintTrailVelocity);
    EXPECT_EQ(100, hidden->hintTrailPPS);
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    ASSERT_NO_FATAL_FAILURE(seekFirst("Vase"));
    // At the default speed this takes 4 × 200 + 3 × 141 = 1223 units, or about 12.2 s. The 2000
    // steps of 10 ms allowed below leave room for that.
    ASSERT_NO_FATAL_FAILURE(clickButton("HintButton"));
    ASSERT_TRUE(hidden->hintTrail->isWalking());
    // Four passes of 200 units and three jumps back of 141 at 100 a second.
    ASSERT_TRUE(runUntil([&] { return !hidden->hintTrail->isWalking(); }, 2000));
    ASSERT_NO_FATAL_FAILURE(clickButton("HintButton"));
    EXPECT_TRUE(hidden->hintTrail->isWalking());
}

TEST_F(GMiniGameHidden2SceneTest, TheConfigurationReadsItsItemsAndSelfClosingElementsSwallowNothing)
{
    // Reading a configuration needs no loaded nodes, so a bare scene without a manager will do.
    GMiniGameHidden2Scene scene(CContentKey(nullptr, "x"), nullptr, nullptr);
    // The order of the elements matters. If the empty list waited for an end tag, it would swallow
    // what follows, and the rate of 7 at the very end would not be read.
    const std::string document = testing::configurationDocument(
        "<ItemsToFind><Item Name=\"Key\" Filename=\"key\"/><Item Name=\"Vase\" Filename=\"vase\"/></ItemsToFind>"
        "<HintTrailVelocity Value=\"12.5\"/><ItemsToFind/><Unknown><Item Name=\"Lamp\" Filename=\"lamp\"/></Unknown>"
        "<HintTrailPPS Value=\"7\"/>");
    CSharedRef<IXMLReader> reader = fixtures::readerFor(document);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(scene.readConfiguration(reader.get()));
    EXPECT_EQ(12.5f, scene.hintTrailVelocity);
    EXPECT_EQ(7, scene.hintTrailPPS);
    EXPECT_TRUE(scene.previewNames.empty()) << "the second, empty list replaced the first; others are not items";

    const std::string second = testing::configurationDocument(
        "<ItemsToFind><Item Name=\"Key\" Filename=\"key\"/><Item Name=\"Vase\" Filename=\"vase\"/></ItemsToFind>"
        "<MaxLevelTime Value=\"1000\"/>");
    CSharedRef<IXMLReader> again = fixtures::readerFor(second);
    // The same scene reads again, which shows that a list emptied by one configuration is filled
    // by the next.
    EXPECT_TRUE(scene.readConfiguration(again.get()));
    EXPECT_EQ(2u, scene.previewNames.size());
    EXPECT_EQ(core::stringc("vase"), scene.previewNames[CStringId("Vase")]);
    EXPECT_EQ(1000, scene.maxLevelTime);
}

// An item without a preview entry shows no picture and is found all the same.
TEST_F(GMiniGameHidden2SceneTest, AnItemWithoutAPreviewShowsNoPictureAndCanBeFound)
{
    ASSERT_NO_FATAL_FAILURE(openSecondGame());
    ASSERT_TRUE(hidden->previewNames.empty());
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    EXPECT_EQ(nullptr, hidden->preview->getAtlasTexture());
    BaseNode* item = hidden->currentItem();
    clickCentreOf(item);
    EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(1u, hidden->index);
}

// Ended in its entering transition, the game would open its results before
// the manager made it current; the first tick ends it.
TEST_F(GMiniGameHidden2SceneTest, WithoutItemsOneResultsScreenOpensOnTheFirstTick)
{
    ASSERT_TRUE(addPlayer(22, 23));
    useDocuments({});
    ASSERT_NO_FATAL_FAILURE(openSecondGame());
    EXPECT_TRUE(hidden->items.empty());
    ASSERT_TRUE(runUntil([&] { return currentResults() && !manager->isInTransition(currentResults()); }));
    // With nothing to find the full score is still given, as the game counts as finished within
    // its time.
    EXPECT_EQ(250, currentResults()->resultScore);
    EXPECT_EQ(hidden.get(), currentResults()->getPreviousScene());
    // Twenty more steps give a second results screen time to appear, had the ending been triggered
    // again.
    step(20);
    EXPECT_NE(nullptr, currentResults()) << "one results screen, current";
    const CProfileProperties* read = storedPlayer();
    ASSERT_NE(nullptr, read);
    // The score lies at the index of the played location, 23, which is the last slot of a list of
    // 24.
    EXPECT_EQ(250, readProgressList(*read, kScoresKey, 24)[23]);
}

TEST_F(GMiniGameHidden2SceneTest, TheMenuButtonGoesBackTwoStoringNothing)
{
    ASSERT_TRUE(addPlayer(22, 23));
    ASSERT_NO_FATAL_FAILURE(openSecondGame());
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    ASSERT_NO_FATAL_FAILURE(clickButton("MenuButton"));
    ASSERT_TRUE(runUntil([&] { return !manager->isInTransition(manager->getCurrentScene()); }));
    EXPECT_EQ(CStringId("Menu"), manager->getCurrentScene()->getName());
    const CProfileProperties* read = storedPlayer();
    ASSERT_NE(nullptr, read);
    // The empty list and the unchanged landing on "Menu" together show that leaving is not treated
    // as finishing.
    EXPECT_EQ(core::stringc(), read->getString("Scores"));
}

} // namespace
} // namespace quorvane

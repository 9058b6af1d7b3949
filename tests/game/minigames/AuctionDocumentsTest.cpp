// The demo auction, read from assets/ through the device's content manager
// (its pictures too): the lots show the pictures of their values in their
// three states, and the demo comic hands over to it once and goes on when
// the menu button brings it back.
#include "tests/game/screens/GameScenesTestSupport.h"
#include "tests/game/screens/LevelRoadTestSupport.h"

#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataAtlasTexture.h"
#include "engine/core/SetProps.h"
#include "engine/core/State.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/widgets/SpriteNode.h"
#include "engine/widgets/WidgetClasses.h"
#include "game/minigames/GMiniGameAuctionScene.h"
#include "game/model/GLevelScores.h"
#include "game/nodes/GEllipseSectorNode.h"
#include "game/nodes/GTextTrailNode.h"
#include "game/screens/GComicsScene.h"
#include "game/screens/GLoadingLevelScene.h"
#include "game/screens/GMiniCompletedScene.h"

#include <functional>

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;
using testing::CueRecorder;
using testing::FakeServices;

// The null case gives "(none)" so that a sprite without a picture fails the comparison with a
// readable line. The name is copied into the returned string before any temporary key is gone.
std::string contentName(const AtlasTexture* picture)
{
    return picture ? picture->getContentKey().getName().c_str() : "(none)";
}

// The fixture steps real documents by hand: scenes come from the assets folder through a real
// content manager, while sound goes to a cue recorder. Error lines gather in one list that the
// tests compare at their ends, so a document that loads with complaints fails even when its nodes
// look right.
class LevelScreenDocuments : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        CNodeFactory& factory = CNodeFactory::Instance();
        registerWidgetClasses(factory);
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<GComicsScene>();
        factory.registerNodeClass<GLoadingLevelScene>();
        factory.registerNodeClass<GMiniCompletedScene>();
        factory.registerNodeClass<GMiniGameAuctionScene>();
        factory.registerNodeClass<GEllipseSectorNode>();
        factory.registerNodeClass<GTextTrailNode>();
        IDevice& device = IDevice::Instance();
        // Lines of level 2 and up are kept as "text [hint]". A null hint becomes an empty one,
        // since appending a null pointer to a std::string is undefined.
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            if (level >= 2)
                errors.push_back(std::string(text) + " [" + (hint ? hint : "") + "]");
        });
        files = device.getFileSystem();
        // The old folder is noted before the change so TearDown can go back to it. Relative paths
        // such as "scenes/TemplateCollection.qscn" and "levels/minigame_auction/" resolve from the
        // assets folder from here on.
        previousFolder = files->getWorkingDirectory();
        ASSERT_TRUE(files->changeWorkingDirectoryTo(QUORVANE_SOURCE_ASSETS));
        content = CSharedRef<CContentManager>(device.createContentManager());
        ASSERT_TRUE(content);
        // The services get a bare pointer here; the fixture's content reference is what TearDown
        // later gives up.
        services.contentManager = content.get();
        services.fileSystem = files;
        for (const char* cue : {"ComicsMusic", "ComicsText", "ObjectivesWindow", "MiniGamesMusic", "MenuMusic"})
            sounds.addCue(cue);
        services.soundManager = sounds.manager.get();
        CSharedRef<BaseNode> templates(content->getSceneNode("scenes/TemplateCollection.qscn", false));
        // The collection takes its own reference because templates ends with this method, while
        // the scenes the tests load later need the collection still set in the manager.
        collection = CSharedRef<TemplateCollectionNode>::share(nodeCast<TemplateCollectionNode>(templates.get()));
        ASSERT_TRUE(collection);
        manager->setTemplateCollection(collection.get());
        // The templates of classes this program does not register (walkers
        // of the menus) are made as their Type and say so; nothing else may.
        errors.clear();
    }
    void TearDown() override
    {
        ControlsTest::TearDown();
        // The manager lets go of the collection before the fixture drops its reference, so it is
        // not left pointing at a released node. The content manager follows, its cache emptied
        // first, and the working folder is put back after both.
        manager->setTemplateCollection(nullptr);
        collection.reset();
        content->clearCache();
        content.reset();
        files->changeWorkingDirectoryTo(previousFolder);
        testing::emptyProfileStore();
    }

    // Loads a document and hands back its root as a Node. The check here is not fatal, so callers
    // must assert the result before they use it.
    template <class Node>
    CSharedRef<Node> load(const char* path)
    {
        CSharedRef<BaseNode> root(content->getSceneNode(path, false));
        EXPECT_TRUE(root) << path;
        return CSharedRef<Node>::share(nodeCast<Node>(root.get()));
    }
    // Filters the gathered errors down to loading failures, for the comic's test; the other two
    // tests demand that the whole list be empty.
    std::vector<std::string> loadingFailures() const { return testing::loadingFailureLines(errors); }
    // The limit counts steps, not milliseconds. The condition may act as well as look: the comic's
    // test sends its clicks from inside it.
    bool runUntil(const std::function<bool()>& done, int maxSteps = 500)
    {
        return testing::stepUntil(done, [this] { step(); }, maxSteps);
    }

    IFileSystem* files = nullptr;
    core::stringc previousFolder;
    CSharedRef<CContentManager> content;
    FakeServices services;
    CueRecorder sounds;
    std::vector<std::string> errors;
};

TEST_F(LevelScreenDocuments, TheDemoAuctionShowsEachLotInItsThreeStates)
{
    // A bare scene stands in for the map, so that the auction is entered by a switch from another
    // scene.
    CSharedRef<GBaseSceneNode> map(new GBaseSceneNode(CContentKey(content.get(), "Map"), nullptr, nullptr));
    ASSERT_TRUE(manager->setScene(map.get()));
    step(3);
    CSharedRef<GMiniGameAuctionScene> auction = load<GMiniGameAuctionScene>("levels/minigame_auction/Level.qscn");
    ASSERT_TRUE(auction);
    ASSERT_TRUE(auction->loadConfiguration("levels/minigame_auction/"));
    EXPECT_EQ(20000, auction->maxLevelTime);
    EXPECT_EQ(4u, auction->sequence.size());
    for (const BaseNode* bound : testing::boundNodes(auction->timeLeftText, auction->clockHand, auction->clockSector,
             auction->scoreText, auction->guide, auction->guideText))
        EXPECT_NE(nullptr, bound);
    ASSERT_TRUE(map->switchTo(auction.get(), true));
    step(3);

    // Setting turns by hand before newTurn deals the lots of any turn without playing up to it.
    // Eight turns are twice the sequence's four entries, so turn numbers 4 to 7 are covered too.
    for (s32 turn = 0; turn < 8; ++turn) {
        auction->turns = turn;
        auction->newTurn();
        for (u32 zone = 0; zone < GMiniGameAuctionScene::zoneCount; ++zone) {
            const s32 value = auction->zoneValues[zone];
            SCOPED_TRACE("turn " + std::to_string(turn) + ", zone " + std::to_string(zone + 1));
            ASSERT_TRUE(auction->zones[zone]);
            const SpriteNode* sprite = nodeCast<SpriteNode>(auction->zones[zone]->findChild(CStringId("Obj"), 1));
            ASSERT_NE(nullptr, sprite);
            const std::string normal = GMiniGameAuctionScene::moneyPicturePath(value, false).c_str();
            const std::string over = GMiniGameAuctionScene::moneyPicturePath(value, true).c_str();
            EXPECT_EQ(normal, contentName(sprite->getAtlasTexture()));
            // Only the hover state has a picture of its own; a pressed lot goes back to the normal
            // one.
            const std::pair<const char*, std::string> shown[] = {{"Normal", normal}, {"NormalHover", over},
                                                                 {"Pressed", normal}};
            for (const auto& state : shown) {
                const State* found = sprite->findState(CStringId(state.first));
                ASSERT_NE(nullptr, found) << state.first;
                ASSERT_LT(0u, found->getAnimatorCount());
                // The states are not entered: the picture each would set is read from its first
                // animator. The kind is checked before the cast to SetProps, as static_cast checks
                // nothing itself.
                ASSERT_TRUE(found->getAnimator(0)->isKindOf(SetProps::typeId));
                // This value is the property and hides the zone's number of the same name until
                // the loop body ends.
                const CPropertyRef value = static_cast<SetProps*>(found->getAnimator(0))->getPropertyBag()->get(
                    "AtlasTexture");
                ASSERT_TRUE(value && value->getType() == CPropertyDataAtlasTexture::typeId) << state.first;
                EXPECT_EQ(state.second, contentName(static_cast<CPropertyDataAtlasTexture*>(value.get())->getTexture()))
                    << state.first;
            }
        }
    }
    EXPECT_EQ(std::vector<std::string>(), errors);
}

// The auction's map ranks (the level scores' Score and ExpertScore) against
// players who click the largest lot at a steady pace from the click that
// starts the game, by mouse on the real document: about one pick a second
// earns the expert rank, with room for a slower second; one pick every two
// seconds or slower only passes.
TEST_F(LevelScreenDocuments, TheAuctionsExpertRankAsksForAboutOnePickASecond)
{
    GLevelScores scores;
    CSharedRef<IXMLReader> reader(files->createXMLReader(GLevelScores::documentPath));
    ASSERT_TRUE(scores.load(reader.get()));
    SLevelScore ranks{};
    ASSERT_TRUE(scores.findScore("minigame_auction", ranks));
    // At 15 points a pick, a game of 20000 ms has room for 17 picks at 1150 ms, which is 255
    // points, and for 6 at 3000 ms, which is 90.
    const struct {
        u32 everyMs;
        s32 rank; // 0 none, 1 passed, 2 expert
    } players[] = {{1000, 2}, {1150, 2}, {2000, 1}, {3000, 1}};
    for (const auto& player : players) {
        SCOPED_TRACE("a pick every " + std::to_string(player.everyMs) + " ms");
        // Each player begins with an empty cache, so nothing cached during the round before
        // carries over into this one.
        content->clearCache();
        CSharedRef<GBaseSceneNode> map(new GBaseSceneNode(CContentKey(content.get(), "Map"), nullptr, nullptr));
        ASSERT_TRUE(manager->setScene(map.get()));
        step(3);
        CSharedRef<GMiniGameAuctionScene> auction = load<GMiniGameAuctionScene>("levels/minigame_auction/Level.qscn");
        ASSERT_TRUE(auction);
        ASSERT_TRUE(auction->loadConfiguration("levels/minigame_auction/"));
        ASSERT_TRUE(map->switchTo(auction.get(), true));
        ASSERT_TRUE(runUntil([&] { return auction->state == GMiniGameScene::EGS_INSTRUCTIONS; }));
        // The click positions are read from absolute transforms, which are brought up to date
        // first.
        auction->updateAbsoluteTransform();
        const auto clickZone = [&](u32 zone) {
            const BaseNode* lot = auction->zones[zone].get();
            const core::matrix4& at = lot->getAbsoluteTransform();
            // Elements 12 and 13 are the matrix's translation; half the bounds are added to reach
            // the middle. A lot at x 100 that is 60 wide is clicked at 130. The bounds are added
            // unscaled, so this holds for lots drawn at scale 1.
            click(static_cast<s32>(at[12] + lot->getBounds().X / 2), static_cast<s32>(at[13] + lot->getBounds().Y / 2));
        };
        // This click just leaves the instructions. It comes before picks is set up, and the score
        // check below would show it if it earned points.
        clickZone(0);
        ASSERT_TRUE(runUntil([&] { return auction->state == GMiniGameScene::EGS_PLAYING; }, 10));
        u32 picks = 0;
        for (u32 ms = 0; !auction->finished; ms += stepMs) {
            // Ends the test instead of looping on if finished is not set within 60 s of stepped
            // time.
            ASSERT_LT(ms, 60000u) << "the auction did not end";
            // Time 0 is left out because 0 is a multiple of every pace. As ms grows by stepMs, a
            // pace is kept exactly only if stepMs divides everyMs.
            if (ms > 0 && ms % player.everyMs == 0) {
                for (u32 zone = 0; zone < GMiniGameAuctionScene::zoneCount; ++zone)
                    if (auction->zoneValues[zone] == auction->correctValue) {
                        clickZone(zone);
                        ++picks;
                        // One click a pick: the click may change the zones' values, and going on
                        // would compare the new ones in the same step.
                        break;
                    }
            }
            step();
        }
        EXPECT_EQ(static_cast<s32>(picks) * 15, auction->score) << "every pick the right one";
        // The expert limit is tried first, since a score that reaches it would normally pass the
        // lower limit as well.
        const s32 rank = auction->score >= ranks.expertScore ? 2 : auction->score >= ranks.score ? 1 : 0;
        EXPECT_EQ(player.rank, rank) << auction->score << " points of " << ranks.score << " / " << ranks.expertScore;
    }
    EXPECT_EQ(std::vector<std::string>(), errors);
}

// The comic hands over to the auction before its marked part; the menu
// button brings it back, and the comic goes on with that part, handing over
// no second time.
TEST_F(LevelScreenDocuments, TheDemoComicHandsOverToTheAuctionOnceAndGoesOnWhenItComesBack)
{
    CSharedRef<GBaseSceneNode> map(new GBaseSceneNode(CContentKey(content.get(), "Map"), nullptr, nullptr));
    ASSERT_TRUE(manager->setScene(map.get()));
    step(3);
    CSharedRef<GComicsScene> comic = load<GComicsScene>("scenes/ComicsScene1.qscn");
    ASSERT_TRUE(comic);
    ASSERT_TRUE(map->switchTo(comic.get(), false));

    // The first part, through its bubbles to its end, by clicks.
    CSharedRef<CEventControlClickedNotify> click(new CEventControlClickedNotify(comic.get()));
    ASSERT_TRUE(runUntil([&] {
        // The click goes straight to the comic as a message, without the mouse. It is held back
        // while no text is current or the part is already ending, and the same event object serves
        // for each one.
        if (comic->currentText >= 0 && !comic->partEnding)
            comic->handleMessage(click.get());
        return comic->auctionHandedOver;
    }));
    // The part number has not moved on yet: the hand-over comes between part 0 and part 1.
    EXPECT_EQ(0, comic->currentPart);
    auto* loading = nodeCast<GLoadingLevelScene>(manager->getCurrentScene());
    ASSERT_NE(nullptr, loading);
    EXPECT_EQ(core::stringc(GComicsScene::auctionLevelName), loading->levelName);
    // The way back is a chain of previous scenes: the auction's is the loading screen, and the
    // loading screen's is the comic. The menu button relies on it below.
    EXPECT_EQ(comic.get(), loading->getPreviousScene());

    // The loading screen hands over to the auction, which opens.
    ASSERT_TRUE(runUntil([&] {
        // The cast gives null while another scene is current, so the wait goes on through the
        // loading screen until the auction shows its instructions.
        const GMiniGameAuctionScene* entered = nodeCast<GMiniGameAuctionScene>(manager->getCurrentScene());
        return entered && entered->state == GMiniGameScene::EGS_INSTRUCTIONS;
    }));
    // The test holds its own reference, so the auction stays valid here after the comic takes its
    // place.
    CSharedRef<GMiniGameAuctionScene> auction =
        CSharedRef<GMiniGameAuctionScene>::share(nodeCast<GMiniGameAuctionScene>(manager->getCurrentScene()));
    EXPECT_EQ(loading, auction->getPreviousScene());
    // Here the loading screen has read the configuration; the test makes no loadConfiguration call
    // of its own.
    EXPECT_EQ(20000, auction->maxLevelTime);
    EXPECT_EQ(std::vector<std::string>(), loadingFailures());

    // Its menu button goes back one step past the loading screen: to the comic.
    ControlNode* menuButton = nodeCast<ControlNode>(auction->getSceneNode()->findChild(CStringId("MenuButton"), 1));
    ASSERT_NE(nullptr, menuButton);
    ASSERT_TRUE(menuButton->click());
    // Both conditions are needed: the comic could be current again while still on part 0.
    ASSERT_TRUE(runUntil([&] { return manager->getCurrentScene() == comic.get() && comic->currentPart == 1; }));
    EXPECT_TRUE(comic->parts[1]->isVisible());
    // No clicks are sent in these 200 steps, so the part must stay at 1, and a repeated hand-over
    // would have time to show as a change of scene.
    step(200);
    EXPECT_EQ(comic.get(), manager->getCurrentScene()) << "no second hand-over";
    EXPECT_EQ(1, comic->currentPart);
    EXPECT_EQ(std::vector<std::string>(), loadingFailures());
}

} // namespace
} // namespace quorvane

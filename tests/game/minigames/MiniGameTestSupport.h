#pragma once
// Shared pieces of the mini-game tests: the screens' pumped SceneManager over
// a temporary folder (the working directory meanwhile) with a player store
// that saves to disk, the auction's classes and cues, small documents of an
// auction, its configuration and the results screen, and the road map ->
// loading screen -> auction that the game takes. Main thread only.
#include "tests/game/screens/GameScenesTestSupport.h"
#include "tests/game/screens/LevelRoadTestSupport.h"
#include "tests/support/ProfileStoreScope.h"

#include "engine/core/RenderList.h"
#include "game/minigames/GMiniGameAuctionScene.h"
#include "game/nodes/GEllipseSectorNode.h"
#include "game/nodes/GTextTrailNode.h"
#include "game/screens/GMiniCompletedScene.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvane {
namespace testing {

// A cursor that stands where the test puts it.
class PlacedCursor : public FakeCursorControl {
public:
    corvado::core::vector2d<corvado::s32> getPosition() const override { return at; }
    corvado::core::vector2d<corvado::s32> at{0, 0};
};

constexpr const char* auctionFolder = "levels/minigame_auction/";
constexpr const char* auctionDocument = "levels/minigame_auction/Level.qscn";
constexpr const char* auctionConfiguration = "levels/minigame_auction/MiniGameConfiguration.xml";

inline std::string configurationDocument(const std::string& content)
{
    return "<?xml version=\"1.0\"?><MiniGame>" + content + "</MiniGame>";
}

// A state of name that lasts ms (a KeyFrame on the tint).
inline std::string fadeState(const std::string& name, corvado::u32 ms = 100)
{
    return corvado::controls::timedState(name, ms);
}

// A zone: a control holding the sprite "Obj" with the three states whose first
// item sets the picture, and a "Press" of its own that ends at once (a press
// that fell back to "Normal" would wait for the never-ending item there).
inline std::string zoneNode(int index, corvado::f32 x)
{
    using corvado::controls::node;
    using corvado::controls::vectorProperty;
    std::string states;
    for (const char* state : {"Normal", "NormalHover", "Pressed"})
        states += std::string("<State Name=\"") + state +
                  "\"><Animator Type=\"SetProps\"><int Name=\"BlendType\" Value=\"0\"/></Animator></State>";
    states += fadeState("Press", 0);
    return node("ControlNode", "Zone" + std::to_string(index),
                vectorProperty("Position", x, 200) + vectorProperty("Bounds", 200, 150),
                node("SpriteNode", "Obj", vectorProperty("Bounds", 200, 150), "<States>" + states + "</States>"));
}

// The auction's document: "Scene" > "Game" with the three zones, "UI" with the
// clock, the score and (when guided) the guide and its text, and a
// "MenuButton".
inline std::string auctionSceneDocument(bool guided = true)
{
    using corvado::controls::node;
    using corvado::controls::vectorProperty;
    const std::string game = node("ControlNode", "Game", vectorProperty("Bounds", 1024, 768),
                                  zoneNode(1, 100) + zoneNode(2, 400) + zoneNode(3, 700));
    std::string ui = node("TextNode", "TimeLeft") + node("SpriteNode", "LongArrow") +
                     node("GEllipseSectorNode", "Ellipse") + node("TextNode", "ScoreText");
    if (guided)
        ui += node("SpriteNode", "Zuvor", "", "<States>" + fadeState("Disappear") + "</States>") +
              node("SpriteNode", "ZuvorText", "",
                   "<States>" + fadeState("Appear") + fadeState("Disappear") + "</States>");
    const std::string scene =
        node("ControlNode", "Scene", vectorProperty("Bounds", 1024, 768),
             game + node("ControlNode", "UI", vectorProperty("Bounds", 1024, 768), ui) +
                 node("ButtonNode", "MenuButton", vectorProperty("Position", 900, 20) +
                                                      vectorProperty("Bounds", 100, 40)));
    return screenDocument("GMiniGameAuctionScene", scene, "Auction");
}

class MiniGameTest : public ScreenFilesTest {
protected:
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        corvado::CNodeFactory& factory = corvado::CNodeFactory::Instance();
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<GMiniGameAuctionScene>();
        factory.registerNodeClass<GMiniCompletedScene>();
        factory.registerNodeClass<GEllipseSectorNode>();
        factory.registerNodeClass<GTextTrailNode>();
        factory.registerNodeClass<FakeComicsScene>();
        for (const char* cue : {"MiniGamesMusic", "ObjFound", "ButtonMissed", "AchievementUnlocked"})
            sounds.addCue(cue);
        services.soundManager = sounds.manager.get();
        device.cursor = corvado::CSharedRef<FakeCursorControl>::share(cursor.get());
        services.device = &device;
        corvado::CEngineLog::Instance().setSink([this](corvado::s32 level, const corvado::c8* text,
                                                       const corvado::c8* hint) {
            if (level >= 2)
                errors.push_back(std::string(text) + " [" + (hint ? hint : "") + "]");
        });

        write(auctionDocument, auctionSceneDocument());
        write(auctionConfiguration, configurationDocument("<MaxLevelTime Value=\"20000\"/>"
                                                          "<ExpertScore Value=\"150\"/>"));
        write(GMiniCompletedScene::documentPath, screenDocument("GMiniCompletedScene"));
        for (const char* name : {"Menu", "Map", "Loading"})
            write(std::string("scenes/") + name + ".qscn", screenDocument("GBaseSceneNode", "", name));
        write("scenes/Comic.qscn", screenDocument("FakeComicsScene", "", "Comic"));
    }
    void TearDown() override
    {
        openers.clear();
        auction.reset();
        ScreenFilesTest::TearDown();
    }

    // The player's store, which saves to its own data folder.
    bool addPlayer(corvado::s32 maxUnlocked, corvado::s32 levelIndex)
    {
        if (!profiles.addPlayer(L"Ann"))
            return false;
        corvado::CProfileProperties* player = profiles.store().activeProfile;
        player->setInt("MaxUnlockedLevelIndex", maxUnlocked);
        player->setInt("LevelIndex", levelIndex);
        player->setString("LevelName", "minigame_auction");
        return player->onChanged();
    }
    // The active player as the next start reads it; null without one.
    corvado::CProfileProperties* storedPlayer()
    {
        stored = profiles.readBack();
        return stored && stored->getProfileCount() > 0 ? stored->getProfile(0) : nullptr;
    }

    // The screens before the auction, each opened from the one before
    // (scenes/<name>.qscn), then the auction, its configuration read from
    // the folder as the loading screen does; stepped until it is entered.
    void openAuction(std::initializer_list<const char*> before = {"Menu", "Map", "Loading"})
    {
        openers.clear();
        for (const char* name : before) {
            const std::string path = std::string("scenes/") + name + ".qscn";
            corvado::CSharedRef<GBaseSceneNode> screen = load<GBaseSceneNode>(path.c_str());
            ASSERT_TRUE(screen) << path;
            if (openers.empty())
                ASSERT_TRUE(manager->setScene(screen.get()));
            else
                ASSERT_TRUE(manager->getCurrentScene()->switchTo(screen.get(), true));
            step(3);
            openers.push_back(screen);
        }
        auction = load<GMiniGameAuctionScene>(auctionDocument);
        ASSERT_TRUE(auction);
        configurationRead = auction->loadConfiguration(auctionFolder);
        ASSERT_TRUE(manager->getCurrentScene()->switchTo(auction.get(), true));
        step(3);
        ASSERT_FALSE(manager->isInTransition(auction.get()));
    }
    // Every screen gone, the content cache and the player store emptied: the
    // next case starts afresh.
    void closeEverything()
    {
        manager->setScene(nullptr);
        step();
        openers.clear();
        auction.reset();
        content->clearCache();
        emptyProfileStore();
    }
    // Steps until the bubble is up.
    void waitForInstructions()
    {
        ASSERT_TRUE(runUntil([&] { return auction->state == GMiniGameScene::EGS_INSTRUCTIONS; }));
    }
    // The control's click, as a finished press makes it, and the steps until
    // the scene has it: until the press has ended, then one more, in which
    // its notification arrives through the manager's queue.
    void clickControl(corvado::BaseNode* control)
    {
        press(control);
        corvado::ControlNode* clicked = corvado::nodeCast<corvado::ControlNode>(control);
        ASSERT_TRUE(runUntil([&] { return !clicked->isClickPending(); }, 50));
        step();
    }
    // The zone that shows value, or null.
    corvado::ControlNode* zoneShowing(corvado::s32 value) const
    {
        for (corvado::u32 i = 0; i < GMiniGameAuctionScene::zoneCount; ++i)
            if (auction->zoneValues[i] == value)
                return auction->zones[i].get();
        return nullptr;
    }
    // Into play: the bubble, then the first click.
    void startPlaying()
    {
        ASSERT_NO_FATAL_FAILURE(waitForInstructions());
        ASSERT_NO_FATAL_FAILURE(clickControl(auction->zones[0].get()));
        ASSERT_EQ(GMiniGameScene::EGS_PLAYING, auction->state);
    }

    // One frame: the auction's tree registers for drawing (walkers start
    // so), then a clock step.
    void frame(corvado::u32 times = 1)
    {
        for (corvado::u32 i = 0; i < times; ++i) {
            corvado::RenderList list;
            auction->registerForRender(&list);
            step();
        }
    }
    // Steps until done answers true; false when it never did.
    bool runUntil(const std::function<bool()>& done, int maxSteps = 1000)
    {
        return stepUntil(done, [this] { step(); }, maxSteps);
    }
    GMiniCompletedScene* currentResults() const
    {
        return corvado::nodeCast<GMiniCompletedScene>(manager->getCurrentScene());
    }

    CProfileStoreScope profiles;
    corvado::CSharedRef<corvado::CProfileManager> stored;
    CueRecorder sounds;
    FakeDevice device;
    corvado::CSharedRef<PlacedCursor> cursor{new PlacedCursor()};
    std::vector<std::string> errors;
    std::vector<corvado::CSharedRef<GBaseSceneNode>> openers;
    corvado::CSharedRef<GMiniGameAuctionScene> auction;
    bool configurationRead = false;
};

} // namespace testing
} // namespace quorvane

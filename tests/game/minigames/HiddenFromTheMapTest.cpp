// The two hidden-object games played as a player plays them: the whole game
// in process under its own Xvfb, moved only by X mouse events at the places
// the live scenes show their objects and buttons, from the main menu through
// the map's location 16 or 24 to the results and back to the map; what the
// next start reads is checked.
#include "engine/core/ControlNode.h"
#include "tests/support/InProcessGame.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/widgets/SpriteNode.h"
#include "game/app/GGameApplication.h"
#include "game/minigames/GMiniGameHidden2Scene.h"
#include "game/minigames/GMiniGameHiddenScene.h"
#include "game/model/GLevelProgress.h"
#include "game/nodes/GPathMovableNode.h"
#include "game/screens/GMiniCompletedScene.h"
#include "tests/support/PreparedPlayer.h"

#include <vector>

namespace quorvane {
namespace {

using namespace corvado;

constexpr u32 hiddenLocation = 15;
constexpr u32 hidden2Location = 23;
// Both games' configured expert score.
constexpr s32 hiddenExpertScore = 1500;

// Every location before the game completed, the game chosen; no tutorial.
void setHiddenPlayer(CProfileProperties& player)
{
    player.setInt("MaxUnlockedLevelIndex", hiddenLocation - 1);
    player.setInt("LevelIndex", hiddenLocation);
    player.setBool("ShowTutorialOn", false);
}

void setHidden2Player(CProfileProperties& player)
{
    player.setInt("MaxUnlockedLevelIndex", hidden2Location - 1);
    player.setInt("LevelIndex", hidden2Location);
    player.setBool("ShowTutorialOn", false);
}

class HiddenFromTheMap : public testing::InProcessGame {
protected:
    SceneManager* screens() const { return app->getScreenSceneManager(); }
    // Where the screen shows the centre of node.
    static core::vector2di centreOf(const BaseNode& node)
    {
        const core::matrix4& at = node.getAbsoluteTransform();
        const core::vector3df& bounds = node.getBounds();
        return core::vector2di(static_cast<s32>(at[12] + bounds.X * at[0] / 2.f),
                               static_cast<s32>(at[13] + bounds.Y * at[5] / 2.f));
    }
    bool pointAt(const BaseNode* node)
    {
        if (!node)
            return false;
        const core::vector2di at = centreOf(*node);
        return client.movePointerTo(window(), at.X, at.Y) && runFor(30);
    }
    // A left click at the centre of node: the pointer moves there, the
    // button goes down and up, and the game runs between.
    bool clickOn(const BaseNode* node)
    {
        return lookAt(node) && pointAt(node) && client.pressButton(1, true) && runFor(20) && client.pressButton(1, false) &&
               runFor(20);
    }
    bool clickAt(s32 x, s32 y)
    {
        // A player looks at what appeared before pressing it.
        return client.movePointerTo(window(), x, y) && runFor(ControlNode::pressSettleMs) &&
               client.pressButton(1, true) && runFor(20) &&
               client.pressButton(1, false) && runFor(20);
    }
    static const BaseNode* sceneChild(const BaseNode* screen, const char* name)
    {
        const BaseNode* scene = screen ? screen->findChild(CStringId("Scene"), 1) : nullptr;
        return scene ? scene->findChild(CStringId(name), 1) : nullptr;
    }

    // From the main menu to the game of the chosen location, its bubble up.
    template <class Game>
    CSharedRef<Game> openFromTheMap(const char* levelName)
    {
        if (!runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000) ||
            !clickOn(sceneChild(current(), "NewGameButton")) ||
            !runUntil([&] { return showing(EGT_MAP_SCENE); }, 5000)) {
            ADD_FAILURE() << "no map: " << currentScreen();
            return CSharedRef<Game>();
        }
        const CProfileProperties* player = CProfileManager::Instance().activeProfile;
        EXPECT_TRUE(player && player->getString("LevelName") == levelName) << "the game's location is selected";
        EXPECT_TRUE(clickOn(sceneChild(current(), "PlayButton")));
        EXPECT_TRUE(runUntil([&] {
            const Game* shown = nodeCast<Game>(current());
            return shown && shown->state == GMiniGameScene::EGS_INSTRUCTIONS && !screens()->isInTransition(shown);
        }, 10000)) << currentScreen();
        return CSharedRef<Game>::share(nodeCast<Game>(current()));
    }

    // The results show the expert score; their OK brings back the map, and
    // the next start reads the score and the time at location, once.
    void expectStoredResult(const GMiniGameScene& game, u32 location)
    {
        ASSERT_TRUE(runUntil([&] { return showing(EGT_MINI_COMPLETED_SCENE); }, 3000)) << currentScreen();
        const GMiniCompletedScene* results = nodeCast<GMiniCompletedScene>(current());
        ASSERT_NE(nullptr, results);
        EXPECT_EQ(hiddenExpertScore, results->resultScore) << "the gain";
        EXPECT_EQ(static_cast<s32>(game.timeMs), results->resultTimeMs);
        EXPECT_EQ(&game, results->getPreviousScene());
        ASSERT_TRUE(runFor(3000)) << "the results count up";
        ASSERT_TRUE(clickOn(sceneChild(current(), "OkButton")));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_MAP_SCENE); }, 5000)) << currentScreen();

        CSharedRef<CProfileManager> stored = testing::readStoredPlayers(*device);
        ASSERT_TRUE(stored);
        ASSERT_EQ(1u, stored->getProfileCount());
        const CProfileProperties* read = stored->getProfile(0);
        EXPECT_EQ(static_cast<s32>(location), read->getInt("MaxUnlockedLevelIndex"));
        EXPECT_EQ(static_cast<s32>(location) + 1, read->getInt("LevelIndex"));
        const core::array<s32> scores = readProgressList(*read, kScoresKey);
        const core::array<s32> times = readProgressList(*read, kTimesKey);
        ASSERT_EQ(location + 1, scores.size());
        ASSERT_EQ(location + 1, times.size());
        EXPECT_EQ(hiddenExpertScore, scores[location]);
        EXPECT_EQ(results->resultTimeMs, times[location]);
    }
};

TEST_F(HiddenFromTheMap, TheFirstGameIsSearchedWithAHintUntilItsResultIsStoredUnderXvfb)
{
    ASSERT_TRUE(startGame(true, setHiddenPlayer));
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    CSharedRef<GMiniGameHiddenScene> hidden = openFromTheMap<GMiniGameHiddenScene>("minigame_hidden");
    ASSERT_TRUE(hidden);
    ASSERT_TRUE(hidden->hitObjects && hidden->hintTrail);
    ASSERT_EQ(5u, hidden->hitObjects->getChildCount());

    // One click on the room starts the search and finds nothing.
    ASSERT_TRUE(clickAt(500, 600));
    ASSERT_TRUE(runUntil([&] { return hidden->state == GMiniGameScene::EGS_PLAYING; }, 1000));
    EXPECT_EQ(5u, hidden->hitObjects->getChildCount());

    // The hint: a trail walks towards one object.
    ASSERT_TRUE(clickOn(sceneChild(hidden.get(), "HintButton")));
    ASSERT_TRUE(runUntil([&] { return hidden->hintTrail->isWalking(); }, 1000));
    ASSERT_NE(nullptr, hidden->hintTarget.get());
    const core::vector3df from = hidden->hintTrail->getPosition();
    ASSERT_TRUE(runFor(300));
    EXPECT_LT(20.f, (hidden->hintTrail->getPosition() - from).getLength()) << "the trail moves";

    // Every object at its centre, as the scene shows it now.
    while (hidden->hitObjects->getChildCount() > 0) {
        const u32 left = hidden->hitObjects->getChildCount();
        ASSERT_TRUE(clickOn(hidden->hitObjects->getChild(0)));
        ASSERT_TRUE(runUntil([&] { return hidden->hitObjects->getChildCount() < left; }, 1000)) << left << " left";
    }
    EXPECT_EQ(nullptr, hidden->hintTarget.get());
    EXPECT_FALSE(hidden->hintTrail->isWalking());
    EXPECT_EQ(hiddenExpertScore, hidden->score);
    ASSERT_NO_FATAL_FAILURE(expectStoredResult(*hidden, hiddenLocation));
}

TEST_F(HiddenFromTheMap, TheSecondGamesItemsAreFoundInTheirOrderUntilItsResultIsStoredUnderXvfb)
{
    ASSERT_TRUE(startGame(true, setHidden2Player));
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    CSharedRef<GMiniGameHidden2Scene> hidden = openFromTheMap<GMiniGameHidden2Scene>("minigame_hidden2");
    ASSERT_TRUE(hidden);
    ASSERT_TRUE(hidden->hintTrail && hidden->preview);
    ASSERT_EQ(5u, hidden->items.size());
    // Every item has its preview.
    ASSERT_EQ(5u, hidden->previewNames.size());

    ASSERT_TRUE(clickAt(500, 600));
    ASSERT_TRUE(runUntil([&] { return hidden->state == GMiniGameScene::EGS_PLAYING; }, 1000));

    // The cursor on the current item starts a one-pass trail towards it.
    ASSERT_TRUE(pointAt(hidden->currentItem()));
    ASSERT_TRUE(runUntil([&] { return hidden->hintTrail->isWalking(); }, 1000));
    EXPECT_EQ(320.f, hidden->hintTrail->speed);
    EXPECT_GE(3u, hidden->hintTrail->workingPath.size()) << "one pass of three points";

    std::vector<const BaseNode*> found;
    while (const BaseNode* item = hidden->currentItem()) {
        const bool hasPreview = hidden->previewNames.count(item->getName()) > 0;
        EXPECT_EQ(hasPreview, hidden->preview->getAtlasTexture() != nullptr) << item->getName().getString().c_str();
        // A picture gives the preview its size, centred on its place.
        if (hasPreview) {
            EXPECT_EQ(core::vector3df(96.f, 96.f, 0.f), hidden->preview->getBounds());
            EXPECT_EQ(core::vector2df(48.f, 48.f), hidden->preview->getPivotPoint());
        }
        const u32 index = hidden->index;
        ASSERT_TRUE(clickOn(item));
        ASSERT_TRUE(runUntil([&] { return hidden->index > index; }, 1000)) << item->getName().getString().c_str();
        EXPECT_FALSE(item->isVisible());
        found.push_back(item);
    }
    EXPECT_EQ(5u, found.size());
    EXPECT_EQ(hiddenExpertScore, hidden->score);
    ASSERT_NO_FATAL_FAILURE(expectStoredResult(*hidden, hidden2Location));
}

} // namespace
} // namespace quorvane

// The final credits as a player meets them: the whole game in process under
// its own Xvfb on its stepped clock, from the store of a player who won every
// location before the final level and keeps the tutorials off. The final
// level is opened from the map's Play, won by its levelsim script, and its
// results closed by mouse: the credits come up with their words drawn, and
// Back brings the main menu in. Only once: the flag is spent.
#include "tests/game/app/CampaignPlayerSupport.h"
#include "tests/game/app/PlayByMouseSupport.h"

#include "engine/platform/profiles/CProfileManager.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GGameLevelScene.h"
#include "game/nodes/GameNodeTypes.h"
#include "game/play/GGamePlayScene.h"
#include "game/screens/GMainMenuScene.h"
#include "game/screens/GMapScene.h"
#include "game/screens/GServiceLookup.h"
#include "tests/support/PreparedPlayer.h"
#include "tests/support/RgbImage.h"
#include "tools/levelsim/GLevelScript.h"

#include <string>

namespace quorvane {
namespace {

using namespace corvado;

class FinalCreditsAsDrawn : public testing::PlayByMouse {
protected:
    BaseNode* find(const c8* name, u32 depth = 8) const
    {
        return current() ? current()->findChild(CStringId(name), depth) : nullptr;
    }
    bool clickNamed(const c8* name)
    {
        BaseNode* node = find(name);
        EXPECT_NE(nullptr, node) << name << " on " << currentScreen();
        return node && clickOn(node);
    }
    bool waitFor(s32 kind, u32 maxMs = 20000)
    {
        const bool shown = runUntil([&] { return showing(kind); }, maxMs);
        EXPECT_TRUE(shown) << "screen " << kind << " did not show; " << currentScreen();
        return shown;
    }
    CProfileProperties* player() const { return CProfileManager::Instance().activeProfile; }

    // From the main menu to the final level's results, by the map's Play
    // and the level's script.
    void winTheFinalLevel()
    {
        ASSERT_TRUE(clickNamed("NewGameButton"));
        ASSERT_TRUE(waitFor(EGT_MAP_SCENE));
        GMapScene* map = nodeCast<GMapScene>(current());
        ASSERT_TRUE(map && map->playButton && map->playButton->isEnabled());
        ASSERT_TRUE(clickOn(map->playButton.get()));
        ASSERT_TRUE(waitFor(EGT_LEVEL_OBJECTIVES_SCENE));
        ASSERT_TRUE(clickNamed("OkButton"));
        ASSERT_TRUE(waitFor(EGT_GAME_PLAY_SCENE, 5000));
        GGamePlayScene* play = nodeCast<GGamePlayScene>(current());
        ASSERT_TRUE(play && play->getLevel());
        ASSERT_EQ(35, play->getLevelNumber());
        std::vector<std::string> refused;
        ASSERT_TRUE(winByScript(QUORVANE_CAMPAIGN_SCRIPTS "/level35.script", *play->getLevel(), refused))
            << "the final level";
    }
};

// The words of the final credits stand on the panel as it scrolls past the
// menu, drawn in the text's colour; Back brings the menu in, and the flag is
// spent in the store.
TEST_F(FinalCreditsAsDrawn, TheFinalLevelsResultsCloseToTheCreditsWithTheirWordsDrawnUnderXvfb)
{
    testing::SCampaignData data;
    ASSERT_TRUE(startGame(true, [&](CProfileProperties& values) {
        testing::setNewPlayerWithoutTutorials(values);
        ASSERT_TRUE(testing::readCampaignData(*device->getFileSystem(), data));
        testing::setPlayerWhoWon(21, data, values);
    }));
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    ASSERT_TRUE(waitFor(EGT_MAIN_MENU_SCENE));
    ASSERT_NO_FATAL_FAILURE(winTheFinalLevel());
    ASSERT_TRUE(player()->getBool("ShowFinalCredits"));
    ASSERT_TRUE(runFor(500));
    ASSERT_TRUE(clickNamed("OkButton"));

    ASSERT_TRUE(runUntil([&] { return current() && current()->getType() == EGT_MAIN_MENU_SCENE; }, 5000))
        << currentScreen();
    GMainMenuScene* menu = nodeCast<GMainMenuScene>(current());
    ASSERT_NE(nullptr, menu);
    ASSERT_TRUE(menu->clipNode && menu->clipNode->isVisible()) << "the credits scroll past";
    const BaseNode* panel = menu->clipNode->findChild(CStringId("ScrollPanel"), 1);
    ASSERT_NE(nullptr, panel);
    // Wholly on the screen, halfway through.
    ASSERT_TRUE(runUntil([&] { return panel->getAbsoluteTransform()[12] <= 380.f; }, 15000));
    ASSERT_TRUE(runFor(40));
    picture("final-credits");
    const test::SRgbImage shown = frame();
    const CDictionary* dictionary = findDictionary();
    ASSERT_NE(nullptr, dictionary);
    for (const char* name : {"Title", "Body"}) {
        SCOPED_TRACE(name);
        const TextNode* text = nodeCast<TextNode>(panel->findChild(CStringId(name), 1));
        ASSERT_NE(nullptr, text);
        EXPECT_TRUE(text->isVisible());
        const std::string key = core::stringc(text->getText().c_str()).c_str();
        ASSERT_GT(key.size(), 2u);
        EXPECT_FALSE(dictionary->lookup(key.substr(1, key.size() - 2).c_str()).empty()) << key;
        // The text's own colour (white) inside its box, on the teal panel.
        const core::matrix4& at = text->getAbsoluteTransform();
        const core::recti box{static_cast<s32>(at[12]), static_cast<s32>(at[13]),
                              static_cast<s32>(at[12] + text->getBounds().X),
                              static_cast<s32>(at[13] + text->getBounds().Y)};
        ASSERT_GE(box.UpperLeftCorner.X, 0);
        ASSERT_LE(box.LowerRightCorner.X, 1024);
        u32 lettered = 0;
        for (s32 y = box.UpperLeftCorner.Y; y < box.LowerRightCorner.Y; ++y)
            for (s32 x = box.UpperLeftCorner.X; x < box.LowerRightCorner.X; ++x) {
                const u32 c = shown.at(u32(x), u32(y));
                if (((c >> 16) & 0xff) > 220 && ((c >> 8) & 0xff) > 220 && (c & 0xff) > 220)
                    ++lettered;
            }
        EXPECT_LT(150u, lettered) << "pixels of the words drawn";
    }

    ASSERT_TRUE(menu->backButton && menu->backButton->isEnabled());
    ASSERT_TRUE(clickOn(menu->backButton.get()));
    ASSERT_TRUE(runFor(1000));
    EXPECT_FALSE(menu->clipNode->isVisible()) << "the menu came in";
    EXPECT_TRUE(showing(EGT_MAIN_MENU_SCENE));
    ASSERT_TRUE(closeWindow());
    CSharedRef<CProfileManager> stored = testing::readStoredPlayers(*device);
    ASSERT_TRUE(stored && stored->activeProfile);
    EXPECT_FALSE(stored->activeProfile->getBool("ShowFinalCredits")) << "only once";
}

} // namespace
} // namespace quorvane

// Money letters collected by a click on their icons, as a player clicks them:
// the whole game in process under its own Xvfb on the demo documents, every
// click an X mouse event at the middle of the letter's icon as drawn. On
// level 8 a letter comes by the level's own random events to a hostel of the
// lower row; on every place of the player's on every demo level (upper and
// lower rows, hotels showing their place's bonus mark) a letter is asked for
// as the tutorials ask for one, and collected by its icon.
#include "tests/game/app/CampaignPlayerSupport.h"
#include "tests/game/app/PlayByMouseSupport.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessages.h"
#include "game/model/GMoneyLetter.h"
#include "game/play/GGamePlayScene.h"
#include "game/screens/GMapLocationButton.h"
#include "game/screens/GMapScene.h"
#include "tests/support/PreparedPlayer.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;

using testing::areaOnScreen;

class LettersByIcon : public testing::PlayByMouse {
protected:
    void startAsPlayerWhoWon(s32 won)
    {
        ASSERT_TRUE(startGame(true, [&](CProfileProperties& player) {
            testing::setNewPlayerWithoutTutorials(player);
            ASSERT_TRUE(testing::readCampaignData(*device->getFileSystem(), data));
            testing::setPlayerWhoWon(won, data, player);
        }));
        if (!client.hasXTest())
            GTEST_SKIP() << "the X server has no XTEST";
        ASSERT_TRUE(runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000)) << currentScreen();
        ASSERT_TRUE(runFor(300));
    }
    // From the main menu by the map's location and Play, past the objectives.
    void enterLevel(s32 location)
    {
        ASSERT_TRUE(clickOn(current()->findChild(CStringId("NewGameButton"), 6)));
        ASSERT_TRUE(fastUntil([&] { return showing(EGT_MAP_SCENE); }, 20000)) << currentScreen();
        GMapScene* map = nodeCast<GMapScene>(current());
        ASSERT_NE(nullptr, map);
        ASSERT_LT(static_cast<size_t>(location), map->locations.size());
        ASSERT_TRUE(clickOn(map->locations[location].get()));
        ASSERT_TRUE(map->playButton && map->playButton->isEnabled()) << "location " << location;
        ASSERT_TRUE(clickOn(map->playButton.get()));
        ASSERT_TRUE(fastUntil([&] { return showing(EGT_LEVEL_OBJECTIVES_SCENE); }, 20000)) << currentScreen();
        ASSERT_TRUE(clickOn(current()->findChild(CStringId("OkButton"), 6)));
        ASSERT_TRUE(fastUntil([&] { return showing(EGT_GAME_PLAY_SCENE); }, 5000)) << currentScreen();
        ASSERT_NE(nullptr, playedLevel());
        ASSERT_TRUE(runFor(100));
    }
    void leaveToMainMenu()
    {
        ASSERT_TRUE(pressKey("Escape"));
        ASSERT_TRUE(fastUntil([&] { return showing(EGT_IN_GAME_MENU_SCENE); }, 3000)) << currentScreen();
        ASSERT_TRUE(clickOn(current()->findChild(CStringId("MainMenuButton"), 6)));
        ASSERT_TRUE(fastUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000)) << currentScreen();
        ASSERT_TRUE(runFor(300));
    }
    // The letter of the building, come up (after appearMs of its fade in),
    // collected by a click on the middle of its icon: the money added, the
    // selection kept.
    void collectByIcon(GBuildingNode* hotel, u32 appearMs = 400)
    {
        GGameLevelScene* level = playedLevel();
        ASSERT_NE(nullptr, level->findMoneyLetter(hotel));
        ASSERT_TRUE(runFor(appearMs));
        const BaseNode* letter = hotel->findChild(CStringId("MoneyLetter"), 1);
        ASSERT_NE(nullptr, letter);
        const BaseNode* icon = letter->findChild(CStringId("Icon"), 1);
        ASSERT_NE(nullptr, icon);
        const core::vector2di middle = areaOnScreen(icon).getCenter();
        const s32 amount = level->findMoneyLetter(hotel)->amount;
        const f32 money = level->money;
        GBuildingNode* selectedBefore = level->getSelectedBuilding();
        ASSERT_TRUE(client.movePointerTo(window(), middle.X, middle.Y) && runFor(20) && client.pressButton(1, true) &&
                    runFor(20) && client.pressButton(1, false));
        // The click is posted once the building's pressed look has played.
        runUntil([&] { return level->findMoneyLetter(hotel) == nullptr; }, 400);
        ASSERT_TRUE(runFor(20));
        EXPECT_EQ(nullptr, level->findMoneyLetter(hotel))
            << "not collected by a click at " << middle.X << "," << middle.Y;
        EXPECT_LE(money + static_cast<f32>(amount) - 1.f, level->money);
        EXPECT_EQ(selectedBefore, level->getSelectedBuilding()) << "the letter's click selects nothing";
    }

    testing::SCampaignData data;
};

TEST_F(LettersByIcon, ALetterOnLevel8IsCollectedByItsIconUnderXvfb)
{
    // Location 8 (level 8): its two hostels of the lower row get letters
    // from the level's own events, the first at 20 s.
    ASSERT_NO_FATAL_FAILURE(startAsPlayerWhoWon(7));
    ASSERT_NO_FATAL_FAILURE(enterLevel(8));
    GGameLevelScene* level = playedLevel();
    GBuildingNode* hostels[] = {building("Place4"), building("Place5")};
    GBuildingNode* lettered = nullptr;
    for (u32 ms = 0; !lettered; ms += fastStepMs) {
        ASSERT_LT(ms, 60000u) << "no letter came";
        for (GBuildingNode* hostel : hostels)
            if (hostel && level->findMoneyLetter(hostel))
                lettered = hostel;
        if (!lettered)
            ASSERT_TRUE(fastFor(fastStepMs));
    }
    // The other hostel selected first: the letter's click keeps it.
    GBuildingNode* other = lettered == hostels[0] ? hostels[1] : hostels[0];
    ASSERT_TRUE(clickOn(other));
    ASSERT_EQ(other, level->getSelectedBuilding());
    picture("letter-level8");
    ASSERT_NO_FATAL_FAILURE(collectByIcon(lettered));
}

TEST_F(LettersByIcon, EveryPlaceOfEveryDemoLevelGivesItsLetterToAClickOnTheIconUnderXvfb)
{
    // A player who won every location plays each business level once. Every
    // place of the player's that is not an attraction becomes a running
    // camping (the hotels stay; a lucky or unlucky place shows its bonus
    // mark); each hotel is then asked for a letter, which its icon collects.
    ASSERT_NO_FATAL_FAILURE(startAsPlayerWhoWon(23));
    u32 places = 0;
    u32 marked = 0;
    std::vector<s32> rows;
    for (size_t location = 0; location < data.locations.size(); ++location) {
        if (data.locations[location].rfind("level", 0) != 0)
            continue;
        SCOPED_TRACE(data.locations[location]);
        ASSERT_NO_FATAL_FAILURE(enterLevel(static_cast<s32>(location)));
        GGameLevelScene* level = playedLevel();
        if (!level->getLevelConfiguration()->modifierValues.canReceiveMoneyLetters) {
            ASSERT_NO_FATAL_FAILURE(leaveToMainMenu());
            continue;
        }
        const GBuildingType* camping = level->getBuildingsConfiguration()->findType(CStringId("Camping1"));
        ASSERT_NE(nullptr, camping);
        std::vector<GBuildingNode*> hotels;
        for (u32 i = 0; i < level->getBuildingCount(); ++i) {
            GBuildingNode* place = level->getBuilding(i);
            const GBuildingType* type = place->getBuildingType();
            // Letters come to the player's own hotels only.
            if (type->type == 1 || type->type == 2 || !place->isOwnedByThePlayer())
                continue;
            place->cancelSale();
            if (type->type != 0 || type->level < 1 || !place->isOperational()) {
                place->setBuildingType(camping, false);
                place->setTemplateName(camping->name);
                place->setCondition(EBC_NONE);
            }
            hotels.push_back(place);
        }
        // One hotel stands broken meanwhile, so that the level, its goals
        // met, does not end: the first while the others are clicked, then
        // the second while the first is.
        ASSERT_LE(2u, hotels.size());
        const auto letterByIcon = [&](GBuildingNode* hotel) {
            SCOPED_TRACE(hotel->getName().getString().c_str());
            ASSERT_TRUE(hotel->isOperational());
            core::array<CStringId> types;
            core::array<CStringId> names;
            names.push_back(hotel->getName());
            CSharedRef<GLetterRequestMessage> ask(new GLetterRequestMessage(
                types, names, core::vector2df(1.5f, 2.f), core::vector2df(200000000.f, 200000000.f)));
            level->handleMessage(ask.get());
            // One frame draws it in its place; the fade does not change a hit.
            ASSERT_NO_FATAL_FAILURE(collectByIcon(hotel, 20));
            ++places;
            const ControlNode* root = hotel->getTemplateRoot();
            const BaseNode* mark = root ? root->findChild(CStringId("SmileIcon"), 1) : nullptr;
            if (mark && mark->isVisible())
                ++marked;
            rows.push_back(static_cast<s32>(hotel->getPosition().Y));
        };
        hotels[0]->setCondition(EBC_BROKEN);
        level->recalculate();
        ASSERT_TRUE(runFor(20));
        for (size_t i = 1; i < hotels.size(); ++i)
            ASSERT_NO_FATAL_FAILURE(letterByIcon(hotels[i]));
        hotels[1]->setCondition(EBC_BROKEN);
        hotels[0]->setCondition(EBC_NONE);
        level->recalculate();
        ASSERT_NO_FATAL_FAILURE(letterByIcon(hotels[0]));
        ASSERT_TRUE(showing(EGT_GAME_PLAY_SCENE));
        picture("letters-" + data.locations[location]);
        ASSERT_NO_FATAL_FAILURE(leaveToMainMenu());
    }
    EXPECT_LT(40u, places);
    EXPECT_LT(0u, marked) << "hotels with a bonus mark among them";
    EXPECT_NE(std::find_if(rows.begin(), rows.end(), [](s32 y) { return y < 384; }), rows.end()) << "upper row";
    EXPECT_NE(std::find_if(rows.begin(), rows.end(), [](s32 y) { return y >= 384; }), rows.end()) << "lower row";
}

} // namespace
} // namespace quorvane

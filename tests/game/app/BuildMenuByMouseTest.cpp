// The first building as a player makes it: the whole game in process under its
// own Xvfb, every step an X mouse event at a point the live scene hits. New
// game and the objectives' OK, then a click on an empty place of the player
// opens the build menu (the other buildings' pictures stay as they were),
// "HotelsButton" the hotels list, its first item starts the camping's
// construction, and once it stands a click on it shows its card.
#include "tests/game/app/PlayByMouseSupport.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/TabSceneNode.h"
#include "engine/widgets/TextNode.h"
#include "game/app/GGameApplication.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/play/GGamePlayScene.h"
#include "tests/game/app/GameScreenSupport.h"
#include "tests/game/app/PointerTargets.h"
#include "tests/support/RgbImage.h"

#include <algorithm>
#include <cwctype>
#include <string>

namespace quorvane {
namespace {

using namespace corvado;

class BuildMenuByMouse : public testing::PlayByMouse {
protected:
    const BaseNode* find(const c8* name, u32 depth = 6) const
    {
        return current() ? current()->findChild(CStringId(name), depth) : nullptr;
    }

    // The share of the building's middle, half its size, that shows in both
    // frames alike (rain may cross it).
    static double sameShare(const test::SRgbImage& a, const test::SRgbImage& b, const GBuildingNode* building)
    {
        const core::vector3df at = building->getPosition();
        const core::vector3df size = building->getBounds();
        const core::recti middle(s32(at.X + size.X / 4), s32(at.Y + size.Y / 4), s32(at.X + size.X * 3 / 4),
                                 s32(at.Y + size.Y * 3 / 4));
        const double all = double(middle.getArea());
        return all > 0 ? 1. - test::changedIn(a, b, middle) / all : 0.;
    }
    GBuildingNode* emptyPlaceOfThePlayer(GGameLevelScene* level) const
    {
        for (u32 i = 0; i < level->getBuildingCount(); ++i) {
            GBuildingNode* building = level->getBuilding(i);
            if (building->isOwnedByThePlayer() && building->getBuildingType()->level == 0 && building->isVisible())
                return building;
        }
        return nullptr;
    }
};

TEST_F(BuildMenuByMouse, AnEmptyPlaceTheHotelsListAndItsFirstItemBuildACampingWhoseCardShowsUnderXvfb)
{
    ASSERT_TRUE(startGame(true, testing::setNewPlayerWithoutTutorials));
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    ASSERT_TRUE(runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000)) << currentScreen();
    ASSERT_TRUE(clickOn(find("NewGameButton")));
    ASSERT_TRUE(runUntil([&] { return showing(EGT_LEVEL_OBJECTIVES_SCENE); }, 10000)) << currentScreen();
    ASSERT_TRUE(clickOn(find("OkButton")));
    ASSERT_TRUE(runUntil([&] { return showing(EGT_GAME_PLAY_SCENE); }, 5000)) << currentScreen();
    GGamePlayScene* play = nodeCast<GGamePlayScene>(current());
    ASSERT_NE(nullptr, play);
    GGameLevelScene* level = play->getLevel();
    ASSERT_NE(nullptr, level);
    TabSceneNode* tabs = play->actionsTabScene.get();
    ASSERT_NE(nullptr, tabs);
    ASSERT_TRUE(runFor(500));

    GBuildingNode* place = emptyPlaceOfThePlayer(level);
    ASSERT_NE(nullptr, place);
    GBuildingNode* truckStation = level->getBuilding(level->getBuildingCount() - 1);
    ASSERT_EQ(CStringId("TruckStation"), truckStation->getBuildingType()->name);
    const test::SRgbImage unselected = frame();
    ASSERT_TRUE(clickOn(place));
    EXPECT_EQ(place, level->getSelectedBuilding());
    EXPECT_LT(0.9, sameShare(unselected, frame(), truckStation)) << "the truck station's picture shows on";
    ASSERT_TRUE(runUntil([&] { return !tabs->isSwitching(); }, 2000));
    ASSERT_EQ(GBuildMenu::emptyPlaceTab, tabs->getActiveTabIndex()) << "\"Tab10\"";

    ASSERT_TRUE(clickOn(tabs->getPage(GBuildMenu::emptyPlaceTab)->findChild(CStringId("HotelsButton"), 2)));
    ASSERT_TRUE(runUntil([&] { return !tabs->isSwitching(); }, 2000));
    ASSERT_EQ(GBuildMenu::EBK_HOTELS, tabs->getActiveTabIndex());
    ListNode* hotels = play->buildMenu.getList(GBuildMenu::EBK_HOTELS);
    ASSERT_NE(nullptr, hotels);
    ASSERT_GT(hotels->getElementCount(), 0u);
    const f32 moneyBefore = level->money;
    ASSERT_TRUE(clickOn(hotels->getElement(0)));
    ASSERT_EQ(1, place->getOperationState()) << "the construction started";
    EXPECT_EQ(CStringId("Camping1"), place->getBuildingType()->name);
    EXPECT_LT(level->money, moneyBefore);
    ASSERT_TRUE(runUntil([&] { return !tabs->isSwitching(); }, 2000));
    EXPECT_EQ(GBuildMenu::buildingTab, tabs->getActiveTabIndex()) << "\"Tab6\" shows the progress";
    EXPECT_TRUE(tabs->getPage(GBuildMenu::buildingTab)->findChild(CStringId("ProgressNode"), 1)->isVisible());

    // The camping is built in its build time of the level clock.
    ASSERT_TRUE(runUntil([&] { return place->getOperationState() == 0; }, 40000));
    EXPECT_EQ(CStringId("Camping1"), place->getBuildingType()->name);

    // Away to another empty place, then the camping itself.
    GBuildingNode* other = emptyPlaceOfThePlayer(level);
    ASSERT_NE(nullptr, other) << "the demo level has a second empty place of the player";
    ASSERT_NE(place, other);
    ASSERT_TRUE(clickOn(other));
    ASSERT_TRUE(runUntil([&] { return !tabs->isSwitching(); }, 2000));
    ASSERT_EQ(GBuildMenu::emptyPlaceTab, tabs->getActiveTabIndex());
    ASSERT_TRUE(clickOn(place));
    ASSERT_TRUE(runUntil([&] { return !tabs->isSwitching(); }, 2000));
    EXPECT_EQ(place, level->getSelectedBuilding());
    ASSERT_EQ(GBuildMenu::buildingTab, tabs->getActiveTabIndex()) << "the card of the built camping";
    const BaseNode* card = tabs->getPage(GBuildMenu::buildingTab)->findChild(CStringId("BuildingInfoNode"), 2);
    ASSERT_NE(nullptr, card);
    const TextNode* name = nodeCast<TextNode>(card->findChild(CStringId("NameText"), 1));
    ASSERT_NE(nullptr, name);
    std::wstring shown = name->getText().c_str();
    std::transform(shown.begin(), shown.end(), shown.begin(), ::towlower);
    EXPECT_NE(std::wstring::npos, shown.find(L"camping")) << std::string(shown.begin(), shown.end());
}

} // namespace
} // namespace quorvane

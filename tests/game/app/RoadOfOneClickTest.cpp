// The road of one click, headless: the whole game over a device of fake
// window, screen and clock with Irrlicht's NULL driver, on the demo assets.
// A left press and release handed to the device at a building's point pass
// both scene managers; the level's selection rises to the play screen, whose
// actions tab shows the building's card, or the build menu at an empty place.
#include "engine/core/SceneManager.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "engine/widgets/TabSceneNode.h"
#include "game/app/GGameApplication.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/play/GBuildMenu.h"
#include "game/play/GGamePlayScene.h"
#include "tests/engine/platform/device/DeviceTestSupport.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/game/app/PointerTargets.h"
#include "tests/support/PreparedPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;

// Each test gets its own temporary folder, player profile and running game. Game time is the fake
// clock's, which moves only inside runUntil, so a test that runs no passes sees nothing change on
// screen.
class RoadOfOneClick : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before the working folder changes below. It comes first because a failed ASSERT
        // ends SetUp early, yet TearDown still runs and needs a folder to go back to.
        savedFolder = std::filesystem::current_path();
        ::setenv("XDG_DATA_HOME", (folder.path() + "/data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        std::filesystem::create_directories(folder.path() + "/game");
        // The game runs with its working folder inside the temporary one, so relative paths to
        // assets reach the demo's through this link.
        std::filesystem::create_directory_symlink(std::string(QUORVANE_RUN_FOLDER) + "/assets",
                                                  folder.path() + "/game/assets");
        std::filesystem::current_path(folder.path() + "/game");
        testing::resetProfileStore();
        device = CSharedRef<CIrrDeviceLinux>(new CIrrDeviceLinux(SCreationParameters(), fake.make()));
        // The player must be written before app->init(). With the tutorial off, the clicks below
        // meet the plain screens.
        ASSERT_TRUE(testing::writePreparedPlayer(*device, testing::preparedPlayerName, [](CProfileProperties& player) {
            player.setInt("MaxUnlockedLevelIndex", -1);
            player.setInt("LevelIndex", 0);
            player.setBool("ShowTutorialOn", false);
        }));
        app = CSharedRef<GGameApplication>(new GGameApplication);
        ASSERT_TRUE(app->init());
        device->startFrameLoop();
    }
    void TearDown() override
    {
        // Reverse of the order in SetUp: the game goes while its device still exists, and the
        // working folder moves back out of the temporary one last.
        app.reset();
        device.reset();
        testing::resetProfileStore();
        std::filesystem::current_path(savedFolder);
    }

    bool runUntil(const std::function<bool()>& condition, u32 maxMs)
    {
        // The condition is tested before each pass and once more after the last, so one that
        // already holds costs no time. With maxMs 30, passes run at 0, 10 and 20, and at 30 a
        // final failed test returns false. A device that ends its loop also gives false.
        for (u32 ms = 0; !condition(); ms += 10) {
            if (ms >= maxMs)
                return false;
            fake.clock->advance(10);
            if (!device->runOnePass())
                return false;
        }
        return true;
    }
    void runFor(u32 ms)
    {
        // A condition that never holds uses up the whole time, rounded up to whole passes: 25 ms
        // runs three. The result is dropped, so a stopped device goes unnoticed here.
        runUntil([] { return false; }, ms);
    }
    SceneManager* screens() const { return app->getScreenSceneManager(); }
    SceneNode* current() const { return screens()->getCurrentScene(); }
    GGameLevelScene* playedLevel() const
    {
        return nodeCast<GGameLevelScene>(app->getLevelSceneManager()->getCurrentScene());
    }
    bool showing(s32 kind) const
    {
        const SceneNode* scene = current();
        // A screen still in transition does not count, so clicks wait until it has settled.
        return scene && scene->isKindOf(kind) && !screens()->isInTransition(scene);
    }

    void send(EOsEventType type, const core::vector2di& at)
    {
        COsEvent event;
        event.type = type;
        event.x = at.X;
        event.y = at.Y;
        event.button = type == EOET_MOUSE_MOVE ? EOMB_NONE : EOMB_LEFT;
        device->handleOsEvent(event);
        // Three passes follow each event, so a press and its release are never handed over in the
        // same pass.
        runFor(30);
    }
    void clickOn(const BaseNode* node)
    {
        // A failed ASSERT leaves only this method, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        core::vector2di at;
        ASSERT_TRUE(testing::pointOn(current(), playedLevel(), node, at))
            << "no point hits " << (node ? node->getName().getString().c_str() : "null");
        send(EOET_MOUSE_MOVE, at);
        // A player looks at what appeared before pressing it.
        for (const BaseNode* walk = node; walk; walk = walk->getParent()) {
            // Only the nearest control counts, node itself included. It is given just the time it
            // still lacks of pressSettleMs; with no control up the chain, nothing is waited for.
            if (const ControlNode* control = nodeCast<ControlNode>(const_cast<BaseNode*>(walk))) {
                const u32 standing = control->getStandingMs();
                if (standing < ControlNode::pressSettleMs)
                    runFor(ControlNode::pressSettleMs - standing);
                break;
            }
        }
        send(EOET_BUTTON_DOWN, at);
        send(EOET_BUTTON_UP, at);
        runFor(200);
    }

    // Members are destroyed from the last to the first, so the fake platform outlives the device
    // made from it, and the folder outlives them all.
    corvado::testing::CTempFolder folder;
    std::filesystem::path savedFolder;
    test::FakePlatform fake;
    CSharedRef<CIrrDeviceLinux> device;
    CSharedRef<GGameApplication> app;
};

TEST_F(RoadOfOneClick, AClickOnABuildingShowsItsCardAndOnAnEmptyPlaceTheBuildMenu)
{
    // Limits are in fake milliseconds: 20000 means at most 2000 passes, however long they really
    // take.
    ASSERT_TRUE(runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000));
    ASSERT_NO_FATAL_FAILURE(clickOn(current()->findChild(CStringId("NewGameButton"), 6)));
    ASSERT_TRUE(runUntil([&] { return showing(EGT_LEVEL_OBJECTIVES_SCENE); }, 10000));
    ASSERT_NO_FATAL_FAILURE(clickOn(current()->findChild(CStringId("OkButton"), 6)));
    ASSERT_TRUE(runUntil([&] { return showing(EGT_GAME_PLAY_SCENE); }, 5000));
    GGamePlayScene* play = nodeCast<GGamePlayScene>(current());
    ASSERT_NE(nullptr, play);
    GGameLevelScene* level = play->getLevel();
    ASSERT_NE(nullptr, level);
    TabSceneNode* tabs = play->actionsTabScene.get();
    ASSERT_NE(nullptr, tabs);
    runFor(500);

    // Two empty places of the player; on the second a camping stands.
    std::vector<GBuildingNode*> places;
    for (u32 i = 0; i < level->getBuildingCount(); ++i) {
        GBuildingNode* building = level->getBuilding(i);
        if (building->isVisible() && building->isOwnedByThePlayer() && building->getBuildingType()->level == 0)
            places.push_back(building);
    }
    ASSERT_GE(places.size(), 2u) << "the demo level has two empty places of the player";
    GBuildingNode* empty = places[0];
    GBuildingNode* built = places[1];
    const GBuildingType* camping = app->getBuildingsConfiguration()->findType(CStringId("Camping1"));
    ASSERT_NE(nullptr, camping);
    // Set directly on the building, without going through the build menu, whose opening is what
    // the test checks.
    built->setBuildingType(camping, false);
    runFor(100);

    // The built place comes first, so the second click must change both the selection and the tab
    // left by the first.
    const struct {
        GBuildingNode* building;
        s32 tab;
    } roads[] = {{built, GBuildMenu::buildingTab}, {empty, GBuildMenu::emptyPlaceTab}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.building->getBuildingType()->name.getString().c_str());
        ASSERT_NO_FATAL_FAILURE(clickOn(road.building));
        // The tab is read only once the switch has ended.
        ASSERT_TRUE(runUntil([&] { return !tabs->isSwitching(); }, 2000));
        EXPECT_EQ(road.building, level->getSelectedBuilding());
        EXPECT_EQ(road.tab, tabs->getActiveTabIndex());
    }
}

} // namespace
} // namespace quorvane

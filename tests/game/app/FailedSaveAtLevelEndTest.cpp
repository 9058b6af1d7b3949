// A save that fails when a level ends (a file-size limit below the profile
// store's size): the player is told in the box over the achievement popup
// that follows, as at any other failed save; the box stays until it is
// answered, then the popup and the results come. The whole
// game in process under its own Xvfb; the level is ended by the developer
// key, as the weather test reaches its rain.
#include "tests/support/InProcessGame.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "engine/widgets/MessageBoxNode.h"
#include "game/app/GGameApplication.h"
#include "game/nodes/GameNodeTypes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/XmlReadingFixture.h"

#include <algorithm>
#include <string>

namespace quorvane {
namespace {

using namespace corvado;

constexpr const c8* developerSequence = "zxcvbnml";
const char* const told = "The player is told that the progress cannot be saved";

class FailedSaveAtLevelEnd : public testing::InProcessGame {
protected:
    const BaseNode* find(const c8* name, u32 depth = 6) const
    {
        return current() ? current()->findChild(CStringId(name), depth) : nullptr;
    }
    size_t timesLogged(const std::string& text) const
    {
        return static_cast<size_t>(std::count_if(log.lines.begin(), log.lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }

    fixtures::LogCapture log;
};

TEST_F(FailedSaveAtLevelEnd, TheBoxShowsOverTheNextScreenAndIsAnsweredUnderXvfb)
{
    // One first completion short of an achievement: its popup comes first.
    ASSERT_TRUE(startGame(true, [](CProfileProperties& player) {
        testing::setNewPlayerWithoutTutorials(player);
        player.setString("AchievementsProgress", "1;0;0;0;0;0;0;0;0;0;34;0");
    }));
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    ASSERT_TRUE(runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000)) << currentScreen();
    ASSERT_TRUE(enterFirstLevelAsDeveloper(developerSequence)) << currentScreen();
    ASSERT_TRUE(runFor(500));
    ASSERT_EQ(0u, timesLogged(told));

    corvado::test::CFileSizeLimit limit(64);
    ASSERT_TRUE(pressKey("e"));
    ASSERT_TRUE(runUntil([&] { return timesLogged(told) > 0; }, 10000)) << currentScreen();
    // The box stays up over whatever screen came until it is answered.
    ASSERT_TRUE(runFor(3000));
    ASSERT_TRUE(showing(ENT_MESSAGE_BOX_NODE)) << currentScreen();
    const MessageBoxNode* box = nodeCast<MessageBoxNode>(current());
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(core::stringw(L"%Profile_CannotSave%"), box->getBody());
    ASSERT_TRUE(clickOn(box->getButton(0)));
    ASSERT_TRUE(runUntil([&] { return showing(EGT_ACHIEVEMENT_UNLOCKED_SCENE); }, 2000)) << currentScreen();
    ASSERT_TRUE(clickOn(find("OkButton")));
    ASSERT_TRUE(runUntil([&] { return showing(EGT_LEVEL_COMPLETED_SCENE); }, 20000)) << currentScreen();
    EXPECT_EQ(1u, timesLogged(told));
}

} // namespace
} // namespace quorvane

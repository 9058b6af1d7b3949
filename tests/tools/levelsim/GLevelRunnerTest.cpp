// The headless runner on the demo level "levels/level1": it loads and binds
// every place, the places start on the level scene's clock with their
// setting and finished pictures, and the days end at the steps the level
// clock's f32 sums give.
#include "engine/core/CEngineLog.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/ControlNode.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/device/IDevice.h"
#include "engine/widgets/SpriteNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessage.h"
#include "game/model/GLevelConfiguration.h"
#include "tests/support/ScratchHome.h"
#include "tests/tools/levelsim/ScratchLevelAssets.h"
#include "tools/levelsim/GLevelRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;

struct SLogLine {
    s32 level;
    std::string text;
    std::string hint;
};

class LevelRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.make());
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            log.push_back(SLogLine{level, text ? text : "", hint ? hint : ""});
        });
        options.assetsFolder = QUORVANE_SOURCE_ASSETS;
        options.level = "level1";
        options.seed = 1;
    }
    void TearDown() override { CEngineLog::Instance().setSink(nullptr); }

    std::vector<std::string> errors() const
    {
        std::vector<std::string> found;
        for (const SLogLine& line : log)
            if (line.level >= 2)
                found.push_back(line.text + " [" + line.hint + "]");
        return found;
    }

    // The steps at which a day-ended message rose above the level.
    static std::vector<u32> dayEndSteps(const GLevelRunner& runner)
    {
        std::vector<u32> found;
        for (const SRecordedMessage& message : runner.getMessages())
            if (message.type == EGM_DAY_ENDED && !message.atLevel)
                found.push_back(message.step);
        return found;
    }

    test::CScratchHome home;
    std::vector<SLogLine> log;
    SLevelRunOptions options;
};

TEST_F(LevelRunner, LoadsTheDemoLevelAndBindsEveryPlace)
{
    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options));
    GGameLevelScene* level = runner.getLevel();
    ASSERT_NE(nullptr, level);
    EXPECT_EQ(level, runner.getSceneManager()->getCurrentScene());
    ASSERT_NE(nullptr, level->getLevelConfiguration());
    EXPECT_EQ(core::stringw(L"1"), level->getLevelConfiguration()->name);
    // The scores' "level1" entry.
    EXPECT_EQ(150, level->getLevelConfiguration()->levelTime);
    ASSERT_NE(nullptr, level->getCargosNode());
    ASSERT_NE(nullptr, level->getBuildingsNode());

    const struct {
        const char* name;
        const char* type;
        bool owned;
        s32 luckiness;
        s32 condition;
    } places[] = {
        {"Place1", "BuildingPlace", true, 1, 0},  {"Place2", "BuildingPlace", true, -1, 0},
        {"Place3", "BuildingPlace", true, 0, 0},  {"Place4", "Camping1", true, 0, 0},
        {"Place5", "Garden", false, 0, 0},        {"Place6", "TruckStation", false, 0, 0},
    };
    ASSERT_EQ(6u, level->getBuildingCount());
    for (u32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(places[i].name);
        const GBuildingNode* place = level->getBuilding(i);
        ASSERT_NE(nullptr, place);
        EXPECT_EQ(CStringId(places[i].name), place->getName());
        EXPECT_EQ(level, place->getLevel());
        EXPECT_EQ(level->getLevelConfiguration(), place->getLevelConfiguration());
        ASSERT_NE(nullptr, place->getBuildingType());
        EXPECT_EQ(CStringId(places[i].type), place->getBuildingType()->name);
        EXPECT_EQ(places[i].owned, place->isOwnedByThePlayer());
        EXPECT_EQ(places[i].luckiness, place->getLuckinessType());
        EXPECT_EQ(places[i].condition, place->getCondition());
    }
    const BaseNode* pedestrians = level->findChild(CStringId("Pedestrians"), 1);
    ASSERT_NE(nullptr, pedestrians);
    EXPECT_FALSE(pedestrians->isVisible());
    runner.run(100);
    EXPECT_EQ(std::vector<std::string>(), errors());
}

TEST_F(LevelRunner, ActivatedPlacesRunOnTheLevelClockAndShowTheirSetting)
{
    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options));
    runner.step();
    GGameLevelScene* level = runner.getLevel();
    CTimersManager* levelClock = level->getTimersManager();
    ASSERT_NE(nullptr, levelClock);
    EXPECT_NE(runner.getTimersManager(), levelClock);
    EXPECT_EQ(levelClock, static_cast<CTimerCallback*>(level)->getManager());
    for (u32 i = 0; i < level->getBuildingCount(); ++i) {
        GBuildingNode* place = level->getBuilding(i);
        SCOPED_TRACE(place->getName().getString().c_str());
        EXPECT_EQ(levelClock, static_cast<CTimerCallback*>(place)->getManager());
        const ControlNode* picture = place->getTemplateRoot();
        ASSERT_NE(nullptr, picture);
        // "Setting1" tints the ground, "Done" shows the picture.
        const BaseNode* ground = picture->findChild(CStringId("Ground"), 1);
        const BaseNode* shown = picture->findChild(CStringId("Picture"), 1);
        ASSERT_NE(nullptr, ground);
        ASSERT_NE(nullptr, shown);
        EXPECT_EQ(0xffc8ecb0u, ground->getTintColor().color);
        EXPECT_TRUE(shown->isVisible());
        // Another owner's picture is greyed ("NotOwned").
        EXPECT_EQ(place->isOwnedByThePlayer() ? 0xffffffffu : 0xffc0c0c0u, shown->getTintColor().color);
    }
}

TEST_F(LevelRunner, ThreeDaysEndAtTheStepsOfTheLevelClock)
{
    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options));
    const s32 dayLength = runner.getLevel()->getLevelConfiguration()->dayLength;
    ASSERT_LT(0, dayLength);
    // The clock ticks every second step (20 ms), summing 20 x 0.001 in f32;
    // the day ends on the tick that reaches DayLength, and its message,
    // posted to the level's parent, arrives with the scene manager's next
    // delivery, one step later.
    std::vector<u32> expected;
    f32 dayTimer = 0.f;
    for (u32 step = 2; expected.size() < 3; step += 2) {
        dayTimer += 20 * 0.001f;
        if (dayTimer >= dayLength) {
            dayTimer = 0.f;
            expected.push_back(step + 1);
        }
    }
    runner.run((expected.back() + 10) * GLevelRunner::stepMs);
    EXPECT_EQ(expected, dayEndSteps(runner));
    u32 dayLines = 0;
    for (const std::string& line : runner.getLines())
        dayLines += line.find(" day ") != std::string::npos;
    EXPECT_EQ(3u, dayLines);
    EXPECT_EQ(std::vector<std::string>(), errors());
}

// The campaign's big level before the last raises a request of every kind
// in its first 65 s.
TEST_F(LevelRunner, EveryKindOfRequestReachesTheLevelAndIncomeIsHeardOnEveryWorkingDay)
{
    options.level = "level20";
    // Drawn every step: the nodes that set themselves up when first drawn
    // draw their random numbers where this run's days expect them.
    options.renderEvery = 1;
    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options));
    runner.run(65000);
    std::vector<s32> kinds;
    for (const SRecordedMessage& message : runner.getMessages())
        if (message.atLevel && std::find(kinds.begin(), kinds.end(), message.type) == kinds.end())
            kinds.push_back(message.type);
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ((std::vector<s32>{EGM_SELL_BUILDING_REQUEST, EGM_BROKEN_BUILDING_REQUEST, EGM_DIRTY_BUILDING_REQUEST,
                                EGM_LETTER_REQUEST, EGM_RAIN}),
              kinds);
    // Its hotels earn every day, and every day's end is heard.
    EXPECT_EQ(static_cast<std::ptrdiff_t>(dayEndSteps(runner).size()),
              std::count(runner.getCues().begin(), runner.getCues().end(), CStringId("Income")));
    EXPECT_LT(5u, dayEndSteps(runner).size());
}

// Counts the render messages the device delivers.
class CRepaintCounter : public IEventHandler {
public:
    CRepaintCounter() { mask = EEC_FLOW; }
    bool handleMessage(CEvent* msg) override
    {
        repaints += msg && msg->getType() == EET_REPAINT;
        return false;
    }
    u32 repaints = 0;
};

TEST_F(LevelRunner, AFrameIsDrawnAfterEveryTwentyStepsOrAsManyAsAsked)
{
    for (const u32 every : {20u, 1u, 7u}) {
        SCOPED_TRACE(every);
        GLevelRunner runner;
        options.renderEvery = every;
        ASSERT_TRUE(runner.load(options));
        CSharedRef<CRepaintCounter> counter(new CRepaintCounter);
        IDevice::Instance().addMessageReceiver(counter.get(), -5);
        runner.run(1000);
        IDevice::Instance().removeMessageReceiver(counter.get());
        EXPECT_EQ(100u / every, counter->repaints);
    }
}

TEST_F(LevelRunner, AMissingLevelDocumentFailsTheLoadWithALogLine)
{
    options.level = "nolevel";
    GLevelRunner runner;
    EXPECT_FALSE(runner.load(options));
    EXPECT_EQ(nullptr, runner.getLevel());
    runner.step();
    EXPECT_EQ(0u, runner.getStepCount());
    ASSERT_FALSE(errors().empty());
}

// The final level stands at the map's location 22 though its number is 35:
// a bought upgrade works there only from its Level on, counted by the
// location the map plays it at (an upgrade of Level 25 is not yet in effect).
TEST_F(LevelRunner, TheFinalLevelsUpgradesCountFromItsMapLocation)
{
    namespace fs = std::filesystem;
    const fs::path demo(QUORVANE_SOURCE_ASSETS);
    const fs::path assets = fs::path(home.path()) / "assets";
    fs::create_directories(assets);
    levelsimtest::linkDemoSharedFolders(demo, assets);
    fs::remove(assets / "levels" / "common");
    fs::copy(demo / "levels" / "common", assets / "levels" / "common", fs::copy_options::recursive);
    for (const char* folder : {"level1", "level35"})
        fs::create_directory_symlink(demo / "levels" / folder, assets / "levels" / folder);
    std::string upgrades;
    {
        std::ifstream in(demo / "levels" / "common" / "UpgradesConfiguration.xml");
        upgrades.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string late = "  <Upgrade>\n    <Name Value=\"Late\"/>\n    <Price Value=\"100\"/>\n"
                             "    <Level Value=\"25\"/>\n    <LevelModifiers>\n"
                             "      <Modifier Type=\"GuestsCountM\" Value=\"2\"/>\n    </LevelModifiers>\n"
                             "  </Upgrade>\n";
    upgrades.insert(upgrades.rfind("</UpgradesConfiguration>"), late);
    std::ofstream(assets / "levels" / "common" / "UpgradesConfiguration.xml") << upgrades;

    const auto guestsWith = [&](const std::vector<std::string>& bought) {
        SLevelRunOptions run = options;
        run.assetsFolder = assets.string();
        run.level = "level35";
        run.bought = bought;
        GLevelRunner runner;
        EXPECT_TRUE(runner.load(run));
        runner.run(100);
        return runner.getLevel() ? runner.getLevel()->guests : -1;
    };
    const s32 guests = guestsWith({});
    EXPECT_LT(0, guests);
    EXPECT_EQ(guests, guestsWith({"Late"}));
    EXPECT_EQ(std::vector<std::string>(), errors());
}

} // namespace
} // namespace quorvane

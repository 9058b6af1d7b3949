// A script driving the demo level in process: each command's line at its
// time and with its answer, a refused command changing nothing, and the
// scripts the runner cannot read.
#include "engine/core/CEngineLog.h"
#include "game/model/GBuildingNode.h"
#include "engine/core/SceneManager.h"
#include "game/model/GGameLevelScene.h"
#include "tests/support/ScratchHome.h"
#include "tools/levelsim/GLevelRunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;

class LevelScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.make());
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            if (level >= 2)
                errors.push_back(std::string(text ? text : "") + ": " + (hint ? hint : ""));
        });
        options.assetsFolder = QUORVANE_SOURCE_ASSETS;
        options.level = "level1";
        options.seed = 1;
        options.scriptFile = home.path() + "/run.script";
    }
    void TearDown() override { CEngineLog::Instance().setSink(nullptr); }

    void write(const std::string& text) const { std::ofstream(options.scriptFile) << text; }
    std::vector<std::string> commandLines(const GLevelRunner& runner) const
    {
        std::vector<std::string> found;
        for (const std::string& line : runner.getLines())
            if (line.find(" cmd ") != std::string::npos)
                found.push_back(line);
        return found;
    }

    test::CScratchHome home;
    SLevelRunOptions options;
    std::vector<std::string> errors;
};

TEST_F(LevelScript, EachCommandIsALineAtItsTimeAndARefusedOneChangesNothing)
{
    write("# the demo's first moves\n"
          "100 build Place1 Camping1\n"
          "100   build Place1   Camping1   # the place is being built already\n"
          "95 condition Place4 1\n"
          "205 repair Place4\n"
          "250 clean Place4   # a camping has no clean button, and it is being repaired\n"
          "300 workers 0\n");
    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options)) << (errors.empty() ? "" : errors[0]);
    GGameLevelScene* level = runner.getLevel();
    runner.run(90);
    EXPECT_TRUE(commandLines(runner).empty());
    runner.run(10);
    EXPECT_EQ(6000.f - 4000.f, level->money);
    EXPECT_EQ(EBO_CONSTRUCTION, level->getBuilding(0)->getOperationState());
    const f32 materials = level->materials;
    const s32 workers = level->freeWorkers;
    const u32 operations = level->getOperationCount();
    runner.run(200);
    EXPECT_EQ(operations + 1, level->getOperationCount()) << "the repair";
    EXPECT_LT(level->materials, materials);
    EXPECT_LT(level->freeWorkers, workers);
    runner.run(100);
    EXPECT_EQ(-1.f, level->workersDeliveryCountdown) << "50,000 is more than the level has";
    EXPECT_EQ((std::vector<std::string>{
                  "     10       100 cmd   condition Place4 1 true",
                  "     10       100 cmd   build Place1 Camping1 true",
                  "     10       100 cmd   build Place1 Camping1 refused: not an empty place of the player",
                  "     21       210 cmd   repair Place4 true",
                  "     25       250 cmd   clean Place4 refused: an operation is running",
                  "     30       300 cmd   workers 0 refused: not enough money",
              }),
              commandLines(runner));
    EXPECT_TRUE(errors.empty()) << errors[0];
}

// The build menu lists a type only where the level and the bought upgrades
// allow it at the location, in the list of its kind, on an empty place of
// the player: any other build line is refused with the reason and changes
// nothing.
TEST_F(LevelScript, ABuildTheMenuDoesNotListIsRefusedWithItsReason)
{
    const struct {
        const char* level;
        const char* line;
        const char* answer;
    } cases[] = {
        {"level1", "build Place3 Cafe", "refused: the build menu's list is closed"},
        {"level1", "build Place3 Hostel1", "refused: not listed by the build menu"},
        {"level1", "build Place3 Camping2", "refused: not listed by the build menu"},
        {"level1", "build Place4 Camping1", "refused: not an empty place of the player"},
        {"level1", "build Place6 Camping1", "refused: not an empty place of the player"},
        {"level2", "build Place3 Cafe", "refused: the build menu's list is closed"},
        {"level1", "build Place3 Camping1", "true"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.level) + ": " + testCase.line);
        write(std::string("100 ") + testCase.line + "\n");
        options.level = testCase.level;
        GLevelRunner runner;
        ASSERT_TRUE(runner.load(options)) << (errors.empty() ? "" : errors[0]);
        GGameLevelScene* level = runner.getLevel();
        runner.run(90);
        const f32 money = level->money;
        const u32 operations = level->getOperationCount();
        runner.run(10);
        const std::vector<std::string> lines = commandLines(runner);
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(std::string("     10       100 cmd   ") + testCase.line + " " + testCase.answer, lines[0]);
        if (std::string(testCase.answer) != "true") {
            EXPECT_EQ(money, level->money);
            EXPECT_EQ(operations, level->getOperationCount());
        }
    }
    EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST_F(LevelScript, AScriptItCannotReadFailsTheLoadNamingTheLine)
{
    const struct {
        const char* what;
        const char* line;
    } cases[] = {
        {"an unknown command", "100 demolish Place1"},
        {"an unknown place", "100 repair Place9"},
        {"an unknown type", "100 build Place1 Castle"},
        {"a missing argument", "100 feature Place4"},
        {"an extra argument", "100 serve Place4 now"},
        {"no time", "build Place1 Camping1"},
        {"a negative time", "-5 repair Place4"},
        {"an offer past the list", "100 workers 4"},
        {"a switch that is neither", "100 tutorial maybe"},
        {"a reversed range", "100 rain 900 100"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        write(std::string("50 condition Place4 5\n") + testCase.line + "\n");
        errors.clear();
        GLevelRunner runner;
        EXPECT_FALSE(runner.load(options));
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ("Unable to read the script line: " + options.scriptFile + ":2: " + testCase.line, errors[0]);
    }

    options.scriptFile = home.path() + "/none.script";
    errors.clear();
    GLevelRunner runner;
    EXPECT_FALSE(runner.load(options));
    EXPECT_EQ((std::vector<std::string>{"Unable to open the script: " + options.scriptFile}), errors);
}

// A queued message holds its receiver, the level's manager: a run that ends
// right after a post still lets the manager and the level go.
TEST_F(LevelScript, ARunEndingRightAfterAPostLetsTheManagerAndTheLevelGo)
{
    options.scriptFile.clear();
    CSharedRef<GGameLevelScene> level;
    CSharedRef<SceneManager> manager;
    {
        GLevelRunner runner;
        ASSERT_TRUE(runner.load(options));
        runner.run(20);
        level = CSharedRef<GGameLevelScene>::share(runner.getLevel());
        manager = CSharedRef<SceneManager>::share(runner.getSceneManager());
        level->recalculate();
        ASSERT_GT(manager->getQueuedMessageCount(), 0u);
    }
    EXPECT_EQ(0u, manager->getQueuedMessageCount());
    EXPECT_EQ(1, manager->getReferenceCount());
    EXPECT_EQ(1, level->getReferenceCount());
}

} // namespace
} // namespace quorvane

// A script driving the demo level in process: each command's line at its
// time and with its answer, a refused command changing nothing, and the
// scripts the runner cannot read.
#include "engine/core/CEngineLog.h"
#include "game/model/GBuildingNode.h"
#include "engine/core/SceneManager.h"
#include "game/model/GGameLevelScene.h"
#include "tests/support/ScratchHome.h"
#include "tools/levelsim/GLevelRunner.h"
#include "tools/levelsim/GLevelScript.h"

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

// A NUL or another control byte inside a line is no command: the load fails
// naming the file, the line and the byte. A line ending in CR LF reads.
TEST_F(LevelScript, AControlByteInALineFailsTheLoadNamingFileLineAndByte)
{
    const struct {
        const char* what;
        std::string line;
        const char* where;
    } cases[] = {
        {"a NUL", std::string("100 repair\0 Place4", 18), ":2: byte 0x00 at column 11"},
        {"an escape", "100 repair Place4\x1b[2J", ":2: byte 0x1b at column 18"},
        {"a DEL", "\x7f" "100 repair Place4", ":2: byte 0x7f at column 1"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        write("50 condition Place4 5\r\n" + testCase.line + "\n");
        errors.clear();
        GLevelRunner runner;
        EXPECT_FALSE(runner.load(options));
        EXPECT_EQ((std::vector<std::string>{"The script line holds a control byte: " + options.scriptFile +
                                            testCase.where}),
                  errors);
    }
    write("50 condition Place4 5\r\n\t100 repair Place4\r\n");
    errors.clear();
    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options)) << errors[0];
    EXPECT_EQ(2u, runner.getScript().getCommandCount());
}

// The script is read again as it runs, a command ahead, a part at a time: a
// line that no longer reads stops the commands with an error naming it; the
// ones before it ran.
TEST_F(LevelScript, ALineThatNoLongerReadsWhileTheScriptRunsStopsItsCommands)
{
    // A comment longer than what the reader reads at a time puts the last
    // line beyond the part read so far.
    const std::string start =
        "50 condition Place4 5\n100 repair Place4\n200 clean Place4\n# " + std::string(100000, 'x') + "\n";
    write(start + "300 clean Place4\n");
    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options)) << errors[0];
    runner.run(100);
    ASSERT_EQ(2u, commandLines(runner).size());
    write(start + "300 demolish Place4\n");
    runner.run(300);
    EXPECT_TRUE(runner.getScript().hasFailed());
    EXPECT_EQ(3u, commandLines(runner).size());
    EXPECT_EQ((std::vector<std::string>{"The script changed while it ran; its line no longer reads: " +
                                        options.scriptFile + ":5"}),
              errors);
}

// collect is the player's click on the letter he sees: refused with none on
// the map, it brings the letter's money as a click on its building does, and
// the letter is gone.
TEST_F(LevelScript, CollectTakesTheLetterOnTheMapAsAClickOnItsBuildingDoes)
{
    options.scriptFile.clear();
    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options));
    GGameLevelScene& level = *runner.getLevel();
    SScriptCommand collect;
    collect.verb = "collect";
    const float startMoney = level.money;
    const SCommandAnswer none = GLevelScript::apply(collect, level);
    EXPECT_FALSE(none.done);
    ASSERT_NE(nullptr, none.refusal);
    EXPECT_STREQ("no money letter on the map", none.refusal);
    EXPECT_EQ(startMoney, level.money);

    for (u32 ms = 0; ms < 120000 && level.getMoneyLetterCount() == 0; ms += GLevelRunner::stepMs)
        runner.step();
    ASSERT_EQ(1u, level.getMoneyLetterCount()) << "no letter within two minutes";
    const GMoneyLetter* letter = level.getMoneyLetter(0);
    const float before = level.money;
    const s32 amount = letter->amount;
    ASSERT_LT(0, amount);
    const SCommandAnswer taken = GLevelScript::apply(collect, level);
    EXPECT_TRUE(taken.done);
    EXPECT_EQ(nullptr, taken.refusal);
    EXPECT_EQ(before + amount, level.money);
    EXPECT_EQ(0u, level.getMoneyLetterCount());
    EXPECT_STREQ("no money letter on the map", GLevelScript::apply(collect, level).refusal);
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

// The campaign's balance, one case per business level: the good play
// (campaign/<level>.expert.script, the fastest win found, collecting the
// money letters as they come) wins within 50 to 85 % of the level's Time on
// seeds 1 to 5; the plain play (<level>.script, a newcomer's order and pace:
// no command sooner than 10 s after the one before, no letter collected, no
// upgrade the map does not ask for) wins, and from the sixth level on misses
// the Time; both win again with every command 30 s and 90 s later; the
// starting money pays for at most half of what the good play spends until
// it wins; and a letter brings at most two days of the level's income as it
// stands when the letter is collected. The wins are levelsim runs, each a
// program of its own; the spending and the letters are measured in process,
// the money before and after each command.
#include "engine/core/TextUtils.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GUpgrade.h"
#include "game/model/GUpgradesConfiguration.h"
#include "tests/tools/levelsim/CampaignLevels.h"
#include "tests/tools/levelsim/LevelRunFixture.h"
#include "tests/tools/levelsim/LevelsimProgram.h"
#include "tools/levelsim/GLevelScript.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace quorvane {
namespace levelsimtest {
namespace {

using namespace corvado;
namespace fs = std::filesystem;

const fs::path campaignAssets(QUORVANE_SOURCE_ASSETS);
const fs::path campaignScripts = fs::path(QUORVANE_LEVELSIM_FIXTURES) / "campaign";

constexpr double fastestShare = 0.50;
constexpr double slowestShare = 0.85;
constexpr u32 newcomerPauseMs = 10000;
const u32 lateShiftsMs[] = {30000, 90000};
const u32 seeds[] = {1, 2, 3, 4, 5};
// The plain play misses the Time from this level of the map's order on.
constexpr size_t firstMissedLevel = 6;
constexpr double mostLetterDays = 2.0;
// The map's locations: upgrades whose ObligatoryLevel lies past them are
// the shop's choice.
constexpr s32 mapLocationCount = 24;

struct SScriptLine {
    u32 ms = 0;
    std::string command;
};

struct SScriptFile {
    std::vector<std::string> header; // comments, the "# bought:" line among them
    std::vector<SScriptLine> commands;
    std::string bought;
};

SScriptFile readScript(const fs::path& path)
{
    SScriptFile script;
    std::ifstream in(path);
    const std::regex bought("^#\\s*bought:\\s*(.*)$");
    std::smatch found;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_match(line, found, bought))
            script.bought = found[1];
        std::istringstream words(line.substr(0, line.find('#')));
        SScriptLine command;
        std::string rest;
        if (!(words >> command.ms)) {
            script.header.push_back(line);
            continue;
        }
        std::getline(words >> std::ws, rest);
        command.command = rest;
        script.commands.push_back(command);
    }
    return script;
}

// The script with every command shiftMs later, written to path.
void writeShifted(const SScriptFile& script, u32 shiftMs, const std::string& path)
{
    std::ofstream out(path);
    for (const std::string& line : script.header)
        out << line << "\n";
    for (const SScriptLine& line : script.commands)
        out << line.ms + shiftMs << " " << line.command << "\n";
}

// The level's Time in seconds from the scores file.
u32 levelTimeOf(const std::string& level)
{
    const std::string scores = readFile((campaignAssets / "levels/common/LevelScores.xml").string());
    const std::regex entry("<Level Name=\"" + level + "\"[^>]*Time=\"(\\d+)\"");
    std::smatch found;
    return std::regex_search(scores, found, entry) ? static_cast<u32>(std::stoul(found[1])) : 0;
}

struct SWin {
    bool won = false;
    u32 ms = 0;
    std::string failure;
};

class CampaignBalance : public LevelRunFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // levelsim on the script until the level is won, at most maxMs.
    SWin play(const std::string& level, const std::string& script, const std::string& bought, u32 maxMs,
              u32 seed = 1)
    {
        const std::string errors = home.path() + "/stderr.txt";
        const std::string args = quoted(campaignAssets.string()) + " " + level + " --seed " + std::to_string(seed) +
                                 " --ms " +
                                 std::to_string(maxMs) + " --until-won --script " + quoted(script) +
                                 (bought.empty() ? "" : " --bought " + quoted(bought));
        const SRun run = levelsim(args, errors);
        SWin win;
        if (run.exitCode != 0) {
            win.failure = "levelsim ends with " + std::to_string(run.exitCode) + ": " + readFile(errors);
            return win;
        }
        std::smatch found;
        if (std::regex_search(run.out, found, std::regex(" won   level time (\\d+) "))) {
            win.won = true;
            win.ms = static_cast<u32>(std::stoul(found[1]));
        }
        return win;
    }

    // What the commands of the script cost until the level is won (each
    // command's money before less after, where it took money), the level's
    // InitMoney, and the most days of the level's daily income a collected
    // letter brought; in process.
    bool measureSpending(const std::string& level, const fs::path& script, const std::string& bought, u32 maxMs,
                         double& spent, double& initMoney, double& letterDays)
    {
        SLevelRunOptions run = options;
        run.level = level;
        run.seed = 1;
        const core::array<CStringId> names = splitNameIds(bought.c_str());
        for (u32 i = 0; i < names.size(); ++i)
            run.bought.push_back(names[i].getString().c_str());
        GLevelRunner runner;
        if (!runner.load(run))
            return false;
        GGameLevelScene& played = *runner.getLevel();
        GLevelScript commands;
        if (!commands.load(script.string(), played))
            return false;
        initMoney = played.getLevelConfiguration()->initialMoney;
        spent = 0;
        letterDays = 0;
        for (u32 ms = 0; ms < maxMs && !played.isCompleted(); ms += GLevelRunner::stepMs) {
            // Nothing but the commands moves the money between two of them.
            double before = played.money;
            commands.applyDue(ms + GLevelRunner::stepMs, played,
                              [&](const SScriptCommand& command, const SCommandAnswer& answer) {
                                  if (played.money < before)
                                      spent += before - played.money;
                                  if (command.verb == "collect" && answer.done && played.dailyIncome > 0)
                                      letterDays = std::max(letterDays, (played.money - before) / played.dailyIncome);
                                  before = played.money;
                              });
            runner.step();
        }
        return true;
    }
};

TEST_P(CampaignBalance, Plays)
{
    const std::string level = GetParam();
    const size_t order = static_cast<size_t>(
        std::find(std::begin(campaignBusinessLevels), std::end(campaignBusinessLevels), level) -
        std::begin(campaignBusinessLevels)) + 1;
    const u32 time = levelTimeOf(level);
    ASSERT_LT(0u, time) << level << ": no Time in the level scores";
    const fs::path goodPath = campaignScripts / (level + ".expert.script");
    const fs::path plainPath = campaignScripts / (level + ".script");
    ASSERT_TRUE(fs::is_regular_file(goodPath)) << level << ": no good play " << goodPath;
    ASSERT_TRUE(fs::is_regular_file(plainPath)) << level << ": no plain play " << plainPath;
    const SScriptFile good = readScript(goodPath);
    const SScriptFile plain = readScript(plainPath);
    const u32 capMs = time * 3000;

    // The good play: the fastest win found, with a margin to the Time, on
    // every seed.
    for (const u32 seed : seeds) {
        const SWin fast = play(level, goodPath.string(), good.bought, capMs, seed);
        ASSERT_TRUE(fast.failure.empty()) << level << " seed " << seed << ": " << fast.failure;
        ASSERT_TRUE(fast.won) << level << " seed " << seed << ": the good play does not win within " << capMs / 1000
                              << " s";
        RecordProperty("goodPlayMsSeed" + std::to_string(seed), static_cast<int>(fast.ms));
        const double share = fast.ms / (time * 1000.0);
        EXPECT_LE(fastestShare, share) << level << " seed " << seed << ": the good play wins at " << fast.ms / 1000
                                       << " s, " << std::lround(share * 100) << " % of its Time " << time
                                       << " s (at least " << fastestShare * 100 << " %)";
        EXPECT_GE(slowestShare, share) << level << " seed " << seed << ": the good play wins at " << fast.ms / 1000
                                       << " s, " << std::lround(share * 100) << " % of its Time " << time
                                       << " s (at most " << slowestShare * 100 << " %)";
    }

    // The plain play: a newcomer's pace, no letter, no upgrade of the
    // shop's choice; a win, and from the sixth level on not within the Time.
    for (size_t i = 1; i < plain.commands.size(); ++i)
        EXPECT_LE(plain.commands[i - 1].ms + newcomerPauseMs, plain.commands[i].ms)
            << level << ": the plain play's command \"" << plain.commands[i].command << "\" at "
            << plain.commands[i].ms << " ms comes less than 10 s after the one before";
    for (const SScriptLine& line : plain.commands)
        EXPECT_NE(0u, line.command.rfind("collect", 0))
            << level << ": the plain play collects a letter at " << line.ms << " ms";
    GUpgradesConfiguration upgrades;
    {
        SAssetDocument document(campaignAssets.string(), "levels/common/UpgradesConfiguration.xml");
        ASSERT_TRUE(document.reader && upgrades.load(document.reader.get()));
    }
    const core::array<CStringId> plainBought = splitNameIds(plain.bought.c_str());
    for (u32 i = 0; i < plainBought.size(); ++i) {
        const GUpgrade* upgrade = upgrades.findUpgrade(plainBought[i]);
        ASSERT_NE(nullptr, upgrade) << level << ": the plain play buys no upgrade " << plainBought[i].getString().c_str();
        const s32 asked = upgrade->obligatoryLevel;
        EXPECT_TRUE(asked > 0 && (asked - 1) + (asked - 1) / 7 < mapLocationCount)
            << level << ": the plain play buys " << plainBought[i].getString().c_str()
            << ", which no location asks for";
    }
    const SWin newcomer = play(level, plainPath.string(), plain.bought, capMs);
    ASSERT_TRUE(newcomer.failure.empty()) << level << ": " << newcomer.failure;
    EXPECT_TRUE(newcomer.won) << level << " seed 1: the plain play does not win within " << capMs / 1000 << " s";
    RecordProperty("plainPlayMs", static_cast<int>(newcomer.ms));
    if (order >= firstMissedLevel && newcomer.won)
        EXPECT_LT(time * 1000u, newcomer.ms) << level << " seed 1: the plain play wins at " << newcomer.ms / 1000
                                            << " s, within its Time " << time << " s";

    // Both again, every command later: nothing is lost by starting late.
    for (const u32 shift : lateShiftsMs) {
        for (const auto& road : {std::make_pair("good", &good), std::make_pair("plain", &plain)}) {
            const std::string shifted = home.path() + "/" + road.first + "-" + std::to_string(shift) + ".script";
            writeShifted(*road.second, shift, shifted);
            const SWin late = play(level, shifted, road.second->bought, capMs + shift);
            ASSERT_TRUE(late.failure.empty()) << level << ": " << late.failure;
            RecordProperty(std::string(road.first) + "PlayLate" + std::to_string(shift / 1000) + "sMs",
                           static_cast<int>(late.ms));
            EXPECT_TRUE(late.won) << level << " seed 1: the " << road.first << " play with every command "
                                  << shift / 1000 << " s later does not win within " << (capMs + shift) / 1000
                                  << " s";
        }
    }

    // The starting money pays for at most half of the good play, and a
    // letter is worth a day or two of the level's income, no more.
    double spent = 0, initMoney = 0, letterDays = 0;
    ASSERT_TRUE(measureSpending(level, goodPath, good.bought, capMs, spent, initMoney, letterDays))
        << level << ": " << [&] {
               std::string all;
               for (const std::string& error : errors)
                   all += error + "\n";
               return all;
           }();
    RecordProperty("initMoney", static_cast<int>(initMoney));
    RecordProperty("goodPlaySpending", static_cast<int>(spent));
    RecordProperty("letterDaysPercent", static_cast<int>(std::lround(letterDays * 100)));
    EXPECT_LE(initMoney * 2, spent) << level << " seed 1: InitMoney $" << std::lround(initMoney)
                                    << " is more than half of the good play's spending $" << std::lround(spent);
    EXPECT_GE(mostLetterDays, letterDays) << level << " seed 1: a letter brings " << letterDays
                                          << " days of the level's income (at most " << mostLetterDays << ")";
}

// Level 6's cleanings come from dirt that recurs on whichever statue the
// player owns: a player who builds the statue late, so that it stands only
// from about 40 s on, and cleans it whenever it is dirty still wins. The
// campings are asked for every second until the menu takes them.
class CampaignLateStatue : public LevelRunFixture {};

TEST_F(CampaignLateStatue, Level6WithTheStatueStandingAt40sIsWon)
{
    const std::string script = home.path() + "/late-statue.script";
    {
        std::ofstream out(script);
        for (u32 ms = 1000; ms <= 30000; ms += 1000)
            out << ms << " build Place1 Camping1\n" << ms << " build Place3 Camping1\n";
        out << "31000 build Place2 Statue\n";
        for (u32 ms = 32000; ms <= 400000; ms += 1000)
            out << ms << " clean Place2\n";
    }
    const std::string errors = home.path() + "/stderr.txt";
    const SRun run = levelsim(quoted(campaignAssets.string()) + " level6 --seed 1 --ms 600000 --until-won --script " +
                                  quoted(script) + " --bought " + quoted("Hostel;Cafe;Statue"),
                              errors);
    ASSERT_EQ(0, run.exitCode) << readFile(errors);
    const size_t ordered = run.out.find("31000 cmd   build Place2 Statue true");
    ASSERT_NE(std::string::npos, ordered) << "the statue is built at 31 s";
    const size_t done = run.out.find(" level 4101 ", ordered);
    ASSERT_NE(std::string::npos, done) << "the statue is not finished";
    const size_t lineStart = run.out.rfind('\n', done) + 1;
    std::istringstream line(run.out.substr(lineStart, done - lineStart));
    u32 step = 0, standing = 0;
    line >> step >> standing;
    EXPECT_LE(36000u, standing) << "the statue stands from " << standing << " ms";
    EXPECT_GE(44000u, standing) << "the statue stands from " << standing << " ms";
    EXPECT_NE(std::string::npos, run.out.find(" won   level time ")) << "level6: not won with the statue standing at "
                                                                     << standing << " ms";
}

INSTANTIATE_TEST_SUITE_P(, CampaignBalance, ::testing::ValuesIn(campaignBusinessLevels),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace levelsimtest
} // namespace quorvane

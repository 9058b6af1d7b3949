// The campaign played by its scripts under the play screen's rules: each
// campaign/<level>.script wins its level, each <level>.expert.script wins it
// within the level's Time (the expert score), no command is refused and none
// is other than a player's move; every business level of the map whose
// folder exists has its script. A script names the upgrades bought before
// its level in a comment line "# bought: A;B"; they must be ones the shop
// sells by then for the points of the levels before, and include the
// obligatory upgrades of the map up to the level.
#include "engine/core/CStringId.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/TextUtils.h"
#include "game/model/GLevelScores.h"
#include "game/model/GUpgrade.h"
#include "game/model/GUpgradesConfiguration.h"
#include "tests/support/XmlReadingFixture.h"
#include "tests/tools/levelsim/LevelRunFixture.h"
#include "tests/tools/levelsim/LevelsimProgram.h"
#include "tools/levelsim/GLevelScript.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace quorvane {
namespace levelsimtest {
namespace {

using namespace corvado;
namespace fs = std::filesystem;

const fs::path assets(QUORVANE_SOURCE_ASSETS);
const fs::path campaign = fs::path(QUORVANE_LEVELSIM_FIXTURES) / "campaign";

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The map's locations in document order: their AssociatedLevelName.
std::vector<std::string> mapLocations()
{
    const std::string map = readText(assets / "scenes/MapScene.qscn");
    const std::regex associated("Name=\"AssociatedLevelName\" Value=\"([^\"]*)\"");
    std::vector<std::string> names;
    for (std::sregex_iterator it(map.begin(), map.end(), associated), end; it != end; ++it)
        names.push_back((*it)[1]);
    return names;
}

bool isMiniGameLocation(size_t index)
{
    return index % 8 == 7;
}

// The location an ObligatoryLevel belongs to; -1 for none.
s32 locationOfObligatoryLevel(s32 level)
{
    return level > 0 ? (level - 1) + (level - 1) / 7 : -1;
}

// The names of the script's "# bought:" line.
std::vector<std::string> boughtOf(const fs::path& script)
{
    std::ifstream in(script);
    const std::regex bought("^#\\s*bought:\\s*(.*)$");
    std::smatch found;
    for (std::string line; std::getline(in, line);) {
        if (!std::regex_match(line, found, bought))
            continue;
        std::vector<std::string> names;
        const core::array<CStringId> ids = splitNameIds(found[1].str().c_str());
        for (u32 i = 0; i < ids.size(); ++i)
            names.push_back(ids[i].getString().c_str());
        return names;
    }
    return {};
}

template <class Catalogue>
bool loadCatalogue(Catalogue& into, const fs::path& path)
{
    std::string text = readText(path);
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    CSharedRef<IXMLReader> reader = fixtures::readerFor(text);
    return reader && into.load(reader.get());
}

class CampaignScripts : public LevelRunFixture {
protected:
    void SetUp() override
    {
        LevelRunFixture::SetUp();
        locations = mapLocations();
        ASSERT_FALSE(locations.empty());
        ASSERT_TRUE(loadCatalogue(upgrades, assets / "levels/common/UpgradesConfiguration.xml"));
        ASSERT_TRUE(loadCatalogue(scores, assets / "levels/common/LevelScores.xml"));
    }

    s32 locationOf(const std::string& level) const
    {
        for (size_t i = 0; i < locations.size(); ++i)
            if (locations[i] == level)
                return static_cast<s32>(i);
        return -1;
    }

    // Why the player cannot have bought these before the location; "" when he can.
    std::string boughtFault(const std::vector<std::string>& bought, s32 location) const
    {
        const s32 businessLevelsDone = location - location / 8;
        s32 points = 0;
        for (s32 i = 0; i < location; ++i) {
            SLevelScore entry{0, 0, 360};
            if (scores.findScore(locations[static_cast<size_t>(i)].c_str(), entry))
                points += entry.score;
        }
        s32 spent = 0;
        for (const std::string& name : bought) {
            const GUpgrade* upgrade = upgrades.findUpgrade(CStringId(name.c_str()));
            if (!upgrade)
                return "no upgrade " + name;
            if (upgrade->level > businessLevelsDone)
                return name + " is sold after " + std::to_string(upgrade->level) + " business levels";
            spent += upgrade->price;
        }
        if (spent > points)
            return "the upgrades cost " + std::to_string(spent) + " points, the levels before give " +
                   std::to_string(points);
        for (const auto& entry : upgrades.getUpgrades()) {
            const s32 needed = locationOfObligatoryLevel(entry.second->obligatoryLevel);
            const std::string name = entry.first.getString().c_str();
            if (needed >= 0 && needed <= location && std::find(bought.begin(), bought.end(), name) == bought.end())
                return "the map asks for " + name + " by then";
        }
        return "";
    }

    std::vector<std::string> locations;
    GUpgradesConfiguration upgrades;
    GLevelScores scores;
};

// The first refused command's line of a run, or "".
std::string firstRefusal(const std::string& out)
{
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" cmd ") != std::string::npos && line.find(" refused: ") != std::string::npos)
            return line;
    return "";
}

// The script's lines that are no player's move.
std::vector<std::string> harnessLines(const fs::path& script)
{
    std::ifstream in(script);
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string ms, verb;
        if (words >> ms >> verb && !GLevelScript::isPlayerVerb(verb))
            found.push_back(line);
    }
    return found;
}

// Each run is a program of its own: the random generator keeps part of its
// state across runs in one process.
TEST_F(CampaignScripts, EachScriptWinsItsLevelByThePlayScreensRules)
{
    ASSERT_TRUE(fs::is_directory(campaign));
    u32 runs = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(campaign)) {
        const std::string file = entry.path().filename().string();
        const std::regex named("(.+?)(\\.expert)?\\.script");
        std::smatch parts;
        if (!std::regex_match(file, parts, named))
            continue;
        const std::string level = parts[1];
        const bool expert = parts[2].matched;
        SCOPED_TRACE(file);
        ++runs;
        const s32 location = locationOf(level);
        if (location < 0 || isMiniGameLocation(static_cast<size_t>(location))) {
            ADD_FAILURE() << level << ": no business location of the map";
            continue;
        }
        const std::vector<std::string> bought = boughtOf(entry.path());
        const std::string fault = boughtFault(bought, location);
        if (!fault.empty()) {
            ADD_FAILURE() << level << ": bought before the level: " << fault;
            continue;
        }
        for (const std::string& line : harnessLines(entry.path()))
            ADD_FAILURE() << level << ": no player's move: " << line;

        // A win is not timed; the run ends at three times the level's Time.
        SLevelScore score{0, 0, 360};
        scores.findScore(level.c_str(), score);
        std::string joined;
        for (const std::string& name : bought)
            joined += (joined.empty() ? "" : ";") + name;
        const std::string args = levelsimtest::quoted(assets.string()) + " " + level + " --seed 1 --ms " +
                                 std::to_string(score.time * 3000) + " --until-won --script " +
                                 levelsimtest::quoted(entry.path().string()) + (joined.empty() ? "" : " --bought " + levelsimtest::quoted(joined));
        const std::string errors = home.path() + "/stderr.txt";
        const SRun run = levelsim(args, errors);
        if (run.exitCode != 0) {
            ADD_FAILURE() << level << ": levelsim ends with " << run.exitCode << ": " << readFile(errors);
            continue;
        }
        const std::string refused = firstRefusal(run.out);
        if (!refused.empty()) {
            ADD_FAILURE() << level << ": first refused command:" << refused;
            continue;
        }
        std::smatch won;
        const std::regex wonLine(" won   level time (\\d+) points (-?\\d+) score -?\\d+ expert (-?\\d+)");
        if (!std::regex_search(run.out, won, wonLine)) {
            ADD_FAILURE() << level << ": not won within " << score.time * 3 << " s";
            continue;
        }
        if (expert) {
            EXPECT_GE(std::stoi(won[2]), std::stoi(won[3]))
                << level << ": won at " << won[1] << " ms, the level's Time is " << score.time << " s";
        }
    }
    EXPECT_LT(0u, runs) << "no script under " << campaign;
}

// The level's win: its time in ms, or -1 with the failure.
struct SWonRun {
    s64 ms = -1;
    std::string failure;
};

// The shop is a choice: from location 8 on, at least four levels whose good
// play, and so their Time, assumes an upgrade no location asks for, on sale
// by then and paid by the Scores of the levels before (less the obligatory
// upgrades), which shortens it by 15 % or more:
// campaign-upgrades/<level>.<Upgrade>.script is the good play found without
// it.
TEST_F(CampaignScripts, OptionalUpgradesShortenTheGoodPlay)
{
    const fs::path upgraded = fs::path(QUORVANE_LEVELSIM_FIXTURES) / "campaign-upgrades";
    ASSERT_TRUE(fs::is_directory(upgraded));
    auto play = [&](const std::string& level, const fs::path& script) {
        SWonRun result;
        std::string joined;
        for (const std::string& name : boughtOf(script))
            joined += (joined.empty() ? "" : ";") + name;
        const std::string errors = home.path() + "/stderr.txt";
        const SRun run = levelsim(levelsimtest::quoted(assets.string()) + " " + level + " --seed 1 --ms 1200000 --until-won --script " +
                                      levelsimtest::quoted(script.string()) + " --bought " + levelsimtest::quoted(joined),
                                  errors);
        std::smatch won;
        if (run.exitCode != 0)
            result.failure = "levelsim ends with " + std::to_string(run.exitCode) + ": " + readFile(errors);
        else if (!firstRefusal(run.out).empty())
            result.failure = "refused:" + firstRefusal(run.out);
        else if (!std::regex_search(run.out, won, std::regex(" won   level time (\\d+) ")))
            result.failure = "not won";
        else
            result.ms = std::stoll(won[1]);
        return result;
    };
    u32 shortened = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(upgraded)) {
        std::smatch parts;
        const std::string file = entry.path().filename().string();
        if (!std::regex_match(file, parts, std::regex("(level\\d+)\\.(\\w+)\\.script")))
            continue;
        const std::string level = parts[1], name = parts[2];
        SCOPED_TRACE(file);
        const s32 location = locationOf(level);
        ASSERT_LE(8, location) << level << ": before location 8 or not on the map";
        const GUpgrade* upgrade = upgrades.findUpgrade(CStringId(name.c_str()));
        ASSERT_NE(nullptr, upgrade) << name;
        EXPECT_LE(s32(locations.size()), locationOfObligatoryLevel(upgrade->obligatoryLevel))
            << name << " is asked for by a location: no choice";
        const fs::path goodPath = campaign / (level + ".expert.script");
        const std::vector<std::string> bought = boughtOf(goodPath);
        const std::vector<std::string> without = boughtOf(entry.path());
        EXPECT_NE(bought.end(), std::find(bought.begin(), bought.end(), name)) << "the good play assumes no " << name;
        EXPECT_EQ(without.end(), std::find(without.begin(), without.end(), name));
        EXPECT_EQ("", boughtFault(bought, location));
        const SWonRun good = play(level, entry.path());
        const SWonRun with = play(level, goodPath);
        ASSERT_EQ("", good.failure);
        ASSERT_EQ("", with.failure);
        EXPECT_LE(with.ms, good.ms * 85 / 100)
            << level << ": with " << name << " the good play wins at " << with.ms << " ms, without at " << good.ms;
        shortened += with.ms <= good.ms * 85 / 100 ? 1 : 0;
    }
    EXPECT_LE(4u, shortened);
}

// A player who buys the town's dirty statues late still wins: the left one
// bought and cleaned at 30 s, or the left one cleaned at 39 s and the right
// one bought at two minutes (the statues are offered again and again).
TEST_F(CampaignScripts, LateCleaningsStillWin)
{
    struct SLate {
        const char* level;
        const char* what;
        const char* commands;
    };
    const SLate cases[] = {
        {"level15", "the left statue bought and cleaned at 30 s",
         "1000 build Place9 Garden\n29000 buy Place2\n30000 clean Place2\n30000 buy Place4\n31000 clean Place4\n"
         "50010 build Place5 GuestHouse1\n70010 build Place1 GuestHouse1\n90010 build Place3 GuestHouse1\n"},
        {"level15", "the left statue cleaned at 39 s, the right one bought at 120 s",
         "29000 buy Place2\n39000 clean Place2\n49000 build Place9 Garden\n59000 build Place5 GuestHouse1\n"
         "70010 build Place1 GuestHouse1\n120000 buy Place4\n130000 clean Place4\n"
         "150000 build Place3 GuestHouse1\n"},
    };
    for (const SLate& late : cases) {
        SCOPED_TRACE(std::string(late.level) + ": " + late.what);
        const std::string path = home.path() + "/late.script";
        std::ofstream(path) << late.commands;
        std::string bought;
        for (const std::string& name : boughtOf(campaign / (std::string(late.level) + ".script")))
            bought += (bought.empty() ? "" : ";") + name;
        const std::string errors = home.path() + "/stderr.txt";
        const SRun run = levelsim(levelsimtest::quoted(assets.string()) + " " + late.level +
                                      " --seed 1 --ms 600000 --until-won --script " + levelsimtest::quoted(path) +
                                      " --bought " + levelsimtest::quoted(bought),
                                  errors);
        ASSERT_EQ(0, run.exitCode) << readFile(errors);
        EXPECT_EQ("", firstRefusal(run.out));
        EXPECT_NE(std::string::npos, run.out.find(" won   level time ")) << "not won within 600 s";
    }
}

TEST_F(CampaignScripts, EveryBusinessLevelOfTheMapWithAFolderHasAScript)
{
    for (size_t i = 0; i < locations.size(); ++i) {
        const std::string& level = locations[i];
        if (isMiniGameLocation(i) || !fs::is_regular_file(assets / "levels" / level / "LevelConfiguration.xml"))
            continue;
        EXPECT_TRUE(fs::is_regular_file(campaign / (level + ".script")))
            << "location " << i << ", " << level << ": no campaign script";
    }
}

} // namespace
} // namespace levelsimtest
} // namespace quorvane

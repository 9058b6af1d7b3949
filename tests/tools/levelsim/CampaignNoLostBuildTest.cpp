// No build loses a level for good. On every business level each type the
// build menus offer there, with every upgrade a player may own by then, is
// built on a free place through the menus' rules and can then be demolished
// or sold through them, so no place a goal needs is taken for good. And the
// build that once lost level 6, a cafe on a place beside the statue, comes
// down again and the good play still wins from there.
#include "engine/core/CStringId.h"
#include "game/model/GBuildMenuLists.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GPlayMenuRules.h"
#include "game/model/GUpgrade.h"
#include "game/model/GUpgradesConfiguration.h"
#include "tests/tools/levelsim/CampaignLevels.h"
#include "tests/tools/levelsim/LevelRunFixture.h"
#include "tools/levelsim/GLevelScript.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace quorvane {
namespace levelsimtest {
namespace {

using namespace corvado;

// The upgrades a player may own on the business level of that index: every
// one in effect there, bought or not.
std::vector<std::string> upgradesInEffect(u32 businessIndex)
{
    SAssetDocument file(QUORVANE_SOURCE_ASSETS, "levels/common/UpgradesConfiguration.xml");
    CSharedRef<GUpgradesConfiguration> upgrades(new GUpgradesConfiguration);
    upgrades->load(file.reader.get());
    std::vector<std::string> names;
    for (const auto& entry : upgrades->getUpgrades())
        if (entry.second->level <= static_cast<s32>(businessIndex))
            names.push_back(entry.second->name.getString().c_str());
    return names;
}

class CampaignNoLostBuild : public LevelRunFixture {
protected:
    // Steps the run until done holds, at most maxMs of level time.
    static bool stepUntil(GLevelRunner& runner, const std::function<bool()>& done, u32 maxMs)
    {
        for (u32 ms = 0; ms < maxMs; ms += GLevelRunner::stepMs) {
            if (done())
                return true;
            runner.step();
        }
        return done();
    }
    static GBuildingNode* freePlace(const GGameLevelScene& level)
    {
        for (u32 i = 0; i < level.getBuildingCount(); ++i) {
            GBuildingNode* place = level.getBuilding(i);
            if (place->isOwnedByThePlayer() && actionsTabOf(place) == EAT_EMPTY_PLACE)
                return place;
        }
        return nullptr;
    }
};

class CampaignNoLostBuildLevels : public CampaignNoLostBuild, public ::testing::WithParamInterface<u32> {};

TEST_P(CampaignNoLostBuildLevels, EveryBuildTheMenusOfferComesDownOrIsSoldAgain)
{
    const u32 index = GetParam();
    const std::string name = campaignBusinessLevels[index];
    options.level = name;
    options.bought = upgradesInEffect(index);
    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options)) << name;
    GGameLevelScene& level = *runner.getLevel();
    u32 offered = 0;
    for (s32 menu = 0; menu < EBM_COUNT; ++menu) {
        u32 count = 0;
        const SBuildMenuEntry* entries = getBuildMenuEntries(static_cast<EBuildMenu>(menu), count);
        for (u32 i = 0; i < count; ++i) {
            const GBuildingType* type = unlockedBuildMenuType(level, CStringId(entries[i].typeName));
            if (!type)
                continue;
            ++offered;
            GBuildingNode* place = freePlace(level);
            ASSERT_NE(nullptr, place) << name << ": no free place";
            const std::string where =
                name + ", " + place->getName().getString().c_str() + ", " + entries[i].typeName;
            // Money, materials and hands to spare: this asks what the menus
            // let a player undo, not what the level can afford.
            level.money = 1e7f;
            level.materials = 1e5f;
            ASSERT_TRUE(stepUntil(runner, [&] { return buildRefusal(level, place, type) == EMR_NONE; }, 60000))
                << where << ": " << menuRefusalText(buildRefusal(level, place, type));
            ASSERT_TRUE(level.build(place, type)) << where;
            ASSERT_TRUE(stepUntil(runner, [&] { return place->getOperationState() == EBO_NONE; }, 120000)) << where;
            ASSERT_EQ(type->name, place->getBuildingType()->name) << where;
            const bool undone = stepUntil(runner, [&] {
                return destroyRefusal(level, place) == EMR_NONE || sellToggleRefusal(level, place) == EMR_NONE;
            }, 60000);
            ASSERT_TRUE(undone) << where << " can be neither demolished (" << menuRefusalText(destroyRefusal(level, place))
                                << ") nor sold (" << menuRefusalText(sellToggleRefusal(level, place)) << ")";
            // Demolished, to free the place for the next type.
            ASSERT_TRUE(stepUntil(runner, [&] { return destroyRefusal(level, place) == EMR_NONE; }, 60000)) << where;
            ASSERT_TRUE(level.destroyBuilding(place)) << where;
            ASSERT_TRUE(stepUntil(runner, [&] { return actionsTabOf(place) == EAT_EMPTY_PLACE; }, 60000)) << where;
        }
    }
    EXPECT_LT(0u, offered) << name << " offers nothing to build";
}

INSTANTIATE_TEST_SUITE_P(, CampaignNoLostBuildLevels,
                         ::testing::Range(0u, static_cast<u32>(std::size(campaignBusinessLevels))),
                         [](const ::testing::TestParamInfo<u32>& info) {
                             return std::string(campaignBusinessLevels[info.param]);
                         });

TEST_F(CampaignNoLostBuild, Level6WithACafeBesideTheStatueDemolishedIsStillWon)
{
    const std::string scripts = std::string(QUORVANE_LEVELSIM_FIXTURES) + "/campaign/";
    std::ifstream goodFile(scripts + "level6.expert.script");
    ASSERT_TRUE(goodFile) << "level6.expert.script";
    std::vector<std::string> header;
    std::vector<std::pair<u32, std::string>> good;
    std::string bought;
    for (std::string line; std::getline(goodFile, line);) {
        std::istringstream words(line);
        u32 ms = 0;
        if (line.rfind("# bought:", 0) == 0)
            bought = line.substr(9);
        if (!(words >> ms)) {
            header.push_back(line);
            continue;
        }
        std::string rest;
        std::getline(words >> std::ws, rest);
        good.push_back({ms, rest});
    }
    options.level = "level6";
    std::istringstream names(bought);
    for (std::string upgrade; std::getline(names, upgrade, ';');)
        if (upgrade.find_first_not_of(' ') != std::string::npos)
            options.bought.push_back(upgrade.substr(upgrade.find_first_not_of(' ')));
    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options));
    GGameLevelScene& level = *runner.getLevel();
    GBuildingNode* place = nullptr;
    for (u32 i = 0; i < level.getBuildingCount(); ++i)
        if (level.getBuilding(i)->getName() == CStringId("Place1"))
            place = level.getBuilding(i);
    const GBuildingType* cafe = unlockedBuildMenuType(level, CStringId("Cafe"));
    ASSERT_TRUE(place && cafe) << "level 6 offers a cafe beside the statue's place";

    // The cafe as soon as the money comes, then taken down again at once.
    ASSERT_TRUE(stepUntil(runner, [&] { return buildRefusal(level, place, cafe) == EMR_NONE; }, 120000))
        << menuRefusalText(buildRefusal(level, place, cafe));
    ASSERT_TRUE(level.build(place, cafe));
    ASSERT_TRUE(stepUntil(runner, [&] { return place->getOperationState() == EBO_NONE; }, 60000));
    ASSERT_TRUE(stepUntil(runner, [&] { return destroyRefusal(level, place) == EMR_NONE; }, 60000))
        << menuRefusalText(destroyRefusal(level, place));
    ASSERT_TRUE(level.destroyBuilding(place));
    ASSERT_TRUE(stepUntil(runner, [&] { return actionsTabOf(place) == EAT_EMPTY_PLACE; }, 60000));
    const u32 detourMs = runner.getStepCount() * GLevelRunner::stepMs;

    // The good play from there, every command that much later.
    const std::string shiftedPath = home.path() + "/level6.after-cafe.script";
    {
        std::ofstream shifted(shiftedPath);
        for (const std::string& line : header)
            shifted << line << "\n";
        for (const auto& command : good)
            shifted << command.first + detourMs << " " << command.second << "\n";
    }
    GLevelScript script;
    ASSERT_TRUE(script.load(shiftedPath, level));
    // A command the menus refuse (the statue not dirty yet when its clean
    // comes due, the money short) is tried again each step until they take
    // it, as a player does. Within five minutes of level time: the win, not
    // the score, is asked.
    constexpr u32 maxMs = 300000;
    std::vector<SScriptCommand> waiting;
    for (u32 ms = detourMs; ms < detourMs + maxMs && !level.isCompleted(); ms += GLevelRunner::stepMs) {
        for (auto it = waiting.begin(); it != waiting.end();)
            it = GLevelScript::apply(*it, level).done ? waiting.erase(it) : it + 1;
        script.applyDue(ms + GLevelRunner::stepMs, level, [&](const SScriptCommand& command, const SCommandAnswer& answer) {
            if (!answer.done)
                waiting.push_back(command);
        });
        runner.step();
    }
    EXPECT_TRUE(level.isCompleted()) << "level 6 lost after a cafe beside the statue, " << detourMs << " ms in; "
                                     << waiting.size() << " commands still refused";
}

} // namespace
} // namespace levelsimtest
} // namespace quorvane

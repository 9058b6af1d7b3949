// Every location of the demo map can be reached by playing: its level's
// folder, configuration and scores entry are there and agree, levelsim finds
// its data whole, and the obligatory upgrades of each location are on sale
// and paid for by the points of the levels won before it (each won once, at
// its Score). The tutorials' upgrades fit the road as well. No goal that
// requests feed can be lost: the requests recur, on every building it counts.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/files/XMLFactory.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GLevelScores.h"
#include "game/model/GObjective.h"
#include "game/model/GObjectiveList.h"
#include "game/model/GUpgrade.h"
#include "game/model/GUpgradesConfiguration.h"
#include "tests/support/ScratchHome.h"
#include "tests/tools/levelsim/CampaignLevels.h"
#include "tests/tools/levelsim/LevelsimProgram.h"
#include "tools/levelsim/GLevelRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace corvado;

const std::string assets = QUORVANE_SOURCE_ASSETS;
constexpr u32 locationCount = 24;
// The last business location holds the final level.
constexpr u32 finalLocation = 22;
constexpr s32 finalLevelNumber = 35;

bool isMiniGame(u32 location)
{
    return location % 8 == 7;
}

using quorvane::levelsimtest::readFile;
using quorvane::levelsimtest::SAssetDocument;

// The levels the map's location buttons name, in their order.
std::vector<std::string> mapLevels()
{
    SAssetDocument map(assets, "scenes/MapScene.qscn");
    std::vector<std::string> levels;
    bool inLocation = false;
    while (map.reader && map.reader->read()) {
        if (map.reader->getNodeType() != EXN_ELEMENT)
            continue;
        const core::stringw name = map.reader->getNodeName();
        if (name == L"SceneNode") {
            inLocation = map.reader->getAttributeValue(L"ClassOverride") == L"GMapLocationButton";
        } else if (inLocation && name == L"string" &&
                   map.reader->getAttributeValue(L"Name") == L"AssociatedLevelName") {
            levels.push_back(core::stringc(map.reader->getAttributeValue(L"Value").c_str()).c_str());
            inLocation = false;
        }
    }
    return levels;
}

struct SCheckRun {
    int exitCode = -1;
    std::string errors;
};

// levelsim --check on a level; its standard error.
SCheckRun checkLevel(const std::string& level)
{
    const std::string errFile = std::filesystem::temp_directory_path() / ("campaign-check-" + level + ".txt");
    SCheckRun run;
    run.exitCode =
        quorvane::levelsimtest::levelsim(quorvane::levelsimtest::quoted(assets) + " " + level + " --check", errFile)
            .exitCode;
    run.errors = readFile(errFile);
    std::filesystem::remove(errFile);
    return run;
}

class CampaignReach : public ::testing::Test {
protected:
    void SetUp() override
    {
        levels = mapLevels();
        SAssetDocument scoresFile(assets, "levels/common/LevelScores.xml");
        ASSERT_TRUE(scores->load(scoresFile.reader.get()));
        SAssetDocument upgradesFile(assets, "levels/common/UpgradesConfiguration.xml");
        ASSERT_TRUE(upgrades->load(upgradesFile.reader.get()));
    }

    // The map's location of an obligatory level (business levels from 1).
    static s32 locationOfObligatoryLevel(s32 level) { return (level - 1) + (level - 1) / 7; }
    // Business levels won once the locations up to m are.
    static s32 wonLevels(s32 m) { return m + 1 - (m + 1) / 8; }

    std::vector<std::string> levels;
    CSharedRef<quorvane::GLevelScores> scores{new quorvane::GLevelScores};
    CSharedRef<quorvane::GUpgradesConfiguration> upgrades{new quorvane::GUpgradesConfiguration};
};

// Each location's level: its folder and documents, its configuration's Name
// the folder's and its scores key, at most the four goals the play screen
// lists, its script, and levelsim's check without an error or a missing
// picture.
TEST_F(CampaignReach, EveryLocationHasItsLevel)
{
    ASSERT_EQ(locationCount, levels.size());
    s32 business = 0;
    for (u32 i = 0; i < levels.size(); ++i) {
        const std::string& level = levels[i];
        SCOPED_TRACE(std::to_string(i) + ": " + level);
        const std::string folder = "levels/" + level + "/";
        EXPECT_TRUE(std::filesystem::exists(assets + "/" + folder + "Level.qscn"));
        quorvane::SLevelScore score{};
        ASSERT_TRUE(scores->findScore(level.c_str(), score));
        EXPECT_LT(0, score.score);
        EXPECT_LT(score.score, score.expertScore);
        EXPECT_LT(0, score.time);
        if (isMiniGame(i)) {
            EXPECT_EQ(0u, level.rfind("minigame_", 0));
            EXPECT_TRUE(std::filesystem::exists(assets + "/" + folder + "MiniGameConfiguration.xml"));
            continue;
        }
        ++business;
        EXPECT_TRUE(std::filesystem::exists(assets + "/" + folder + "LevelPaths.xml"));
        SAssetDocument file(assets, folder + "LevelConfiguration.xml");
        CSharedRef<quorvane::GLevelConfiguration> configuration(new quorvane::GLevelConfiguration);
        ASSERT_TRUE(configuration->load(file.reader.get()));
        EXPECT_EQ(level, std::string("level") + core::stringc(configuration->name.c_str()).c_str());
        EXPECT_EQ(i == finalLocation ? finalLevelNumber : business, configuration->levelNumber);
        EXPECT_LE(1u, configuration->objectives.getCount());
        EXPECT_GE(4u, configuration->objectives.getCount());
        EXPECT_TRUE(std::filesystem::exists(std::string(QUORVANE_LEVELSIM_FIXTURES) + "/campaign/" + level + ".script"));
        const SCheckRun check = checkLevel(level);
        EXPECT_EQ(0, check.exitCode) << check.errors;
        EXPECT_EQ(std::string::npos, check.errors.find("[error]")) << check.errors;
        EXPECT_EQ(std::string::npos, check.errors.find("Missing content")) << check.errors;
    }
}

// Walking the map in order, a player who wins each level once at its Score
// finds every obligatory upgrade of the next location on sale and can pay it
// with the points left after the upgrades bought before. None is free: the
// map counts only the upgrades the player bought.
TEST_F(CampaignReach, EveryLocationsObligatoryUpgradesArePaidBeforeIt)
{
    ASSERT_EQ(locationCount, levels.size());
    s32 points = 0;
    for (u32 i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(std::to_string(i) + ": " + levels[i]);
        const s32 m = static_cast<s32>(i) - 1;
        for (const auto& entry : upgrades->getUpgrades()) {
            const quorvane::GUpgrade& upgrade = *entry.second;
            if (upgrade.obligatoryLevel <= 0 || locationOfObligatoryLevel(upgrade.obligatoryLevel) != s32(i))
                continue;
            SCOPED_TRACE(upgrade.name.getString().c_str());
            EXPECT_FALSE(isMiniGame(i));
            EXPECT_LT(0, upgrade.price);
            // On sale once its Level of business levels is won.
            EXPECT_LE(upgrade.level, wonLevels(m));
            EXPECT_LE(upgrade.price, points);
            points -= upgrade.price;
        }
        if (!isMiniGame(i)) {
            quorvane::SLevelScore score{};
            ASSERT_TRUE(scores->findScore(levels[i].c_str(), score));
            points += score.score;
        }
    }
}

// Every upgrade names its ObligatoryLevel (one without it wears the shop's
// "needed" frame on every visit), and on every location the frame marks
// exactly the upgrades the map asks for by then: the ones of that location
// and those before. An ObligatoryLevel past the map's last business level
// marks an upgrade no location needs.
TEST_F(CampaignReach, TheShopMarksOnlyWhatTheMapAsksFor)
{
    ASSERT_EQ(locationCount, levels.size());
    for (const auto& entry : upgrades->getUpgrades()) {
        const quorvane::GUpgrade& upgrade = *entry.second;
        SCOPED_TRACE(upgrade.name.getString().c_str());
        EXPECT_LT(0, upgrade.obligatoryLevel) << "no ObligatoryLevel";
        const s32 needed = locationOfObligatoryLevel(upgrade.obligatoryLevel);
        for (s32 s = 0; s < s32(locationCount); ++s) {
            // The shop's rule for the location selected on the map.
            const bool framed = upgrade.obligatoryLevel - 1 <= s - (s + 1) / 8;
            EXPECT_EQ(needed <= s, framed) << "location " << s;
        }
    }
}

// No level is won from its first second: each goal asks for more than the
// level starts with, the upgrades a player owns there (every obligatory one
// up to its location) in effect.
TEST_F(CampaignReach, NoGoalIsMetAtTheStart)
{
    test::CScratchHome home;
    ASSERT_TRUE(home.make());
    for (u32 i = 0; i < levels.size(); ++i) {
        if (isMiniGame(i))
            continue;
        SCOPED_TRACE(levels[i]);
        quorvane::SLevelRunOptions options;
        options.assetsFolder = assets;
        options.level = levels[i];
        for (const auto& entry : upgrades->getUpgrades())
            if (entry.second->obligatoryLevel > 0 && locationOfObligatoryLevel(entry.second->obligatoryLevel) <= s32(i))
                options.bought.push_back(entry.second->name.getString().c_str());
        quorvane::GLevelRunner runner;
        ASSERT_TRUE(runner.load(options));
        runner.run(100);
        quorvane::GGameLevelScene& level = *runner.getLevel();
        const quorvane::GObjectiveList& goals = level.getLevelConfiguration()->objectives;
        for (u32 g = 0; g < goals.getCount(); ++g)
            EXPECT_FALSE(goals.getObjective(g)->isComplete(level)) << "goal " << g + 1;
    }
}

// The map's first tutorial (right after the first level) has the player play
// the second location: it needs no upgrade. The first shop tutorial (after
// the third location) and the second (after the auction) each ask to buy an
// upgrade: one has just gone on sale then, so nobody bought it before, and
// the levels won pay it.
TEST_F(CampaignReach, TheTutorialsFindWhatTheyAskFor)
{
    for (const auto& entry : upgrades->getUpgrades()) {
        const quorvane::GUpgrade& upgrade = *entry.second;
        if (upgrade.obligatoryLevel > 0)
            EXPECT_NE(1, locationOfObligatoryLevel(upgrade.obligatoryLevel)) << upgrade.name.getString().c_str();
    }
    for (const s32 m : {2, 7}) {
        s32 points = 0;
        for (s32 i = 0; i <= m; ++i) {
            quorvane::SLevelScore score{};
            if (!isMiniGame(static_cast<u32>(i)) && scores->findScore(levels.at(static_cast<size_t>(i)).c_str(), score))
                points += score.score;
        }
        bool offered = false;
        for (const auto& entry : upgrades->getUpgrades()) {
            const quorvane::GUpgrade& upgrade = *entry.second;
            // On sale from the last business level won on.
            const bool newlyOnSale = upgrade.level == wonLevels(m);
            // Needed by the next location and paid by the levels won.
            offered = offered || (newlyOnSale && upgrade.price > 0 && upgrade.price <= points &&
                                  locationOfObligatoryLevel(upgrade.obligatoryLevel) == m + 1);
        }
        EXPECT_TRUE(offered) << "after location " << m;
    }
}

} // namespace

namespace {

// An element's attributes, read from its text.
using SAttributes = std::map<std::string, std::string>;

std::vector<SAttributes> elementsNamed(const std::string& text, const std::string& element)
{
    std::vector<SAttributes> found;
    const std::regex tag("<" + element + "\\s([^>]*?)/?>");
    const std::regex attribute("(\\w+)=\"([^\"]*)\"");
    for (std::sregex_iterator it(text.begin(), text.end(), tag), end; it != end; ++it) {
        const std::string inside = (*it)[1];
        SAttributes attributes;
        for (std::sregex_iterator a(inside.begin(), inside.end(), attribute); a != end; ++a)
            attributes[(*a)[1]] = (*a)[2];
        found.push_back(attributes);
    }
    return found;
}

std::set<std::string> nameSet(const std::string& text)
{
    std::set<std::string> names;
    const core::array<CStringId> ids = splitNameIds(text.c_str());
    for (u32 i = 0; i < ids.size(); ++i)
        names.insert(ids[i].getString().c_str());
    return names;
}

// A building place of a level document.
struct SPlace {
    std::string name;
    std::string type;
    bool owned = false;
};

std::vector<SPlace> placesOf(const std::string& document)
{
    std::vector<SPlace> places;
    const std::regex block("ClassOverride=\"GBuildingNode\">([\\s\\S]*?)</SceneNode>");
    const std::regex value("Name=\"(Name|TemplateName|IsOwnedByThePlayer)\" Value=\"([^\"]*)\"");
    for (std::sregex_iterator it(document.begin(), document.end(), block), end; it != end; ++it) {
        const std::string inside = (*it)[1];
        SPlace place;
        for (std::sregex_iterator v(inside.begin(), inside.end(), value); v != end; ++v) {
            if ((*v)[1] == "Name")
                place.name = (*v)[2];
            else if ((*v)[1] == "TemplateName")
                place.type = (*v)[2];
            else
                place.owned = (*v)[2] == "true";
        }
        places.push_back(place);
    }
    return places;
}

// The catalogue's Type of each building type's Name.
std::map<std::string, int> catalogueKinds()
{
    const std::string text = readFile(assets + "/levels/common/BuildingsConfiguration.xml");
    std::map<std::string, int> kinds;
    const std::regex building("<Building>([\\s\\S]*?)</Building>");
    const std::regex name("Name=\"Name\" Value=\"([^\"]*)\"");
    const std::regex kind("Name=\"Type\" Value=\"(-?\\d+)\"");
    for (std::sregex_iterator it(text.begin(), text.end(), building), end; it != end; ++it) {
        const std::string inside = (*it)[1];
        std::smatch n, k;
        if (std::regex_search(inside, n, name) && std::regex_search(inside, k, kind))
            kinds[n[1]] = std::stoi(k[1]);
    }
    return kinds;
}

bool covers(const std::set<std::string>& list, const std::string& name)
{
    return list.empty() || list.count(name) > 0;
}

// Why a goal of the level that requests feed can be lost, or "": the
// requests that feed it (sale offers for purchases, dirt for cleanings,
// breakdowns for repairs of hotels) must come again and again, on every
// building the goal counts, and the goal must not ask for more purchases
// than there are buildings of other owners to buy, nor for more sales to
// buyers than the player can have buildings to sell.
std::string requestFault(const SAttributes& goal, const std::string& configuration, const std::vector<SPlace>& places,
                         const std::set<std::string>& buildable, const std::map<std::string, int>& kinds)
{
    if (goal.count("Type") == 0 || goal.at("Type") != "TypedHistoryActionsCount")
        return "";
    const int action = goal.count("Action") ? std::stoi(goal.at("Action")) : 0;
    const std::set<std::string> types = nameSet(goal.count("BuildingTypes") ? goal.at("BuildingTypes") : "");
    const std::set<std::string> goalPlaces = nameSet(goal.count("PlaceNames") ? goal.at("PlaceNames") : "");
    const int value = goal.count("Value") ? std::stoi(goal.at("Value")) : 0;
    std::string request;
    std::set<std::string> fedTypes;
    for (const std::string& type : types) {
        const auto kind = kinds.find(type);
        const int k = kind == kinds.end() ? -1 : kind->second;
        if ((action == 2) || (action == 8 && k == 2) || (action == 4 && k == 0))
            fedTypes.insert(type);
    }
    if (action == 3) {
        // Buyers come to every building the player puts up for sale: as
        // many sales as the player can have buildings of the kind.
        int toSell = 0;
        bool canBuild = false;
        for (const std::string& type : types)
            canBuild = canBuild || buildable.count(type) > 0;
        for (const SPlace& place : places)
            toSell += place.owned && covers(goalPlaces, place.name) && place.type != "BuildingPlace" &&
                      (types.empty() || types.count(place.type));
        if (!canBuild && value > toSell)
            return "it asks for " + std::to_string(value) + " sales, the player has " + std::to_string(toSell) +
                   " buildings it counts";
        return "";
    }
    if (action == 2)
        request = "SellBuilding";
    else if (action == 8)
        request = "DirtyBuilding";
    else if (action == 4)
        request = "BrokenBuilding";
    if (request.empty() || (types.size() > 0 && fedTypes.empty()))
        return "";
    // The places where a building the goal counts stands or can stand.
    std::set<std::string> counted;
    int toBuy = 0;
    for (const SPlace& place : places) {
        if (!covers(goalPlaces, place.name))
            continue;
        const bool standing = kinds.count(place.type) && (fedTypes.empty() || fedTypes.count(place.type));
        bool canStand = standing;
        for (const std::string& type : fedTypes.empty() ? buildable : fedTypes)
            canStand = canStand || (place.owned && place.type == "BuildingPlace" && buildable.count(type));
        if (action == 2 && standing && !place.owned) {
            counted.insert(place.name);
            ++toBuy;
        } else if (action != 2 && canStand) {
            counted.insert(place.name);
        }
    }
    if (counted.empty())
        return "no building it counts can be had";
    if (action == 2 && value > toBuy)
        return "it asks for " + std::to_string(value) + " purchases, other owners have " + std::to_string(toBuy) +
               " buildings it counts";
    bool oneTime = false;
    for (const SAttributes& event : elementsNamed(configuration, "Event")) {
        const std::string type = event.count("Type") ? event.at("Type") : "";
        if (type == "OneTime" + request + "Request")
            oneTime = true;
        if (type != "Regular" + request + "Request")
            continue;
        if (event.count("LastTimeRange") && event.at("LastTimeRange") != "0,0")
            continue;
        const std::set<std::string> eventTypes = nameSet(event.count("BuildingTypes") ? event.at("BuildingTypes") : "");
        const std::set<std::string> eventPlaces = nameSet(event.count("PlaceNames") ? event.at("PlaceNames") : "");
        bool all = true;
        for (const std::string& type : fedTypes)
            all = all && covers(eventTypes, type);
        for (const std::string& place : counted)
            all = all && covers(eventPlaces, place);
        if (all)
            return "";
    }
    return oneTime ? "it depends on a one-time " + request + " event" :
                     "no " + request + " request comes again and again on every building it counts";
}

// The rule on small levels: a statue place of the player and one of another
// owner's camping, the statue and the camping in the build list.
TEST(CampaignReachRule, FindsTheGoalsThatCanBeLost)
{
    const std::vector<SPlace> places = {{"Place1", "BuildingPlace", true},
                                        {"Place2", "Statue", true},
                                        {"Place3", "Camping1", false}};
    const std::set<std::string> buildable = {"Statue", "Camping1"};
    const std::map<std::string, int> kinds = {{"BuildingPlace", 0}, {"Statue", 2}, {"Camping1", 0}};
    const SAttributes cleanings = {{"Type", "TypedHistoryActionsCount"}, {"Action", "8"},
                                   {"BuildingTypes", "Statue"}, {"Value", "2"}};
    const SAttributes purchases = {{"Type", "TypedHistoryActionsCount"}, {"Action", "2"},
                                   {"BuildingTypes", "Camping1"}, {"Value", "2"}};
    const SAttributes sales = {{"Type", "TypedHistoryActionsCount"}, {"Action", "3"}, {"BuildingTypes", "Statue"},
                               {"Value", "2"}};
    const struct {
        const char* what;
        SAttributes goal;
        std::set<std::string> buildable;
        const char* events;
        const char* fault;
    } rows[] = {
        {"dirt once", cleanings, buildable, R"(<Event Type="OneTimeDirtyBuildingRequest" TimeRange="30000,30000"/>)",
         "it depends on a one-time DirtyBuilding event"},
        {"dirt again and again on one place", cleanings, buildable,
         R"(<Event Type="RegularDirtyBuildingRequest" PeriodRange="9500,9500" PlaceNames="Place2"/>)",
         "no DirtyBuilding request comes again and again on every building it counts"},
        {"dirt that stops", cleanings, buildable,
         R"(<Event Type="RegularDirtyBuildingRequest" PeriodRange="9500,9500" LastTimeRange="60000,60000"/>)",
         "no DirtyBuilding request comes again and again on every building it counts"},
        {"dirt on every statue", cleanings, buildable,
         R"(<Event Type="RegularDirtyBuildingRequest" PeriodRange="9500,9500" BuildingTypes="Statue"/>)", ""},
        {"two purchases of one camping", purchases, buildable,
         R"(<Event Type="RegularSellBuildingRequest" PeriodRange="9500,9500"/>)",
         "it asks for 2 purchases, other owners have 1 buildings it counts"},
        {"two sales of one statue", sales, {"Camping1"}, "", "it asks for 2 sales, the player has 1 buildings it counts"},
        {"two sales of statues to build", sales, buildable, "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.fault, requestFault(row.goal, std::string("<RandomEvents>") + row.events + "</RandomEvents>",
                                          places, row.buildable, kinds));
    }
}

class CampaignReachRequests : public ::testing::TestWithParam<const char*> {};

TEST_P(CampaignReachRequests, GoalsFedByRequestsRecurOnEveryBuildingTheyCount)
{
    const std::string level = GetParam();
    const std::string configuration = readFile(assets + "/levels/" + level + "/LevelConfiguration.xml");
    const std::string dictionary = readFile(assets + "/strings/Dictionary.xml");
    ASSERT_FALSE(configuration.empty()) << level;
    const std::vector<SPlace> places = placesOf(readFile(assets + "/levels/" + level + "/Level.qscn"));
    const std::map<std::string, int> kinds = catalogueKinds();
    std::set<std::string> buildable;
    for (const SAttributes& property : elementsNamed(configuration, "string"))
        if (property.count("Name") && property.at("Name") == "AvailableBuildingsForBuild")
            buildable = nameSet(property.at("Value"));
    const std::vector<SAttributes> goals = elementsNamed(configuration, "Objective");
    for (size_t g = 0; g < goals.size(); ++g) {
        std::string text = goals[g].count("InfoStr") ? goals[g].at("InfoStr") : goals[g].at("Type");
        std::smatch said;
        if (text.size() > 2 && std::regex_search(dictionary, said,
                                                 std::regex("<s n=\"" + text.substr(1, text.size() - 2) + "\">([^<]*)<")))
            text = said[1];
        const std::string fault = requestFault(goals[g], configuration, places, buildable, kinds);
        EXPECT_EQ("", fault) << level << ", goal " << g + 1 << " \"" << text << "\": " << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(, CampaignReachRequests, ::testing::ValuesIn(quorvane::levelsimtest::campaignBusinessLevels),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace

// The objectives read from a level configuration and asked on a level built
// in code: the counting rules, the latch, the texts and progress lines.
#include "game/model/GObjectiveList.h"

#include "engine/core/TextUtils.h"
#include "game/model/GGameLevelScene.h"
#include "tests/game/model/LevelFixture.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace quorvane {
namespace {

using namespace corvado;
using fixtures::DictionaryScope;
using fixtures::EconomyLevel;

// Level 1 stands for a finished building and level 0 for an empty place. Fields not set here keep
// their defaults, and a case that needs guests, service or features sets them on its own copy.
GBuildingType objectiveType(const char* name, s32 level = 1, s32 kind = 0)
{
    GBuildingType type;
    type.name = CStringId(name);
    type.level = level;
    type.type = kind;
    return type;
}

std::string objectiveElement(const std::string& attributes)
{
    return "<Objective " + attributes + "/>";
}

// Each case places its buildings, shows the level with a few objectives and then changes the state
// of the level directly. The helpers go through the configuration last shown, so an index refers
// to the objectives of the latest showWith, counted without those that were dropped on reading.
class Objectives : public EconomyLevel {
protected:
    // The level shown with these objectives (attribute texts) in its configuration.
    void showWith(std::initializer_list<std::string> objectives)
    {
        std::string inside = "<Objectives>";
        for (const std::string& attributes : objectives)
            inside += objectiveElement(attributes);
        show(fixtures::makeConfiguration(inside + "</Objectives>").get());
    }
    GObjective* objective(u32 index) const { return configuration->objectives.getObjective(index); }
    std::string line(u32 index) const
    {
        // The temporaries live until the returned std::string has copied their characters, so the
        // pointer from c_str() does not outlast them.
        return core::stringc(toUtf8(objective(index)->fillPanelLine(*level))).c_str();
    }
};

TEST_F(Objectives, TheConfigurationReadsTheKnownKindsInOrder)
{
    // Kind names are matched exactly: "money", a missing Type and "Unknown" are dropped without
    // failing the load. GuestsCount therefore moves up from the fourth place to index 1.
    showWith({"Type=\"Money\" Value=\"5\"", "Type=\"money\" Value=\"5\"", "Value=\"5\"",
              "Type=\"GuestsCount\" Value=\"2.9\"", "Type=\"Unknown\""});
    ASSERT_EQ(2u, configuration->objectives.getCount());
    EXPECT_EQ(nullptr, objective(2));
    // Exactly the target is enough, here 5 of 5.
    level->money = 5.f;
    EXPECT_TRUE(objective(0)->isComplete(*level));
    EXPECT_EQ("0/2", line(1)) << "an int attribute is truncated";

    CSharedRef<GLevelConfiguration> again = fixtures::makeConfiguration("<Objectives/>");
    EXPECT_EQ(0u, again->objectives.getCount());
}

TEST_F(Objectives, BuildingsCountWithTheirTypeOwnerAndState)
{
    const GBuildingType hotel = objectiveType("Hotel1");
    const GBuildingType upgrade = objectiveType("Hotel2", 2);
    const GBuildingType empty = objectiveType("BuildingPlace", 0);
    GBuildingNode* building = place("Place1", hotel);
    // The three objectives differ only in MustOwn: absent, "true" and "True".
    const std::string counted = "Type=\"HaveTypedBuildingsCount\" BuildingTypes=\"Hotel1\" Value=\"1\"";
    showWith({counted, counted + " MustOwn=\"true\"", counted + " MustOwn=\"True\""});
    // A row changes the one building, then gives the progress expected without and with MustOwn.
    // Buildings in repair, for sale, broken or another owner's drop out only under MustOwn; one
    // being upgraded still counts under both.
    const struct {
        const char* what;
        std::function<void()> set;
        const char* plain;
        const char* mustOwn;
    } cases[] = {
        {"idle", [] {}, "1/1", "1/1"},
        {"being upgraded: the former type", [&] {
             // The node already has the level 2 type, so counting by its present type would give
             // 0/1. During construction the type it had before decides, which is Hotel1.
             building->setBuildingType(&upgrade, false);
             building->setOperation(EBO_CONSTRUCTION, nullptr);
         }, "1/1", "1/1"},
        {"being built on an empty place", [&] {
             // Going through the empty type first makes that the former type. Going straight to
             // construction would leave Hotel1 as the former type, as in the row above.
             building->setBuildingType(&empty, false);
             building->setBuildingType(&hotel, false);
             building->setOperation(EBO_CONSTRUCTION, nullptr);
         }, "0/1", "0/1"},
        {"being demolished", [&] { building->setOperation(EBO_DEMOLITION, nullptr); }, "0/1", "0/1"},
        {"in repair", [&] { building->setOperation(EBO_WORK, nullptr); }, "1/1", "0/1"},
        {"for sale", [&] { building->setForSale(true); }, "1/1", "0/1"},
        {"another owner's", [&] { building->setOwned(false); }, "1/1", "0/1"},
        {"broken", [&] { building->setCondition(EBC_BROKEN); }, "1/1", "0/1"},
        {"Level 0", [&] { building->setBuildingType(&empty, false); }, "0/1", "0/1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back each state a row can change, so that no row depends on the one before it.
        building->setOperation(EBO_NONE, nullptr);
        building->setCondition(EBC_NONE);
        building->setForSale(false);
        building->setOwned(true);
        building->setBuildingType(&hotel, false);
        c.set();
        EXPECT_EQ(c.plain, line(0));
        EXPECT_EQ(c.mustOwn, line(1));
        EXPECT_EQ(c.plain, line(2)) << "only the exact text \"true\" restricts";
    }
}

// Targets at the ends of the int range are shown as numbers, the lowest too.
// A goal's count lies between 0 and a million, an amount within +-10^12:
// beyond, or written as an infinity or not a number, it is bounded with a
// warning naming the goal.
TEST_F(Objectives, TargetsOutOfRangeAreBoundedWithAWarningEach)
{
    // The goals get no buildings, workers or guests, so the left number stays 0 and the right one
    // shows the bounded target. HaveEachTypeBuildingsCount shows 0 even for inf, because its
    // target is the value times the number of types and none are listed. Exactly 1000000 is still
    // in range and draws no warning.
    const struct {
        const char* type;
        const char* value;
        const char* shown; // the progress line
        bool warned;
    } cases[] = {
        {"HaveTypedBuildingsCount", "-3e38", "0/0", true},
        {"HaveTypedBuildingsCount", "3e38", "0/1000000", true},
        {"Workers", "-2147483648", "0/0", true},
        {"GuestsCount", "1e300", "0/1000000", true},
        {"TypedHistoryActionsCount", "nan", "0/0", true},
        {"HaveEachTypeBuildingsCount", "inf", "0/0", true},
        {"GuestsCount", "1000000", "0/1000000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        // Made anew for each row and before showWith, since the warning appears while the
        // configuration is read. The count then covers this row alone.
        fixtures::LogCapture log;
        showWith({std::string("Type=\"") + c.type + "\" Value=\"" + c.value + "\""});
        EXPECT_EQ(c.shown, line(0));
        const std::string warning = std::string("1|Goal value out of range, bounded|") + c.type + " Value";
        EXPECT_EQ(c.warned ? 1 : 0, std::count(log.lines.begin(), log.lines.end(), warning));
    }
    // Each row tries the target from both sides. For inf, 1e9 meets the goal and 1e8 does not; for
    // -1e39, -1e9 meets it and -1e10 does not. NaN acts as a target of 0, met at 0 and not at -1.
    const struct {
        const char* value;
        f32 met; // money at which the goal is met, and not a tenth of it
    } amounts[] = {{"inf", 1e9f}, {"1e300", 1e9f}, {"-1e39", -1e9f}, {"NaN", 0.f}};
    for (const auto& c : amounts) {
        SCOPED_TRACE(std::string("Money ") + c.value);
        fixtures::LogCapture log;
        showWith({std::string("Type=\"Money\" Value=\"") + c.value + "\""});
        level->money = c.met;
        EXPECT_TRUE(objective(0)->isComplete(*level));
        // The goal was met a moment ago and has to be open again with less money: Money is judged
        // afresh on each call and does not latch.
        level->money = c.met > 0.f ? c.met / 10.f : (c.met < 0.f ? c.met * 10.f : -1.f);
        EXPECT_FALSE(objective(0)->isComplete(*level));
        EXPECT_EQ(1, std::count(log.lines.begin(), log.lines.end(), "1|Goal value out of range, bounded|Money Value"));
    }
}

TEST_F(Objectives, EachTypeContributesAtMostTheValue)
{
    for (const char* name : {"A1", "A2", "A3"})
        place(name, objectiveType("A"));
    place("B1", objectiveType("B"));
    // Three buildings of A count as 2 and the single B as 1, which makes 3 of 2 x 2 = 4. Without
    // the limit per type, four buildings would meet the goal although a second B is missing.
    showWith({"Type=\"HaveEachTypeBuildingsCount\" BuildingTypes=\"A;B\" Value=\"2\"",
              "Type=\"HaveEachTypeBuildingsCount\" BuildingTypes=\"\" Value=\"2\""});
    EXPECT_EQ("3/4", line(0));
    EXPECT_FALSE(objective(0)->isComplete(*level));
    EXPECT_EQ("0/0", line(1));
    EXPECT_TRUE(objective(1)->isComplete(*level)) << "no types: nothing to have";
}

TEST_F(Objectives, AMinimumBonusOrServedGuestsFiltersTheBuildings)
{
    // The service area is wide enough to reach the hotels placed up to 600 away, so distance does
    // not decide which of them the cafe serves.
    GBuildingType cafe = objectiveType("Cafe", 1, 3);
    cafe.serveArea = core::vector2df(2000.f, 2000.f);
    cafe.serveIncome = 5.f;
    GBuildingType hotel = objectiveType("Hotel1");
    hotel.guestsCount = 4;
    GBuildingNode* exact = place("Exact", hotel);
    GBuildingNode* below = place("Below", hotel, 200.f);
    GBuildingNode* empty = place("Empty", objectiveType("BuildingPlace", 0), 400.f);
    GBuildingNode* demolished = place("Demolished", hotel, 600.f);
    place("Cafe", cafe, 0.f, 200.f);
    // No objective has a Value, so each target is 0 and the right number is 0. The left number is
    // the plain count and may exceed the target.
    showWith({"Type=\"HaveTypedBuildingsCount\" MinIncomeBonus=\"10\"",
              "Type=\"HaveTypedBuildingsCount\" MinIncomeBonus=\"10\" BuildingTypes=\"Hotel1\"",
              "Type=\"HaveTypedBuildingsCount\" MinServedGuests=\"8\" BuildingTypes=\"Cafe\"",
              "Type=\"HaveTypedBuildingsCount\" MinServedGuests=\"9\" BuildingTypes=\"Cafe\""});
    // The four bonuses lie on, just under and above the minimum of 10. Naming Hotel1 as the type
    // leaves only the first: the second is too low, the third is another type and the fourth is
    // being demolished.
    exact->incomeBonusPercent = 10.f;
    below->incomeBonusPercent = 9.99f;
    empty->incomeBonusPercent = 12.f;
    demolished->incomeBonusPercent = 15.f;
    demolished->setOperation(EBO_DEMOLITION, nullptr);
    EXPECT_EQ("3/0", line(0)) << "exactly 10 counts; with no types empty places and demolitions too";
    EXPECT_EQ("1/0", line(1));
    // The cafe serves the two idle hotels of four guests.
    EXPECT_EQ("1/0", line(2));
    // Two hotels of 4 guests make 8, one short of 9. The hotel being demolished adds none; its 4
    // guests would make 12.
    EXPECT_EQ("0/0", line(3));
}

TEST_F(Objectives, ConcurrentFeaturesLatchUntilTheLevelResets)
{
    GBuildingType cafe = objectiveType("Cafe", 1, 1);
    // Two features, so that indices 0 and 1 from the objective both exist on the type.
    cafe.activeFeatures.push_back(GBuildingFeature());
    cafe.activeFeatures.push_back(GBuildingFeature());
    GBuildingNode* first = place("Cafe1", cafe);
    GBuildingNode* second = place("Cafe2", cafe, 200.f);
    // Types and indices are paired by position as (Cafe, 0) and (Cafe, 1); Shop has no index
    // beside it and is left out.
    showWith({"Type=\"HaveConcurrentFeatures\" BuildingTypes=\"Cafe;Cafe;Shop\" FeatureIndices=\"0;1\""});
    EXPECT_EQ("0/2", line(0)) << "lists of 3 and 2: two pairs";
    first->activateFeature(0);
    first->activateFeature(1);
    EXPECT_EQ("1/2", line(0)) << "one building counts for one pair";
    EXPECT_FALSE(objective(0)->isComplete(*level));
    // Now the first building can stand for feature 0 and the second for feature 1, so each pair
    // has a building of its own.
    second->activateFeature(1);
    EXPECT_EQ("2/2", line(0));
    EXPECT_TRUE(objective(0)->isComplete(*level));

    // Setting the type again switches the features off. The progress line follows at once, while
    // the completion reached above stays.
    for (GBuildingNode* building : {first, second})
        building->setBuildingType(&cafe, false);
    EXPECT_EQ("0/2", line(0));
    EXPECT_TRUE(objective(0)->isComplete(*level)) << "latched";
    // The same configuration object is set again: setting it is what clears the latch, not a
    // change of its contents.
    level->setLevelConfiguration(configuration.get());
    EXPECT_FALSE(objective(0)->isComplete(*level)) << "a new configuration resets it";
}

TEST_F(Objectives, MoneyIsMetAtItsValueAndHistoryCountsFromTheStart)
{
    // The third objective has no Value, so its target is 0, and it also asks for a place.
    showWith({"Type=\"Money\" Value=\"1000\"",
              "Type=\"TypedHistoryActionsCount\" Action=\"0\" BuildingTypes=\"Hotel1\" Value=\"2\"",
              "Type=\"TypedHistoryActionsCount\" Action=\"0\" BuildingTypes=\"Hotel1\" PlaceNames=\"P1\""});
    // The raw amount is compared, so being a tenth short leaves the goal open.
    level->money = 999.9f;
    EXPECT_FALSE(objective(0)->isComplete(*level));
    level->money = 1000.f;
    EXPECT_TRUE(objective(0)->isComplete(*level));

    const CStringId hotel("Hotel1");
    const CStringId p1("P1");
    const CStringId p2("P2");
    // Action 0 selects the built entries. Of the four, the demolition and the Cafe fail the second
    // objective's filters, leaving 2; the third also rejects P2, leaving 1.
    level->dealHistory.push_back({SDealHistoryEntry::EDA_BUILT, hotel, p1});
    level->dealHistory.push_back({SDealHistoryEntry::EDA_BUILT, hotel, p2});
    level->dealHistory.push_back({SDealHistoryEntry::EDA_DEMOLISHED, hotel, p1});
    level->dealHistory.push_back({SDealHistoryEntry::EDA_BUILT, CStringId("Cafe"), p1});
    EXPECT_TRUE(objective(1)->isComplete(*level));
    EXPECT_EQ("2/2", line(1));
    EXPECT_EQ("1/0", line(2));
}

TEST_F(Objectives, TextsLinesAndHintsComeFromTheDictionary)
{
    // In these texts #p stands for the number. Income alone has a separate full text; the single
    // Workers and Guests texts serve both the full and the brief form.
    const DictionaryScope dictionary{{"MoneyDollar", "$#p"},         {"Obj_Income", "Income #p"},
                                     {"Obj_IncomeFull", "Earn #p a day"}, {"Obj_Workers", "#p workers"},
                                     {"Obj_HaveGuests", "#p guests"}};
    // An InfoStr replaces the text of the kind in both forms. The two used here have no dictionary
    // entry, so they come back unchanged between their percent signs.
    showWith({"Type=\"Money\" Value=\"1000.9\" InfoStr=\"%Obj_M%\"", "Type=\"Income\" Value=\"2500.7\"",
              "Type=\"Workers\" Value=\"5\"", "Type=\"GuestsCount\" Value=\"1200\"",
              "Type=\"HaveTypedBuildingsCount\" Value=\"3\" InfoStr=\"%Obj_Have%\""});
    level->money = 1234.5f;
    level->dailyIncome = 99.5f;
    level->totalWorkers = 3;
    level->guests = 7;
    // Targets lose their fraction, 1000.9 to 1,000 and 2500.7 to 2,500, while the current 1234.5
    // and 99.5 appear as 1,235 and 100. Guests have a thousands separator in the text but not in
    // the progress line. The last kind has no hint.
    const struct {
        const wchar_t* full;
        const wchar_t* brief;
        const char* line;
        const wchar_t* hint;
    } cases[] = {
        {L"%Obj_M%", L"%Obj_M%", "$1,235/$1,000", L"%GamePlay_CompleteHintMoney%"},
        {L"Earn 2,500 a day", L"Income 2,500", "$100/$2,500", L"%GamePlay_CompleteHintIncome%"},
        {L"5 workers", L"5 workers", "3/5", L"%GamePlay_CompleteHintWorkers%"},
        {L"1,200 guests", L"1,200 guests", "7/1200", L"%GamePlay_CompleteHintGuests%"},
        {L"%Obj_Have%", L"%Obj_Have%", "0/3", L""},
    };
    // The index serves both the row and the objective, so the rows have to keep the order given to
    // showWith.
    for (u32 i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(core::stringw(cases[i].full), objective(i)->getInfoText(true));
        EXPECT_EQ(core::stringw(cases[i].brief), objective(i)->getInfoText(false));
        EXPECT_EQ(cases[i].line, line(i));
        EXPECT_EQ(core::stringw(cases[i].hint), objective(i)->getCompletionHint());
    }
}

} // namespace
} // namespace quorvane

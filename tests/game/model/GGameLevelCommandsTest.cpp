// The level's commands, recalculation, completion check and message handlers
// on a level built in code with a small catalogue.
#include "game/model/GGameLevelScene.h"

#include "engine/core/CEventNode.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameMessages.h"
#include "game/model/GLevelModifierList.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/nodes/GCarNode.h"
#include "game/nodes/GLevelPaths.h"
#include "tests/game/model/LevelFixture.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;
using namespace fixtures;

// Wraps one catalogue entry around its name, level and type, with further property elements taken
// as they are in more. Nothing is escaped, so names and values must hold no XML special
// characters.
std::string catalogueType(const char* name, s32 level, s32 kind, const std::string& more = "")
{
    return std::string("<Building><Properties><string Name=\"Name\" Value=\"") + name +
           "\"/><int Name=\"Level\" Value=\"" + std::to_string(level) + "\"/><int Name=\"Type\" Value=\"" +
           std::to_string(kind) + "\"/>" + more + "</Properties></Building>";
}

std::string floatProperty(const char* name, f32 value)
{
    // std::to_string writes six decimals, so 100.f becomes "100.000000" and anything smaller than
    // a millionth would be read back as 0.
    return std::string("<float Name=\"") + name + "\" Value=\"" + std::to_string(value) + "\"/>";
}

std::string intProperty(const char* name, s32 value)
{
    return std::string("<int Name=\"") + name + "\" Value=\"" + std::to_string(value) + "\"/>";
}

// Hotel1 (Cost 100, 10 materials, 2 workers, income 50, 4 guests) upgrades
// to Hotel2 (Cost 300, income 80); Deco is a decoration (Type 2); Cafe
// provides service 5 and Garage service 4; Shop is a business (Type 3).
std::string commandsCatalogue()
{
    // Shared by all types except BuildingPlace, and the base of the sums below: building takes 10
    // materials and 2 workers, a repair 4 and 1, a demolition 1 worker. A change here moves the
    // expected numbers in several tests.
    const std::string hotelCosts = floatProperty("BuildMaterialsCost", 10.f) + intProperty("BuildWorkersCost", 2) +
                                   floatProperty("RepairMaterialsCost", 4.f) + intProperty("RepairWorkersCost", 1) +
                                   intProperty("DestroyWorkersCost", 1) + floatProperty("SellPrice", 200.f);
    // Deco, Garage and Shop have no NextLevelName, so there is nothing to upgrade them to.
    // BuildingPlace must be there for demolitions, which are refused without it.
    return "<?xml version=\"1.0\"?>\n<BuildingsConfiguration>" + catalogueType("BuildingPlace", 0, 0) +
           catalogueType("Hotel1", 1, 0,
                         hotelCosts + floatProperty("Cost", 100.f) + floatProperty("Income", 50.f) +
                             intProperty("GuestsCount", 4) + "<string Name=\"NextLevelName\" Value=\"Hotel2\"/>") +
           catalogueType("Hotel2", 2, 0,
                         hotelCosts + floatProperty("Cost", 300.f) + floatProperty("Income", 80.f) +
                             intProperty("GuestsCount", 6)) +
           catalogueType("Deco", 1, 2, hotelCosts + floatProperty("Cost", 50.f)) +
           catalogueType("Cafe", 1, 1,
                         hotelCosts + intProperty("ProvidedService", 5) +
                             "<string Name=\"NextLevelName\" Value=\"Cafe2\"/>") +
           catalogueType("Cafe2", 2, 1, hotelCosts + intProperty("ProvidedService", 5)) +
           catalogueType("Garage", 1, 1, hotelCosts + intProperty("ProvidedService", 4)) +
           catalogueType("Shop", 1, 3, hotelCosts + floatProperty("Cost", 80.f)) + "</BuildingsConfiguration>";
}

// What a refused command must leave as it was.
struct SLevelSnapshot {
    // Holds what the commands could touch, not the whole level: totalWorkers, for one, is not in
    // it. A new field has to be added here, in of() and in the comparison, or a change to it goes
    // unnoticed.
    f32 money, materials, rating;
    s32 freeWorkers;
    f32 materialsCountdown, workersCountdown;
    u32 operations, history;
    std::vector<std::string> types;
    std::vector<s32> conditions, operationStates;
    std::vector<bool> owned, forSale;

    static SLevelSnapshot of(const GGameLevelScene& level)
    {
        // Filled by position, so the values must stand in the order of the declarations. Several
        // neighbours have the same type, and swapping two of them would still compile.
        SLevelSnapshot made{level.money,
                            level.materials,
                            level.rating,
                            level.freeWorkers,
                            level.materialsDeliveryCountdown,
                            level.workersDeliveryCountdown,
                            level.getOperationCount(),
                            level.getDealHistory().size(),
                            {},
                            {},
                            {},
                            {},
                            {}};
        // The lists follow the level's own building order, so equal positions in two snapshots
        // mean the same building. The building must have a type, since its name is read without a
        // check.
        for (u32 i = 0; i < level.getBuildingCount(); ++i) {
            const GBuildingNode* building = level.getBuilding(i);
            made.types.push_back(building->getBuildingType()->name.getString().c_str());
            made.conditions.push_back(building->getCondition());
            made.operationStates.push_back(building->getOperationState());
            made.owned.push_back(building->isOwnedByThePlayer());
            made.forSale.push_back(building->isForSale());
        }
        return made;
    }
    bool operator==(const SLevelSnapshot& o) const
    {
        // Floats are compared exactly on purpose: a refused command must not have written to them,
        // so even a rounding difference counts as a change.
        return money == o.money && materials == o.materials && rating == o.rating && freeWorkers == o.freeWorkers &&
               materialsCountdown == o.materialsCountdown && workersCountdown == o.workersCountdown &&
               operations == o.operations && history == o.history && types == o.types &&
               conditions == o.conditions && operationStates == o.operationStates && owned == o.owned &&
               forSale == o.forSale;
    }
};

class LevelCommands : public EconomyLevel {
protected:
    LevelCommands() : catalogue(new GBuildingsConfiguration())
    {
        // A catalogue that fails to load is reported here, but the test goes on, and type() would
        // then look up names that are not there.
        EXPECT_TRUE(catalogue->load(readerFor(commandsCatalogue()).get()));
        addChild(built.level.get(), "CargosNode", new BaseNode(built.key, built.level.get()));
    }
    // Runs the queue while the fixture's members still exist. They are destroyed after this body,
    // and messages left waiting could still refer to the level's nodes.
    ~LevelCommands() override { stage.deliver(); }

    // The result of the search is dereferenced without a check, so the name must be one that
    // commandsCatalogue() defines.
    const GBuildingType& type(const char* name) const { return *catalogue->findType(CStringId(name)); }
    // Puts a building of a catalogue type on a new place at the given x. The tests do this before
    // start(), so the set-up already finds the buildings.
    GBuildingNode* add(const char* name, const char* typeName, bool owned = true, f32 x = 0.f)
    {
        return place(name, type(typeName), x, 0.f, owned);
    }
    // Shown with the catalogue, the configuration of inside and empty effects;
    // rich in money, materials and workers unless the test says otherwise.
    GGameLevelScene* start(const std::string& inside = "")
    {
        // Kept as a member and shared with the level, so a test can fill the effects after start()
        // and see them in the next recalculation.
        effects = CSharedRef<GLevelUpgradeEffects>(new GLevelUpgradeEffects());
        show(makeConfiguration(inside).get(), effects.get());
        level->setBuildingsConfiguration(catalogue.get());
        // Written after the set-up, whose completion check therefore does not see these riches. An
        // objective such as Money 100 is thus still open when start() returns, which matters
        // because a won level stays won.
        level->money = 10000.f;
        level->materials = 100.f;
        level->freeWorkers = level->totalWorkers = 10;
        stage.deliver();
        // Drops what the set-up sent, so that received() counts from here.
        stage.received->ids.clear();
        return level;
    }
    // Delivers the queue and returns the number of messages with this id since start(). Nothing is
    // cleared, so the count adds up over a test: the second expected message is checked as 2.
    int received(s32 id)
    {
        stage.deliver();
        return stage.received->count(id);
    }

    CSharedRef<GBuildingsConfiguration> catalogue;
    CSharedRef<GLevelUpgradeEffects> effects;
};

// ---- Completion ---------------------------------------------------------------------

TEST_F(LevelCommands, TheHintNamesTheOnlyUnmetObjective)
{
    // After start() the level has 10000 money and 10 workers, so both objectives are open. Raising
    // the workers to 50 leaves just the money, and the hint then names that one.
    start("<Objectives><Objective Type=\"Money\" Value=\"20000\"/><Objective Type=\"Workers\" Value=\"50\"/>"
          "</Objectives>");
    level->recalculate();
    EXPECT_FALSE(level->completed);
    EXPECT_TRUE(level->hintText.empty()) << "two unmet objectives give no hint";

    level->totalWorkers = 50;
    level->recalculate();
    EXPECT_FALSE(level->completed);
    EXPECT_EQ(core::stringw(L"%GamePlay_CompleteHintMoney%"), level->hintText);
    EXPECT_EQ(0, received(EGM_LEVEL_COMPLETED));
}

// Follows the hint through its stages. Broken and dirty together give Blocked1, and once the hotel
// is mended the dirty Deco alone gives Blocked3. With both gone the level is won, and neither a
// further recalculation nor the loss of the money changes that or sends a second message.
TEST_F(LevelCommands, BrokenAndDirtyBuildingsBlockTheCompletionUntilMended)
{
    GBuildingNode* hotel = add("P1", "Hotel1");
    GBuildingNode* deco = add("P2", "Deco", true, 200.f);
    start("<Objectives><Objective Type=\"Money\" Value=\"100\"/></Objectives>");
    hotel->setCondition(EBC_BROKEN);
    deco->setCondition(EBC_DIRTY);
    level->recalculate();
    EXPECT_EQ(core::stringw(L"%GamePlay_CompleteBlocked1Hint%"), level->hintText);
    EXPECT_FALSE(level->isCompleted());
    EXPECT_EQ(0, received(EGM_LEVEL_COMPLETED));

    // The repair's bus work counts as broken until the hotel is mended.
    ASSERT_TRUE(level->repairBuilding(hotel));
    // Ends the repair by hand. The command has already cleared the condition, so the recorded work
    // is the last thing that makes the hotel count as broken.
    hotel->setOperation(EBO_NONE, nullptr);
    level->recalculate();
    EXPECT_EQ(core::stringw(L"%GamePlay_CompleteBlocked3Hint%"), level->hintText);
    EXPECT_EQ(0, received(EGM_LEVEL_COMPLETED));

    ASSERT_TRUE(level->cleanBuilding(deco));
    deco->setOperation(EBO_NONE, nullptr);
    level->recalculate();
    EXPECT_TRUE(level->isCompleted());
    level->recalculate();
    level->money = 0.f;
    level->recalculate();
    EXPECT_TRUE(level->isCompleted()) << "a won level stays won";
    EXPECT_EQ(1, received(EGM_LEVEL_COMPLETED));
}

// An operation blocks the win even when the building has no bad condition. On a hotel it counts as
// broken and gives Blocked2, while on a decoration or a business it counts as dirty and gives
// Blocked3.
TEST_F(LevelCommands, WorkOnAHotelBlocksAsBrokenAndOnAnythingElseAsDirty)
{
    const struct {
        const char* type;
        const wchar_t* hint;
    } cases[] = {{"Hotel1", L"%GamePlay_CompleteBlocked2Hint%"}, {"Deco", L"%GamePlay_CompleteBlocked3Hint%"},
                 {"Shop", L"%GamePlay_CompleteBlocked3Hint%"}};
    GBuildingNode* places[3];
    for (u32 i = 0; i < 3; ++i)
        places[i] = add(("P" + std::to_string(i)).c_str(), cases[i].type, true, 200.f * i);
    start("<Objectives><Objective Type=\"Money\" Value=\"20000\"/></Objectives>");
    // Meets the objective, so from here on just the buildings can hold up the win.
    level->money = 20000.f;
    for (u32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].type);
        // The check runs only while one of the three has work. Checking in between, with nothing
        // in the way, would win the level for good and spoil the remaining rows.
        places[i]->setOperation(EBO_WORK, nullptr);
        level->checkCompletion();
        EXPECT_EQ(core::stringw(cases[i].hint), level->hintText);
        places[i]->setOperation(EBO_NONE, nullptr);
    }
    EXPECT_EQ(0, received(EGM_LEVEL_COMPLETED));
}

// With no objectives there is nothing left to meet, so the buildings alone decide. The hotel is
// broken before start(), and the set-up's own check already gives the Blocked2 hint.
TEST_F(LevelCommands, WithoutObjectivesALevelCompletesOnceNothingBlocksIt)
{
    GBuildingNode* hotel = add("P1", "Hotel1");
    hotel->setCondition(EBC_BROKEN);
    start();
    EXPECT_EQ(core::stringw(L"%GamePlay_CompleteBlocked2Hint%"), level->hintText);
    EXPECT_FALSE(level->isCompleted());
    hotel->setCondition(EBC_NONE);
    level->recalculate();
    EXPECT_TRUE(level->isCompleted());
    EXPECT_EQ(1, received(EGM_LEVEL_COMPLETED));
}

// Won at its set-up, before it had a parent to tell: the message comes on
// the first tick, once, so the play screen ends the level.
TEST_F(LevelCommands, ALevelWonAtItsSetUpCompletesOnItsFirstTickOnce)
{
    // Money 0 is met from the outset, so the level is won within the set-up, before the riches of
    // start() arrive.
    start("<Objectives><Objective Type=\"Money\" Value=\"0\"/></Objectives>");
    EXPECT_TRUE(level->isCompleted());
    EXPECT_EQ(0, received(EGM_LEVEL_COMPLETED)) << "nothing before the first tick";
    stage.step(level);
    EXPECT_EQ(1, received(EGM_LEVEL_COMPLETED));
    for (int i = 0; i < 5; ++i)
        stage.step(level);
    // Neither further ticks nor a recalculation may send the message again, since a level that is
    // already complete goes through the same check.
    level->recalculate();
    EXPECT_EQ(1, received(EGM_LEVEL_COMPLETED)) << "once";
    EXPECT_EQ(0.f, level->levelTime) << "the won level's clock stands";
}

// The first two objectives cannot be met here, yet the third must still be looked at in every
// check: its latch is set while the feature runs. A check that stopped at the first unmet
// objective would miss that moment.
TEST_F(LevelCommands, TheConcurrentFeaturesLatchIsSetBehindTwoUnmetObjectives)
{
    // A copy of the catalogue type, so the added feature does not show up in the shared catalogue.
    GBuildingType cafe = type("Cafe");
    cafe.activeFeatures.push_back(GBuildingFeature());
    GBuildingNode* building = place("P1", cafe);
    start("<Objectives><Objective Type=\"Money\" Value=\"1e9\"/><Objective Type=\"Workers\" Value=\"500\"/>"
          "<Objective Type=\"HaveConcurrentFeatures\" BuildingTypes=\"Cafe\" FeatureIndices=\"0\"/></Objectives>");
    building->activateFeature(0);
    level->recalculate();
    // The type is set anew and nothing is recalculated after it, so the answer has to come from
    // what the recalculation above latched.
    building->setBuildingType(&cafe, false);
    EXPECT_TRUE(configuration->objectives.getObjective(2)->isComplete(*level)) << "latched while the feature ran";
}

// ---- Commands ---------------------------------------------------------------------------

TEST_F(LevelCommands, EachCommandTakesWhatItCosts)
{
    // The four places cover the ways to spend: an empty one to build on, an owned hotel to
    // upgrade, and two that are not owned, one a hotel and one a business, to buy.
    GBuildingNode* empty = add("P1", "BuildingPlace");
    GBuildingNode* hotel = add("P2", "Hotel1", true, 200.f);
    GBuildingNode* forSale = add("P3", "Hotel1", false, 400.f);
    GBuildingNode* shop = add("P4", "Shop", false, 600.f);
    start();

    ASSERT_TRUE(level->build(empty, &type("Hotel1")));
    // Hotel1 costs 100 money, 10 materials and 2 workers, taken when the work starts: 10000 - 100,
    // 100 - 10 and 10 - 2. The type changes at once too, while the template name stays that of the
    // place.
    EXPECT_EQ(9900.f, level->money);
    EXPECT_EQ(90.f, level->materials);
    EXPECT_EQ(8, level->freeWorkers);
    EXPECT_EQ(EBO_CONSTRUCTION, empty->getOperationState());
    EXPECT_EQ(CStringId("Hotel1"), empty->getBuildingType()->name);
    EXPECT_EQ(CStringId("BuildingPlace"), empty->getTemplateName()) << "the place keeps its picture while built";

    ASSERT_TRUE(level->upgradeBuilding(hotel));
    // The upgrade pays the price of the type it leads to, 300 for Hotel2, not the difference to
    // the old one.
    EXPECT_EQ(9600.f, level->money);
    EXPECT_EQ(80.f, level->materials);
    EXPECT_EQ(6, level->freeWorkers);
    EXPECT_EQ(CStringId("Hotel2"), hotel->getBuildingType()->name);

    // Price factors apply to the offer's price and not to its amount: 100 * 1.5 = 150 for the
    // materials and 100 * 2 = 200 for the workers.
    configuration->modifierValues.materialPriceM = 1.5f;
    configuration->modifierValues.workerPriceM = 2.f;
    const CSharedRef<GPurchaseOffer> materials(new GPurchaseOffer(30.f, 100.f, 5000.f));
    // Workers come whole: 3.9 is cut to 3, not rounded to 4. Materials keep their fraction, as
    // they are an f32.
    const CSharedRef<GPurchaseOffer> workers(new GPurchaseOffer(3.9f, 100.f, 7000.f));
    ASSERT_TRUE(level->orderMaterials(materials.get()));
    ASSERT_TRUE(level->hireWorkers(workers.get()));
    EXPECT_EQ(9600.f - 150.f - 200.f, level->money);
    EXPECT_EQ(5000.f, level->materialsDeliveryCountdown);
    EXPECT_EQ(30.f, level->materialsInDelivery);
    EXPECT_EQ(7000.f, level->workersDeliveryLength);
    EXPECT_EQ(3, level->workersInDelivery);

    level->money = 1000.f;
    // Cleared beforehand, so that the UNFINISHED found after the purchase can come only from
    // buying a business. The hotel bought just before it stays at NONE.
    shop->setCondition(EBC_NONE);
    const f32 price = forSale->getPrice(nullptr);
    ASSERT_TRUE(level->buyBuilding(forSale));
    EXPECT_EQ(1000.f - price, level->money);
    EXPECT_TRUE(forSale->isOwnedByThePlayer());
    EXPECT_EQ(EBC_NONE, forSale->getCondition());
    ASSERT_TRUE(level->buyBuilding(shop));
    EXPECT_EQ(EBC_UNFINISHED, shop->getCondition()) << "a bought business is restored first";
    EXPECT_EQ(2, cues.count("Bought"));

    // A sale needs both the player's offer and a buyer's request; the refusals below take away one
    // at a time. The price is read before the command, while the request still stands.
    forSale->setForSale(true);
    forSale->setBuyRequest(true);
    const s32 offer = forSale->getOfferPrice();
    const f32 before = level->money;
    ASSERT_TRUE(level->sellBuilding(forSale));
    EXPECT_EQ(before + offer, level->money);
    EXPECT_FALSE(forSale->isOwnedByThePlayer());
    EXPECT_EQ(1, cues.count("Sold"));

    // Two purchases and one sale make three entries. The construction and the upgrade add none
    // here, because such work enters the history when its message reports the end.
    const core::array<SDealHistoryEntry>& history = level->getDealHistory();
    ASSERT_EQ(3u, history.size());
    EXPECT_EQ(SDealHistoryEntry::EDA_BOUGHT, history[0].action);
    EXPECT_EQ(SDealHistoryEntry::EDA_SOLD, history[2].action);
    EXPECT_EQ(CStringId("P3"), history[2].place);
}

// Arranges one reason for refusal per row, then checks that the command returns false and leaves
// the snapshot equal. Most of the shortages sit just below the price, so an off-by-one in a
// comparison shows up.
TEST_F(LevelCommands, RefusedCommandsChangeNothing)
{
    GBuildingNode* empty = add("P1", "BuildingPlace");
    GBuildingNode* hotel = add("P2", "Hotel1", true, 200.f);
    GBuildingNode* other = add("P3", "Hotel1", false, 400.f);
    GBuildingNode* deco = add("P4", "Deco", true, 600.f);
    GBuildingNode* cafe = add("P5", "Cafe", true, 800.f);
    start();
    const CSharedRef<GPurchaseOffer> offer(new GPurchaseOffer(10.f, 100.f, 1000.f));
    // Hotel1 needs 100 money, 10 materials and 2 workers, so the rows offer 99, 9 and 1. The
    // upgrade to Hotel2 costs 300 and is tried with 299.
    const GBuildingType* hotelType = &type("Hotel1");
    const struct {
        const char* what;
        // std::function, because the lambdas capture the places and the fixture by reference. They
        // run later, within this test, while those locals still exist.
        std::function<void()> arrange;
        std::function<bool()> command;
    } cases[] = {
        {"build on a built place", [] {}, [&] { return level->build(hotel, hotelType); }},
        {"build without a type", [] {}, [&] { return level->build(empty, nullptr); }},
        {"build without the money", [&] { level->money = 99.f; }, [&] { return level->build(empty, hotelType); }},
        {"build without the materials", [&] { level->materials = 9.f; },
         [&] { return level->build(empty, hotelType); }},
        {"build without the workers", [&] { level->freeWorkers = 1; }, [&] { return level->build(empty, hotelType); }},
        {"build on another's place", [&] { empty->setOwned(false); }, [&] { return level->build(empty, hotelType); }},
        {"upgrade a broken building", [&] { hotel->setCondition(EBC_BROKEN); },
         [&] { return level->upgradeBuilding(hotel); }},
        {"upgrade to an unknown type", [] {}, [&] { return level->upgradeBuilding(deco); }},
        {"upgrade without the money", [&] { level->money = 299.f; }, [&] { return level->upgradeBuilding(hotel); }},
        {"destroy a place", [] {}, [&] { return level->destroyBuilding(empty); }},
        {"destroy another's building", [] {}, [&] { return level->destroyBuilding(other); }},
        {"repair a working building", [] {}, [&] { return level->repairBuilding(hotel); }},
        {"clean a broken building", [&] { deco->setCondition(EBC_BROKEN); },
         [&] { return level->cleanBuilding(deco); }},
        {"restore a dirty building", [&] { deco->setCondition(EBC_DIRTY); },
         [&] { return level->restoreBuilding(deco); }},
        {"serve a dirty building", [&] { hotel->setCondition(EBC_DIRTY); },
         [&] { return level->serveRequest(hotel); }},
        {"serve without a provider", [&] { hotel->setCondition(4); }, [&] { return level->serveRequest(hotel); }},
        {"serve with a busy provider", [&] {
             // The condition is the number of the wanted service, 5 being what the Cafe provides.
             // In the row before, 4 would need a Garage, and this level has none.
             hotel->setCondition(5);
             cafe->setOperation(EBO_SERVING, nullptr);
         },
         [&] { return level->serveRequest(hotel); }},
        {"a feature the type lacks", [] {}, [&] { return level->startFeature(hotel, 0); }},
        {"sell without a buyer", [&] { hotel->setForSale(true); }, [&] { return level->sellBuilding(hotel); }},
        {"sell what is not for sale", [&] { hotel->setBuyRequest(true); }, [&] { return level->sellBuilding(hotel); }},
        {"buy one's own", [] {}, [&] { return level->buyBuilding(hotel); }},
        {"buy without the money", [&] { level->money = 1.f; }, [&] { return level->buyBuilding(other); }},
        {"order without the money", [&] { level->money = 99.f; }, [&] { return level->orderMaterials(offer.get()); }},
        {"hire without the money", [&] { level->money = 99.f; }, [&] { return level->hireWorkers(offer.get()); }},
        {"order nothing", [] {}, [&] { return level->orderMaterials(nullptr); }},
        {"a second order while one runs", [&] { level->materialsDeliveryCountdown = 10.f; },
         [&] { return level->orderMaterials(offer.get()); }},
        {"a second hire while one runs", [&] { level->workersDeliveryCountdown = 0.f; },
         [&] { return level->hireWorkers(offer.get()); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        testCase.arrange();
        // Taken after arrange(), so the shortage set up by the row is part of the state that must
        // be left alone.
        const SLevelSnapshot before = SLevelSnapshot::of(*level);
        EXPECT_FALSE(testCase.command());
        EXPECT_TRUE(before == SLevelSnapshot::of(*level));
        // Back to the start for the next case.
        for (GBuildingNode* building : {empty, hotel, deco, cafe}) {
            building->setOwned(true);
            building->setOperation(EBO_NONE, nullptr);
            building->cancelSale();
            building->setBuyRequest(false);
        }
        level->money = 10000.f;
        level->materials = 100.f;
        level->freeWorkers = 10;
        // -1 stands for no delivery. 0 would not do: the last row shows that a countdown of 0
        // still counts as running and refuses a new order.
        level->materialsDeliveryCountdown = level->workersDeliveryCountdown = -1.f;
    }
}

// A second operation would take the record of the first, which then clears it.
TEST_F(LevelCommands, ABuildingWithAnOperationRecordedTakesNoOther)
{
    // Serving takes two buildings: the provider is recorded as serving and the one that waits as
    // being worked on. Both must refuse a further operation, just like the hotel whose demolition
    // has begun.
    GBuildingNode* hotel = add("P1", "Hotel1");
    GBuildingNode* cafe = add("P2", "Cafe", true, 200.f);
    GBuildingNode* waiting = add("P3", "Hotel1", true, 400.f);
    start();
    // 5 is the service that the Cafe provides, so the request finds its provider.
    waiting->setCondition(5);
    ASSERT_TRUE(level->serveRequest(waiting));
    ASSERT_EQ(EBO_SERVING, cafe->getOperationState());
    ASSERT_EQ(EBO_WORK, waiting->getOperationState());
    ASSERT_TRUE(level->destroyBuilding(hotel));

    const struct {
        const char* what;
        std::function<bool()> command;
    } cases[] = {
        {"build on a place under demolition", [&] { return level->build(hotel, &type("Hotel1")); }},
        {"destroy a serving provider", [&] { return level->destroyBuilding(cafe); }},
        {"upgrade a serving provider", [&] { return level->upgradeBuilding(cafe); }},
        {"destroy a waiting building", [&] { return level->destroyBuilding(waiting); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // The rows need no arranging and no repair afterwards: a refused command leaves the state
        // as it was, so they all start from the same one.
        const SLevelSnapshot before = SLevelSnapshot::of(*level);
        EXPECT_FALSE(testCase.command());
        EXPECT_TRUE(before == SLevelSnapshot::of(*level));
    }
}

// Unlike building and upgrading, these commands do not ask whether the stock is sufficient. They
// take what they cost, and the stock may end below zero.
TEST_F(LevelCommands, WorkAndFeaturesTakeTheirCostsBelowZero)
{
    GBuildingNode* hotel = add("P1", "Hotel1");
    GBuildingNode* deco = add("P2", "Deco", true, 200.f);
    GBuildingNode* shop = add("P3", "Shop", true, 400.f);
    GBuildingNode* demolished = add("P4", "Hotel1", true, 600.f);
    // A copy of Garage with one feature of its own; the 500 it costs is far more than the 10 money
    // in hand.
    GBuildingType featured = type("Garage");
    GBuildingFeature feature;
    feature.moneyCost = 500.f;
    featured.activeFeatures.push_back(feature);
    GBuildingNode* garage = place("P5", featured, 800.f);
    start();
    hotel->setCondition(EBC_BROKEN);
    deco->setCondition(EBC_DIRTY);
    shop->setCondition(EBC_UNFINISHED);
    level->money = 10.f;
    level->materials = 1.f;
    level->freeWorkers = 0;

    ASSERT_TRUE(level->repairBuilding(hotel));
    ASSERT_TRUE(level->cleanBuilding(deco));
    ASSERT_TRUE(level->restoreBuilding(shop));
    ASSERT_TRUE(level->destroyBuilding(demolished));
    ASSERT_TRUE(level->startFeature(garage, 0));
    // The repair and the cleaning take 4 materials each and the restoration the full 10 of a
    // construction, while the demolition takes none: 1 - 18 = -17. In workers they take 1, 1 and
    // 2, and the demolition 1, which gives -5.
    EXPECT_EQ(1.f - 4.f - 4.f - 10.f, level->materials);
    EXPECT_EQ(-1 - 1 - 2 - 1, level->freeWorkers);
    // The restoration pays the place's Cost, as the menu asks for it in hand.
    EXPECT_EQ(10.f - 500.f - shop->getBuildingType()->cost, level->money);
    // The condition is cleared when the work begins, not when it ends. Until then the recorded
    // operation is what shows that the building is not ready.
    for (GBuildingNode* building : {hotel, deco, shop}) {
        EXPECT_EQ(EBO_WORK, building->getOperationState());
        EXPECT_EQ(EBC_NONE, building->getCondition());
    }
    EXPECT_EQ(1, garage->getFeatureState(0));
}

TEST_F(LevelCommands, DestroyWithoutABuildingPlaceTypeIsRefusedAndLogged)
{
    GBuildingNode* hotel = add("P1", "Hotel1");
    start();
    CSharedRef<GBuildingsConfiguration> bare(new GBuildingsConfiguration());
    ASSERT_TRUE(bare->load(readerFor("<BuildingsConfiguration>" + catalogueType("Hotel1", 1, 0) +
                                     "</BuildingsConfiguration>")
                               .get()));
    // Swaps in a catalogue without the BuildingPlace that a demolition turns a building into. The
    // command has to notice this before it starts anything, so no operation may be added.
    level->setBuildingsConfiguration(bare.get());
    const u32 operations = level->getOperationCount();
    // Created after the catalogue has been exchanged, so the one expected line is the command's
    // own.
    LogCapture log;
    EXPECT_FALSE(level->destroyBuilding(hotel));
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("2|No BuildingPlace type in the building catalogue to demolish to|P1", log.lines[0]);
    EXPECT_EQ(operations, level->getOperationCount());
}

// ---- Recalculation --------------------------------------------------------------------

TEST_F(LevelCommands, RecalculationCountsTheWorkingBuildingsAndKeepsTheRating)
{
    // One owned hotel works, one is broken and one belongs to somebody else. The actual income and
    // guests count the first alone, the possible ones the first two, hence 4 guests against 8; the
    // third is in neither.
    GBuildingNode* working = add("P1", "Hotel1");
    GBuildingNode* broken = add("P2", "Hotel1", true, 200.f);
    add("P3", "Hotel1", false, 400.f);
    start("<Properties><float Name=\"InitRating\" Value=\"7\"/></Properties>");
    broken->setCondition(EBC_BROKEN);
    // Below the initial rating of 7, so the recalculation lifts it to 7. With 9 the higher old
    // value is kept.
    level->rating = 3.f;
    level->recalculate();
    EXPECT_EQ(7.f, level->rating);
    level->rating = 9.f;
    level->recalculate();
    EXPECT_EQ(9.f, level->rating) << "the rating never drops";
    EXPECT_EQ(working->getIncome(nullptr), level->dailyIncome);
    EXPECT_EQ(4, level->guests);
    EXPECT_EQ(2.f * working->getIncome(nullptr), level->possibleIncome);
    EXPECT_EQ(8, level->possibleGuests);
}

// One operational building whose type sets CanBuildingsBroke to 0 protects the whole level: the
// recalculation mends what is broken, and a later breakdown request is consumed without effect.
TEST_F(LevelCommands, WithoutBreakdownsBrokenBuildingsAreMendedAndNoneBreaks)
{
    GBuildingNode* hotel = add("P1", "Hotel1");
    GBuildingType safe = type("Deco");
    safe.levelModifiers = CSharedRef<GLevelModifierList>(new GLevelModifierList());
    safe.levelModifiers->add(ELMT_CAN_BUILDINGS_BROKE, 0.f);
    place("P2", safe, 200.f);
    start();
    hotel->setCondition(EBC_BROKEN);
    level->recalculate();
    EXPECT_EQ(EBC_NONE, hotel->getCondition());

    // Long enough since the last event to make the hotel a candidate, so the modifier is what
    // stops the breakdown and not the waiting time.
    hotel->msSinceLastEvent = 20000;
    const core::array<CStringId> any;
    CSharedRef<GBrokenBuildingRequestMessage> request(new GBrokenBuildingRequestMessage(any, any));
    EXPECT_TRUE(level->handleMessage(request.get()));
    EXPECT_EQ(EBC_NONE, hotel->getCondition());
    EXPECT_EQ(0, cues.count("Broken"));
}

// CanBuildingsBroke is set, not combined: the last list applied decides it.
TEST_F(LevelCommands, ModifiersComeFromUpgradesThenTypesThenActiveFeatures)
{
    // Both modifiers sit in each list because they combine differently: build times multiply, so
    // they show how many lists were applied, while CanBuildingsBroke shows which one came last.
    const auto list = [](f32 canBreak, f32 buildTime) {
        CSharedRef<GLevelModifierList> made(new GLevelModifierList());
        made->add(ELMT_CAN_BUILDINGS_BROKE, canBreak);
        made->add(ELMT_BUILD_TIME_M, buildTime);
        return made;
    };
    GBuildingType factory = type("Garage");
    factory.levelModifiers = list(1.f, 0.5f);
    GBuildingFeature feature;
    feature.levelModifiers = list(0.f, 0.5f);
    factory.activeFeatures.push_back(feature);
    GBuildingNode* building = place("P1", factory);
    start();
    CSharedRef<GUpgradesConfiguration> upgrades(new GUpgradesConfiguration());
    ASSERT_TRUE(upgrades->load(readerFor("<UpgradesConfiguration><Upgrade><Name Value=\"Free\"/><Price Value=\"0\"/>"
                                         "<Level Value=\"0\"/><LevelModifiers>"
                                         "<Modifier Type=\"CanBuildingsBroke\" Value=\"0\"/>"
                                         "<Modifier Type=\"BuildTimeM\" Value=\"0.5\"/>"
                                         "</LevelModifiers></Upgrade></UpgradesConfiguration>")
                                   .get()));
    // Filled after start() in the object that the level already shares, so the recalculation in
    // each row sees the upgrade.
    effects->collect(upgrades.get(), nullptr, 0, core::array<CStringId>());
    const struct {
        const char* what;
        std::function<void()> arrange;
        bool canBreak;
        f32 buildTime;
    } cases[] = {
        {"the type after the upgrade", [] {}, true, 0.25f},
        {"the active feature after the type", [&] { building->activateFeature(0); }, false, 0.125f},
        {"a building that is not operational adds nothing", [&] { building->setCondition(EBC_DIRTY); }, false, 0.5f},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        testCase.arrange();
        level->recalculate();
        EXPECT_EQ(testCase.canBreak, configuration->modifierValues.canBuildingsBroke);
        EXPECT_FLOAT_EQ(testCase.buildTime, configuration->modifierValues.buildTimeM);
    }
}

// A request whose service nobody provides any more could not be served, so the level drops it. The
// request for the Garage must survive, which shows that the level looks at the service and does
// not clear them all.
TEST_F(LevelCommands, LosingTheOnlyProviderDropsItsRequestsButNotTheOthers)
{
    GBuildingNode* cafe = add("P1", "Cafe");
    add("P2", "Garage", true, 200.f);
    GBuildingNode* wantsCafe = add("P3", "Hotel1", true, 400.f);
    GBuildingNode* wantsGarage = add("P4", "Hotel1", true, 600.f);
    start();
    const struct {
        const char* what;
        std::function<bool()> command;
    } cases[] = {
        {"demolished", [&] { return level->destroyBuilding(cafe); }},
        {"sold", [&] {
             cafe->setForSale(true);
             cafe->setBuyRequest(true);
             return level->sellBuilding(cafe);
         }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Gives the row an owned Cafe without an operation, whatever the row before did to it. The
        // recalculation then lists both services again before the requests are made.
        cafe->setBuildingType(&type("Cafe"), false);
        cafe->setOwned(true);
        cafe->setOperation(EBO_NONE, nullptr);
        level->recalculate();
        ASSERT_EQ(2u, level->providedServices.size());
        // Set after the recalculation has found both providers, so it is the command that makes a
        // request lose its provider.
        wantsCafe->setCondition(5);
        wantsGarage->setCondition(4);
        ASSERT_TRUE(testCase.command());
        EXPECT_EQ(EBC_NONE, wantsCafe->getCondition());
        EXPECT_EQ(4, wantsGarage->getCondition());
    }
}

// During the upgrade the Cafe keeps counting as a provider of service 5, so requests for it are
// not dropped. It is not idle, though, and the idle list holds just the hotel, as service 0.
TEST_F(LevelCommands, AnUpgradingProviderCountsWithItsPreviousType)
{
    GBuildingNode* cafe = add("P1", "Cafe");
    add("P2", "Hotel1", true, 200.f);
    start();
    ASSERT_TRUE(level->upgradeBuilding(cafe));
    level->refreshServiceLists();
    ASSERT_EQ(1u, level->providedServices.size());
    EXPECT_EQ(5, level->providedServices[0]);
    ASSERT_EQ(1u, level->idleServices.size()) << "only the idle hotel";
    EXPECT_EQ(0, level->idleServices[0]);
}

// ---- Handlers -------------------------------------------------------------------------------

TEST_F(LevelCommands, TheOperationsMessagesActAndRiseAboveTheLevel)
{
    GBuildingNode* hotel = add("P1", "Hotel1");
    start();
    // Puts the hotel into a known state before each message, with work recorded and an event age
    // of 5000, so that whatever the handler clears can be seen. The snapshot is taken first, to
    // compare the length of the history.
    const auto sent = [&](GGameMessage* message) {
        const SLevelSnapshot before = SLevelSnapshot::of(*level);
        hotel->msSinceLastEvent = 5000;
        hotel->setOperation(EBO_WORK, nullptr);
        sendGameMessage(level, message);
        stage.deliver();
        return before;
    };
    const struct {
        const char* what;
        std::function<GGameMessage*()> make;
        // The expected history entry, with -1 for messages that add none. The next column tells
        // whether the handler sets the building's event age back to 0.
        s32 history;
        bool resetsEvents;
    } cases[] = {
        {"constructed", [&] { return new GBuildingConstructedMessage(hotel, nullptr); }, SDealHistoryEntry::EDA_BUILT,
         true},
        {"repaired", [&] { return new GBuildingRepairedMessage(hotel); }, SDealHistoryEntry::EDA_REPAIRED, true},
        {"cleaned", [&] { return new GBuildingCleanedMessage(hotel); }, SDealHistoryEntry::EDA_CLEANED, true},
        {"served", [&] { return new GServiceReceivedMessage(hotel); }, -1, false},
        {"ready", [&] { return new GBuildingMessage(hotel); }, -1, false},
        {"feature 1 ended", [&] { return new GFeatureEndedMessage(hotel, 1); },
         SDealHistoryEntry::EDA_FEATURE_1_ENDED, false},
        {"feature 0 ended", [&] { return new GFeatureEndedMessage(hotel, 0); },
         SDealHistoryEntry::EDA_FEATURE_0_ENDED, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        GGameMessage* message = testCase.make();
        // Read before sending, because the bare message is handed over with the call and may be
        // gone afterwards.
        const s32 id = message->getType();
        // The record is not cleared between rows, so the test compares with the count from before
        // the message.
        const int above = stage.received->count(id);
        const SLevelSnapshot before = sent(message);
        EXPECT_EQ(above + 1, stage.received->count(id)) << "not consumed";
        // 4105 without an ended operation is a recharged feature: it clears nothing.
        const bool feature = id == EGM_FEATURE_ENDED || id == EGM_BUILDING;
        EXPECT_EQ(feature ? EBO_WORK : EBO_NONE, hotel->getOperationState());
        EXPECT_EQ(testCase.resetsEvents ? 0 : 5000, hotel->msSinceLastEvent);
        const core::array<SDealHistoryEntry>& history = level->getDealHistory();
        ASSERT_EQ(before.history + (testCase.history >= 0 ? 1 : 0), history.size());
        if (testCase.history >= 0) {
            EXPECT_EQ(testCase.history, history.getLast().action);
            EXPECT_EQ(CStringId("P1"), history.getLast().place);
        }
    }

    // Direct deliveries to the level's stock: 100 + 7 materials, 10 + 3 workers and 10000 + 25
    // money. Starting from the round numbers of start(), they also show that the messages above
    // left the stock alone.
    sendGameMessage(level, new GOperationDoneMessage(hotel, 7.f, 3));
    EXPECT_EQ(107.f, level->materials);
    EXPECT_EQ(13, level->freeWorkers);
    sendGameMessage(level, new GBuildingIncomeMessage(hotel, 25.f));
    EXPECT_EQ(10025.f, level->money);
}

// The end of a demolition sends the selection once more when the building has the focus, so that
// listeners learn what now stands there. The history names the type that was demolished, not the
// place that is left.
TEST_F(LevelCommands, DemolishedTheFocusedBuildingIsSelectedAgain)
{
    GBuildingNode* hotel = add("P1", "Hotel1");
    start();
    ASSERT_TRUE(level->destroyBuilding(hotel));
    // Focused just before the record is emptied, so the one selection message counted below is the
    // handler's answer to the demolition.
    hotel->setFocused(true);
    stage.deliver();
    stage.received->ids.clear();
    sendGameMessage(level, new GBuildingDestroyedMessage(hotel));
    EXPECT_EQ(EBO_NONE, hotel->getOperationState());
    ASSERT_EQ(1u, level->getDealHistory().size());
    EXPECT_EQ(SDealHistoryEntry::EDA_DEMOLISHED, level->getDealHistory()[0].action);
    EXPECT_EQ(CStringId("Hotel1"), level->getDealHistory()[0].buildingType);
    EXPECT_EQ(1, received(EGM_BUILDING_SELECTED));
}

// The level answers these messages itself, so handleMessage() returns true. For the requests an
// empty list sets no limit, but for the query it names no building, and the answer is false.
TEST_F(LevelCommands, RequestsAndQueriesAreConsumed)
{
    GBuildingNode* hotel = add("P1", "Hotel1");
    GBuildingNode* deco = add("P2", "Deco", true, 200.f);
    GBuildingNode* other = add("P3", "Hotel1", false, 400.f);
    start();
    const core::array<CStringId> any;
    // Old enough for an event. The Broken request then takes the hotel and the Dirty one the
    // decoration, each with one sound.
    hotel->msSinceLastEvent = deco->msSinceLastEvent = 10000;
    const struct {
        const char* what;
        // Held by reference so that a message is still there after its handling: the query's
        // answer is written into the message itself.
        CSharedRef<GGameMessage> message;
    } cases[] = {
        {"sell", CSharedRef<GGameMessage>(new GSellBuildingRequestMessage(any, any))},
        {"broken", CSharedRef<GGameMessage>(new GBrokenBuildingRequestMessage(any, any))},
        {"dirty", CSharedRef<GGameMessage>(new GDirtyBuildingRequestMessage(any, any))},
        {"cafe", CSharedRef<GGameMessage>(new GCafeBuildingRequestMessage(any, any))},
        {"tutorial", CSharedRef<GGameMessage>(new GTutorialModeMessage(false))},
        {"owns", CSharedRef<GGameMessage>(new GBuildingsExistQueryMessage(any, true))},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        EXPECT_TRUE(level->handleMessage(testCase.message.get()));
    }
    EXPECT_TRUE(other->isForSale());
    EXPECT_EQ(EBC_BROKEN, hotel->getCondition());
    EXPECT_EQ(EBC_DIRTY, deco->getCondition());
    EXPECT_EQ(1, cues.count("Broken"));
    EXPECT_EQ(1, cues.count("Dirty"));
    // Reads row 5, the query. A row put in before it would shift the index, and the cast would
    // then be applied to another kind of message.
    EXPECT_FALSE(static_cast<GBuildingsExistQueryMessage*>(cases[5].message.get())->answer)
        << "an empty list names nothing";

    core::array<CStringId> deco1;
    // No building has this type, yet the answer is true: one match from the list is enough.
    deco1.push_back(CStringId("Nothing"));
    deco1.push_back(CStringId("Deco"));
    CSharedRef<GBuildingsExistQueryMessage> query(new GBuildingsExistQueryMessage(deco1));
    level->handleMessage(query.get());
    EXPECT_TRUE(query->answer);

    // A breakdown with no candidate does nothing.
    CSharedRef<GBrokenBuildingRequestMessage> again(new GBrokenBuildingRequestMessage(any, any));
    EXPECT_TRUE(level->handleMessage(again.get()));
    EXPECT_EQ(1, cues.count("Broken"));
}

// Pausing for the tutorial stops the level time and holds back the random requests, while the
// timers manager stays enabled and the traffic drives on by the 20 ms of the step. Leaving the
// mode lets the level time go on from where it stood.
TEST_F(LevelCommands, TutorialModePausesTheLevelAndItsRequestsButNotTheClock)
{
    add("P1", "Hotel1");
    // An objective out of reach keeps the level from being won, as a won level's clock would stand
    // still for another reason.
    start("<Objectives><Objective Type=\"Money\" Value=\"1e9\"/></Objectives>"
          "<RandomEvents><Event Type=\"RegularSellBuildingRequest\"/></RandomEvents>");
    ASSERT_GT(configuration->randomEvents.getCount(), 0u);
    CSharedRef<GTutorialModeMessage> on(new GTutorialModeMessage(true));
    level->handleMessage(on.get());
    EXPECT_TRUE(level->isPaused());
    EXPECT_TRUE(configuration->randomEvents.getRequest(0)->isPaused());
    EXPECT_TRUE(level->getTimersManager()->isEnabled());
    const f32 time = level->levelTime;
    const u64 driven = level->getCarTraffic()->getDrivenMs();
    stage.step(level);
    EXPECT_EQ(time, level->levelTime);
    EXPECT_EQ(driven + 20, level->getCarTraffic()->getDrivenMs()) << "the neutral traffic keeps moving";

    CSharedRef<GTutorialModeMessage> off(new GTutorialModeMessage(false));
    level->handleMessage(off.get());
    EXPECT_FALSE(level->isPaused());
    EXPECT_FALSE(configuration->randomEvents.getRequest(0)->isPaused());
    stage.step(level);
    EXPECT_EQ(time + 20.f, level->levelTime);
}

TEST_F(LevelCommands, AClickSelectsABuildingCollectsALetterOrClearsTheSelection)
{
    stage.addLetterTemplate();
    GBuildingNode* hotel = add("P1", "Hotel1");
    GBuildingNode* lettered = add("P2", "Hotel1", true, 200.f);
    start();
    configuration->modifierValues.canReceiveMoneyLetters = true;
    lettered->msSinceLastLetter = 10000;
    // Too recent for a letter, so the request can only go to the other hotel and the click test
    // knows which one has it.
    hotel->msSinceLastLetter = 0;
    const core::array<CStringId> any;
    CSharedRef<GLetterRequestMessage> letter(
        new GLetterRequestMessage(any, any, core::vector2df(100.f, 100.f), core::vector2df(5000.f, 5000.f)));
    level->handleMessage(letter.get());
    ASSERT_NE(nullptr, level->findMoneyLetter(lettered));

    // Hands the click straight to the level. The result tells whether it was consumed: true for a
    // building, false for the level itself, even though that click clears the selection.
    const auto click = [&](ControlNode* control) {
        CSharedRef<CEventControlClickedNotify> msg(new CEventControlClickedNotify(control));
        return level->handleMessage(msg.get());
    };
    const f32 money = level->money;
    EXPECT_TRUE(click(lettered));
    EXPECT_GT(level->money, money);
    EXPECT_EQ(nullptr, level->selectedBuilding.get()) << "a letter is collected, not selected";
    EXPECT_EQ(1, cues.count("ObjFound"));

    EXPECT_TRUE(click(hotel));
    EXPECT_EQ(hotel, level->selectedBuilding.get());
    EXPECT_TRUE(hotel->isFocused());
    EXPECT_EQ(1, received(EGM_BUILDING_SELECTED));

    // A click beside the buildings moves the selection to previousSelection and takes the focus
    // away. This sends a selection message as well, which makes the running count 2.
    EXPECT_FALSE(click(level));
    EXPECT_EQ(nullptr, level->selectedBuilding.get());
    EXPECT_EQ(hotel, level->previousSelection.get());
    EXPECT_FALSE(hotel->isFocused());
    EXPECT_EQ(2, received(EGM_BUILDING_SELECTED));
}

} // namespace
} // namespace quorvane

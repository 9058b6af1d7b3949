/*
 * Checks what upgrades add to a level: which buildings and features they open and which modifier
 * lists they apply. The cases load a small catalogue from XML text, collect effects from it for a
 * level index and a list of bought names, then question the effects or apply them to a fresh level
 * configuration. A collect has to come before the questions, and a new one replaces what the
 * former gathered. One case leaves the bought names out, and the active profile then supplies
 * them.
 */
#include "game/model/GLevelUpgradeEffects.h"

#include "engine/core/TextUtils.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GUpgradesConfiguration.h"
#include "tests/support/ProfileStoreScope.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvado;
using namespace quorvane;
using quorvane::fixtures::readerFor;

namespace {

// A price of 0 makes the upgrade free, so it works without being bought, and level is the
// effective level from which it counts. The extra text goes in unescaped as child elements, so it
// has to be well-formed XML.
std::string upgrade(const char* name, s32 price, s32 level, const std::string& extra = "")
{
    return std::string("<Upgrade><Name Value=\"") + name + "\"/><Price Value=\"" + std::to_string(price) +
           "\"/><Level Value=\"" + std::to_string(level) + "\"/>" + extra + "</Upgrade>";
}

std::string allows(const char* type) { return std::string("<AllowsBuilding Value=\"") + type + "\"/>"; }

// std::to_string writes six decimals, so 0.5 becomes "0.500000". The values used here survive that
// round trip exactly, which lets the cases compare floats with EXPECT_EQ.
std::string modifier(const char* type, f32 value)
{
    return std::string("<LevelModifiers><Modifier Type=\"") + type + "\" Value=\"" + std::to_string(value) +
           "\"/></LevelModifiers>";
}

CSharedRef<GUpgradesConfiguration> effectsCatalogue(const std::string& upgrades)
{
    CSharedRef<GUpgradesConfiguration> made(new GUpgradesConfiguration());
    // ASSERT_TRUE needs a function returning void, so a failed load is only reported here and the
    // caller goes on with the catalogue as it stands. The temporary reader lives until the whole
    // expression ends, long enough for load.
    EXPECT_TRUE(made->load(readerFor("<UpgradesConfiguration>" + upgrades + "</UpgradesConfiguration>").get()));
    return made;
}

CSharedRef<GLevelConfiguration> levelFor(const char* buildingsForBuild)
{
    CSharedRef<GLevelConfiguration> level(new GLevelConfiguration());
    // Semicolons separate the names, blanks around a name are dropped, and an empty text gives an
    // empty list. That empty list still filters, unlike a null configuration.
    level->buildingsForBuild = splitNameIds(buildingsForBuild);
    return level;
}

// The level's modifier values after a reset and the effects' lists.
GLevelModifierValues appliedValues(const GLevelUpgradeEffects& effects)
{
    CSharedRef<GLevelConfiguration> level(new GLevelConfiguration());
    // The lists change the values already there, so without known starting values a sum such as 1
    // + 2 = 3 could not be checked.
    level->modifierValues.reset();
    effects.apply(*level);
    // Returned by value: the configuration is released when the function ends, the copy stays with
    // the caller.
    return level->modifierValues;
}

// Passed where no upgrade is bought, so that the names come from the case and not from the active
// profile.
const core::array<CStringId> noneBought;

} // namespace

TEST(GLevelUpgradeEffects, EffectiveLevelLosesOneEveryEightIndices)
{
    // The rows follow index - (index + 1) / 8 with integer division: 7 gives 7 - 1 = 6, 15 gives
    // 15 - 2 = 13 and 23 gives 23 - 3 = 20. Index -1 stays -1. For the largest s32 the result is
    // 2147483647 - 268435456 = 1879048191, and adding the 1 in s32 would overflow there.
    const struct {
        s32 index;
        s32 level;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {6, 6}, {7, 6}, {8, 7}, {15, 13}, {23, 20},
                 {-1, -1}, {std::numeric_limits<s32>::max(), 1879048191}};
    for (const auto& c : cases)
        EXPECT_EQ(c.level, GLevelUpgradeEffects::getEffectiveLevel(c.index)) << c.index;
}

TEST(GLevelUpgradeEffects, FreeUpgradesWorkUnboughtAndUnknownOrLaterOnesAddNothing)
{
    // One upgrade for each reason to count or not: FxCamping is free from the start, FxHostel has
    // to be bought, FxLate is free but waits for level 7, and FxMall has to be bought and waits
    // for level 3.
    CSharedRef<GUpgradesConfiguration> upgrades =
        effectsCatalogue(upgrade("FxCamping", 0, 0, allows("FxCamping1") + modifier("CanReceiveMoneyLetters", 1)) +
                  upgrade("FxHostel", 100, 0, allows("FxHostel1")) + upgrade("FxLate", 0, 7, allows("FxLate1")) +
                  upgrade("FxMall", 200, 3, allows("FxMall1")));
    // Bought FxMall is refused at index 2 and allowed at index 3, so buying does not lift the
    // level condition. A name missing from the catalogue adds nothing, not even a building called
    // like itself.
    const struct {
        const char* bought;
        s32 levelIndex;
        const char* allowed;
        const char* refused;
    } cases[] = {
        {"", 0, "FxCamping1", "FxHostel1;FxLate1;FxMall1"},
        {"FxNotInTheCatalogue", 0, "FxCamping1", "FxHostel1;FxLate1;FxMall1;FxNotInTheCatalogue"},
        {"FxHostel;FxMall", 2, "FxCamping1;FxHostel1", "FxMall1;FxLate1"},
        {"FxHostel;FxMall", 3, "FxCamping1;FxHostel1;FxMall1", "FxLate1"},
        // Index 8 reaches level 7.
        {"", 7, "FxCamping1", "FxLate1"},
        {"", 8, "FxCamping1;FxLate1", "FxHostel1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bought '" << c.bought << "' index " << c.levelIndex);
        GLevelUpgradeEffects effects;
        effects.collect(upgrades.get(), nullptr, c.levelIndex, splitNameIds(c.bought));
        const core::array<CStringId> allowed = splitNameIds(c.allowed);
        const core::array<CStringId> refused = splitNameIds(c.refused);
        // The count catches a building allowed beyond the expected ones, which the two loops over
        // named buildings would miss.
        EXPECT_EQ(allowed.size(), effects.getAllowedBuildings().size());
        for (u32 i = 0; i < allowed.size(); ++i)
            EXPECT_TRUE(effects.isBuildingAllowed(allowed[i])) << allowed[i].getString().c_str();
        for (u32 i = 0; i < refused.size(); ++i)
            EXPECT_FALSE(effects.isBuildingAllowed(refused[i])) << refused[i].getString().c_str();
    }
    GLevelUpgradeEffects effects;
    effects.collect(upgrades.get(), nullptr, 0, noneBought);
    EXPECT_TRUE(appliedValues(effects).canReceiveMoneyLetters);

    // The same object is collected into again, this time without a catalogue. The building and the
    // modifier list from the collect above have to be gone.
    effects.collect(nullptr, nullptr, 0, splitNameIds("FxHostel"));
    EXPECT_FALSE(effects.isBuildingAllowed(CStringId("FxCamping1"))) << "a new collect starts empty";
    EXPECT_EQ(0u, effects.getModifierListCount());
}

TEST(GLevelUpgradeEffects, OnlyTheLevelsAvailableBuildingsAreAllowed)
{
    CSharedRef<GUpgradesConfiguration> upgrades =
        effectsCatalogue(upgrade("AvHotels", 0, 0, allows("AvCamping1") + allows("AvHostel1") + allows("AvHotelN51")));
    // The level offers AvCafe, which no upgrade allows, and lacks AvHotelN51, which the upgrade
    // allows. Only names on both sides pass, whatever their order or the blank after the
    // semicolon.
    CSharedRef<GLevelConfiguration> level = levelFor("AvHostel1; AvCamping1;AvCafe");
    GLevelUpgradeEffects effects;
    effects.collect(upgrades.get(), level.get(), 0, noneBought);
    EXPECT_TRUE(effects.isBuildingAllowed(CStringId("AvCamping1")));
    EXPECT_TRUE(effects.isBuildingAllowed(CStringId("AvHostel1")));
    EXPECT_FALSE(effects.isBuildingAllowed(CStringId("AvHotelN51"))) << "not on this level";
    EXPECT_FALSE(effects.isBuildingAllowed(CStringId("AvCafe"))) << "on the level, but no upgrade allows it";

    effects.collect(upgrades.get(), nullptr, 0, noneBought);
    EXPECT_TRUE(effects.isBuildingAllowed(CStringId("AvHotelN51"))) << "no configuration, no filter";

    // An empty list lets nothing through, while the null configuration above switches the filter
    // off. Treating the two alike would open each upgrade's buildings on a level that offers none.
    effects.collect(upgrades.get(), levelFor("").get(), 0, noneBought);
    EXPECT_TRUE(effects.getAllowedBuildings().empty()) << "a level without buildings for build";
}

TEST(GLevelUpgradeEffects, FeatureIndicesCountFromOneInTheFileAndTheFirstNeedsNoUpgrade)
{
    // FeatureIndex 2 in the file is index 1 in the code, so index 1 is allowed and index 2 is not.
    // Index 0 is allowed for any type, even one the catalogue does not mention.
    CSharedRef<GUpgradesConfiguration> upgrades = effectsCatalogue(
        upgrade("FtCafe", 0, 0,
                "<AllowsBuildingFeature Building=\"FtCafe\" FeatureIndex=\"2\"/>"
                "<AllowsBuildingFeature Building=\"FtMall\"/>"));
    GLevelUpgradeEffects effects;
    effects.collect(upgrades.get(), nullptr, 0, noneBought);
    EXPECT_TRUE(effects.isFeatureAllowed(CStringId("FtCafe"), 1));
    EXPECT_FALSE(effects.isFeatureAllowed(CStringId("FtCafe"), 2));
    EXPECT_FALSE(effects.isFeatureAllowed(CStringId("FtOther"), 1));
    for (const char* type : {"FtCafe", "FtMall", "FtOther"})
        EXPECT_TRUE(effects.isFeatureAllowed(CStringId(type), 0)) << type;
    // A missing FeatureIndex is -1 and matches no feature, the largest unsigned one neither.
    EXPECT_FALSE(effects.isFeatureAllowed(CStringId("FtMall"), 1));
    // Converted to unsigned, -1 becomes this same largest value, so a plain comparison of the two
    // would wrongly match.
    EXPECT_FALSE(effects.isFeatureAllowed(CStringId("FtMall"), std::numeric_limits<u32>::max()));
}

TEST(GLevelUpgradeEffects, ANameListedTwiceAddsItsTypesAndItsListOnce)
{
    CSharedRef<GUpgradesConfiguration> upgrades =
        effectsCatalogue(upgrade("TwTrucks", 0, 0,
                          allows("TwTruckStation") + "<AllowsBuildingFeature Building=\"TwTruckStation\" FeatureIndex=\"2\"/>" +
                              modifier("WorkersCostA", 1)) +
                  upgrade("TwAgents", 50, 0, allows("TwTruckStation") + modifier("WorkersCostA", 2)));
    GLevelUpgradeEffects effects;
    // TwTrucks is free and bought as well.
    effects.collect(upgrades.get(), nullptr, 0, splitNameIds("TwTrucks;TwAgents;TwTrucks"));
    // Both upgrades allow TwTruckStation, yet it is stored once.
    EXPECT_EQ(1u, effects.getAllowedBuildings().size());
    ASSERT_EQ(2u, effects.getModifierListCount());
    // Lists are compared by address: the effects hand out the catalogue's own lists, in the order
    // the names were first met. An index past the end gives null.
    EXPECT_EQ(upgrades->findUpgrade(CStringId("TwTrucks"))->levelModifiers.get(), effects.getModifierList(0));
    EXPECT_EQ(upgrades->findUpgrade(CStringId("TwAgents"))->levelModifiers.get(), effects.getModifierList(1));
    EXPECT_EQ(nullptr, effects.getModifierList(2));
    // 1 from TwTrucks and 2 from TwAgents make 3; applying TwTrucks once more would make 4.
    EXPECT_EQ(3.f, appliedValues(effects).workersCostA) << "each list applied once";
    EXPECT_TRUE(effects.isFeatureAllowed(CStringId("TwTruckStation"), 1));
}

TEST(GLevelUpgradeEffects, FreeUpgradesFollowTheBoughtOnesInNameIdOrder)
{
    // Interned in this order, so the catalogue's map holds them so.
    const CStringId first("OrFreeFirst"), second("OrFreeSecond"), bought("OrBought");
    // The file order differs on purpose from the interning order. Bought upgrades come first, then
    // the free ones by name id, which gives the values 0, 1, 0 and ends on false. Free ones taken
    // in file order would end on OrFreeFirst's 1.
    CSharedRef<GUpgradesConfiguration> upgrades =
        effectsCatalogue(upgrade("OrFreeSecond", 0, 0, modifier("CanBuildingsBroke", 0)) +
                  upgrade("OrBought", 10, 0, modifier("CanBuildingsBroke", 0)) +
                  upgrade("OrFreeFirst", 0, 0, modifier("CanBuildingsBroke", 1)));
    GLevelUpgradeEffects effects;
    effects.collect(upgrades.get(), nullptr, 0, splitNameIds("OrBought"));
    ASSERT_EQ(3u, effects.getModifierListCount());
    const CStringId order[] = {bought, first, second};
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(upgrades->findUpgrade(order[i])->levelModifiers.get(), effects.getModifierList(i)) << i;
    EXPECT_FALSE(appliedValues(effects).canBuildingsBroke) << "the last set modifier wins";
}

TEST(GLevelUpgradeEffects, BoughtUpgradesComeFromTheActiveProfile)
{
    quorvane::testing::CProfileStoreScope profiles;
    CSharedRef<GUpgradesConfiguration> upgrades =
        effectsCatalogue(upgrade("PrFree", 0, 0, allows("PrFree1")) + upgrade("PrBought", 10, 0, allows("PrBought1")));
    GLevelUpgradeEffects effects;
    // Without a list of names, collect asks the active profile. With no player there are no bought
    // upgrades, but the free ones still work.
    effects.collect(upgrades.get(), nullptr, 0);
    EXPECT_TRUE(effects.isBuildingAllowed(CStringId("PrFree1"))) << "no player";
    EXPECT_FALSE(effects.isBuildingAllowed(CStringId("PrBought1")));

    ASSERT_TRUE(profiles.addPlayer(L"Ann", false));
    // The purchase is stored in a profile that exists but is not active, so the next collect has
    // to ignore it. Once the profile is made active, the same stored text counts.
    profiles.store().getProfile(0)->setString("BoughtUpgrades", "PrBought");
    effects.collect(upgrades.get(), nullptr, 0);
    EXPECT_FALSE(effects.isBuildingAllowed(CStringId("PrBought1"))) << "Ann is not active";

    profiles.store().setActiveProfile(0);
    effects.collect(upgrades.get(), nullptr, 0);
    EXPECT_TRUE(effects.isBuildingAllowed(CStringId("PrFree1")));
    EXPECT_TRUE(effects.isBuildingAllowed(CStringId("PrBought1")));
}

TEST(GLevelUpgradeEffects, EffectsOutliveAReloadOfTheCatalogue)
{
    CSharedRef<GUpgradesConfiguration> upgrades =
        effectsCatalogue(upgrade("RlPrices", 0, 0, modifier("MaterialPriceM", 0.5f)) +
                  upgrade("RlTrucks", 10, 0, allows("RlTruckStation") + modifier("WorkersCostA", 2)));
    GLevelUpgradeEffects effects;
    // Both upgrades carry a list, one free and one bought, so the reload below is tried on either
    // kind.
    effects.collect(upgrades.get(), nullptr, 0, splitNameIds("RlTrucks"));
    ASSERT_EQ(2u, effects.getModifierListCount());

    // The developer reload replaces every record; the old lists must stay alive.
    ASSERT_TRUE(upgrades->load(readerFor("<UpgradesConfiguration>" + upgrade("RlOther", 0, 0) +
                                         "</UpgradesConfiguration>")
                                   .get()));
    // Makes sure the old record is really gone; otherwise the values below could still come from
    // the catalogue and prove nothing about the effects.
    ASSERT_EQ(nullptr, upgrades->findUpgrade(CStringId("RlTrucks")));
    const GLevelModifierValues values = appliedValues(effects);
    EXPECT_EQ(0.5f, values.materialPriceM);
    EXPECT_EQ(2.f, values.workersCostA);
    EXPECT_TRUE(effects.isBuildingAllowed(CStringId("RlTruckStation")));
}

/*
 * Checks loading a whole catalogue of upgrades: which records are kept, how they are found by
 * name, and what a failed or repeated load does to those already there. Documents are put together
 * from upgrade() and upgradesCatalogue() and passed to load(). Where warnings or errors matter, a
 * LogCapture placed before the load under test collects its lines. A load either replaces the
 * catalogue or, when the document is broken, leaves it alone.
 */
#include "game/model/GUpgradesConfiguration.h"

#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace quorvane;
using quorvane::fixtures::LogCapture;
using quorvane::fixtures::readerFor;

namespace {

// A null name leaves the Name element out, while Price is written in every case. The extra XML
// goes in last, after the price.
std::string upgrade(const char* name, s32 price, const std::string& extra = "")
{
    std::string text = "<Upgrade>";
    if (name)
        text += std::string("<Name Value=\"") + name + "\"/>";
    return text + "<Price Value=\"" + std::to_string(price) + "\"/>" + extra + "</Upgrade>";
}

std::string upgradesCatalogue(const std::string& content)
{
    return "<UpgradesConfiguration>" + content + "</UpgradesConfiguration>";
}

bool load(GUpgradesConfiguration& target, const std::string& document)
{
    // The reader is a temporary that lives until the end of this statement, so the target must not
    // need it after load() returns.
    return target.load(readerFor(document).get());
}

} // namespace

TEST(GUpgradesConfiguration, TheFirstUpgradeOfANameWins)
{
    GUpgradesConfiguration upgrades;
    // The second Trucks, at 900, is dropped whole: two records remain and the price stays 100.
    ASSERT_TRUE(load(upgrades, upgradesCatalogue(upgrade("Trucks", 100) + upgrade("Agents", 0) + upgrade("Trucks", 900))));
    EXPECT_EQ(2u, upgrades.getUpgrades().size());
    ASSERT_NE(nullptr, upgrades.findUpgrade(CStringId("Trucks")));
    EXPECT_EQ(100, upgrades.findUpgrade(CStringId("Trucks"))->price);
    EXPECT_EQ(0, upgrades.findUpgrade(CStringId("Agents"))->price);
    EXPECT_EQ(nullptr, upgrades.findUpgrade(CStringId("Missing")));
}

TEST(GUpgradesConfiguration, SelfClosingElementsLeaveTheirSiblings)
{
    const struct {
        const char* what;
        // A string and not a pointer, since most of the documents are joined at run time and have
        // to live as long as the table.
        std::string document;
        // The number of records expected. An empty Upgrade element counts as one although it has
        // no name, which is why that case has 2; an upgrade nested in an unknown element doesn't
        // count.
        u32 upgrades;
    } cases[] = {
        {"empty root", "<UpgradesConfiguration/>", 0},
        {"self-closing upgrade", upgradesCatalogue("<Upgrade/>" + upgrade("Trucks", 5)), 2},
        {"self-closing lists",
         upgradesCatalogue(upgrade("Agents", 1, "<LevelModifiers/><AllowsBuilding Value=\"Cafe\"/>") + upgrade("Trucks", 5)),
         2},
        {"unknown elements", upgradesCatalogue("<Notes>" + upgrade("Hidden", 1) + "</Notes><Comment/>" + upgrade("Trucks", 5)),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GUpgradesConfiguration upgrades;
        ASSERT_TRUE(load(upgrades, c.document));
        EXPECT_EQ(c.upgrades, upgrades.getUpgrades().size());
        if (c.upgrades > 0) {
            ASSERT_NE(nullptr, upgrades.findUpgrade(CStringId("Trucks")));
            EXPECT_EQ(5, upgrades.findUpgrade(CStringId("Trucks"))->price);
        }
        EXPECT_EQ(nullptr, upgrades.findUpgrade(CStringId("Hidden")));
    }
    // The loop checks only the count and Trucks. This load looks inside Agents, where
    // AllowsBuilding follows a self-closing list and would be lost if the list read on past
    // itself.
    GUpgradesConfiguration upgrades;
    ASSERT_TRUE(load(upgrades, upgradesCatalogue(upgrade("Agents", 1, "<LevelModifiers/><AllowsBuilding Value=\"Cafe\"/>"))));
    ASSERT_EQ(1u, upgrades.findUpgrade(CStringId("Agents"))->allowsBuilding.size());
}

TEST(GUpgradesConfiguration, ABrokenDocumentLeavesTheCatalogueAsItWas)
{
    // The first document holds a complete upgrade before it breaks off. That upgrade must not
    // appear either, so records can't go into the live catalogue one by one as they are read.
    const struct {
        const char* what;
        std::string document;
    } cases[] = {
        {"truncated", "<UpgradesConfiguration>" + upgrade("Other", 1)},
        {"truncated upgrade", "<UpgradesConfiguration><Upgrade><Name Value=\"Other\"/>"},
        {"other root", "<BuildingsConfiguration>" + upgrade("Other", 1) + "</BuildingsConfiguration>"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GUpgradesConfiguration upgrades;
        ASSERT_TRUE(load(upgrades, upgradesCatalogue(upgrade("Trucks", 5))));
        // Created after the good load, so that the one line expected comes from the broken
        // document.
        LogCapture log;
        EXPECT_FALSE(load(upgrades, c.document));
        EXPECT_EQ(1u, upgrades.getUpgrades().size());
        EXPECT_NE(nullptr, upgrades.findUpgrade(CStringId("Trucks")));
        ASSERT_EQ(1u, log.lines.size());
        // A position of 0 means that the line begins with this text; what follows it is left open.
        EXPECT_EQ(0u, log.lines[0].find("2|Could not read the upgrades configuration"));
    }
}

// Negative prices and levels become 0, and an obligatory level is held between -1 and 1000000. A
// missing one is -1 without a warning, while -9 becomes -1 with one.
TEST(GUpgradesConfiguration, PricesAndLevelsOutOfRangeAreBoundedWithAWarningEach)
{
    const struct {
        std::string extra;
        s32 price;
        s32 level;
        s32 obligatoryLevel;
        std::vector<std::string> warnings;
    } cases[] = {
        {"", -5, 0, -1, {"1|Upgrade value out of range, bounded|Price of upgrade Shed"}},
        {"<Level Value=\"-2147483648\"/><ObligatoryLevel Value=\"-9\"/>", 0, 0, -1,
         {"1|Upgrade value out of range, bounded|Price of upgrade Shed",
          "1|Upgrade value out of range, bounded|Level of upgrade Shed",
          "1|Upgrade value out of range, bounded|ObligatoryLevel of upgrade Shed"}},
        {"<Level Value=\"3\"/><ObligatoryLevel Value=\"2147483647\"/>", 0, 3, 1000000,
         {"1|Upgrade value out of range, bounded|Price of upgrade Shed",
          "1|Upgrade value out of range, bounded|ObligatoryLevel of upgrade Shed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        LogCapture log;
        GUpgradesConfiguration upgrades;
        ASSERT_TRUE(load(upgrades, upgradesCatalogue(upgrade("Shed", -5, c.extra))));
        const GUpgrade* shed = upgrades.findUpgrade(CStringId("Shed"));
        ASSERT_NE(nullptr, shed);
        EXPECT_EQ(0, shed->price);
        EXPECT_EQ(c.level, shed->level);
        EXPECT_EQ(c.obligatoryLevel, shed->obligatoryLevel);
        // Compares the whole log, so the order of the warnings counts (price, level, obligatory
        // level) and an extra line fails too.
        EXPECT_EQ(c.warnings, log.lines);
    }
}

TEST(GUpgradesConfiguration, ReloadReplacesTheRecordsWhileKeptListsStayAlive)
{
    GUpgradesConfiguration upgrades;
    ASSERT_TRUE(load(upgrades,
                     upgradesCatalogue(upgrade("Trucks", 5,
                                       "<LevelModifiers><Modifier Type=\"WorkersCostA\" Value=\"2\"/></LevelModifiers>"))));
    // Takes a counted reference to the list and not to the record, because the reload below drops
    // the record.
    const CSharedRef<GLevelModifierList> keptList = upgrades.findUpgrade(CStringId("Trucks"))->levelModifiers;

    ASSERT_TRUE(load(upgrades, upgradesCatalogue(upgrade("Agents", 7))));
    EXPECT_EQ(nullptr, upgrades.findUpgrade(CStringId("Trucks")));
    // Exactly one reference is left, the one held here, which shows that the old record was
    // released and not merely hidden from the lookup.
    EXPECT_EQ(1, keptList->getReferenceCount());
    ASSERT_EQ(1u, keptList->getCount());
    EXPECT_EQ(ELMT_WORKERS_COST_A, keptList->getModifier(0)->getType());
}

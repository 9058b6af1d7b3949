/*
 * Checks how one upgrade record is filled from XML, from its defaults to input that breaks off.
 * Small documents are built as strings and read through the fixture's readFirst(), which reports
 * whether the read succeeded and which element the reader meets next. That second answer matters
 * as much as the values: a record that reads too far would swallow its siblings, and one that
 * stops too early would leave its own children to the caller.
 */
#include "game/model/GUpgrade.h"

#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvado;
using namespace quorvane;
using namespace quorvane::fixtures;

namespace {

// Reads the first "Upgrade" of the document into target.
SReadFirst readFirstUpgrade(GUpgrade& target, const std::string& document)
{
    return readFirst(target, document, L"Upgrade");
}

// The After element is there to be found: if the record read exactly up to its own end tag, After
// is the next element.
std::string upgradeWith(const std::string& children)
{
    return "<U><Upgrade>" + children + "</Upgrade><After/></U>";
}

} // namespace

TEST(GUpgrade, NewRecordHasAnEmptyModifierList)
{
    CSharedRef<GUpgrade> made(new GUpgrade());
    EXPECT_TRUE(made->name.isEmpty());
    EXPECT_EQ(0, made->price);
    EXPECT_EQ(0, made->level);
    // -1 marks an upgrade without an obligatory level; 0 is a value that the file can give.
    EXPECT_EQ(-1, made->obligatoryLevel);
    ASSERT_FALSE(made->levelModifiers.isNull());
    EXPECT_EQ(0u, made->levelModifiers->getCount());
}

// The record keeps the file's number less one, so 2 becomes 1. Without the attribute the index is
// -1, fractions are cut first (3.7 gives 3, then 2), and the smallest s32 stays as it is, since
// subtracting from it would overflow.
TEST(GUpgrade, FeatureIndicesCountFromOneInTheFile)
{
    const struct {
        const char* attributes;
        s32 index;
    } cases[] = {
        {"FeatureIndex=\"2\"", 1},
        {"FeatureIndex=\"1\"", 0},
        {"", -1},
        {"FeatureIndex=\"3.7\"", 2},
        {"FeatureIndex=\"-2147483648\"", std::numeric_limits<s32>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        GUpgrade upgrade;
        ASSERT_TRUE(readFirstUpgrade(upgrade, upgradeWith(std::string("<AllowsBuildingFeature Building=\"Cafe\" ") +
                                                          c.attributes + "/>"))
                        .read);
        ASSERT_EQ(1u, upgrade.allowsBuildingFeature.size());
        EXPECT_EQ(CStringId("Cafe"), upgrade.allowsBuildingFeature[0].buildingType);
        EXPECT_EQ(c.index, upgrade.allowsBuildingFeature[0].featureIndex);
    }
}

// An absent ObligatoryLevel keeps the default -1, but one present without a value gives 0.
// Fractions are cut and not rounded, so 99.9 becomes 99.
TEST(GUpgrade, NumbersWithoutAValueReadAsZero)
{
    const struct {
        const char* children;
        s32 price;
        s32 level;
        s32 obligatoryLevel;
    } cases[] = {
        {"", 0, 0, -1},
        {"<Price Value=\"1500\"/><Level Value=\"3\"/><ObligatoryLevel Value=\"9\"/>", 1500, 3, 9},
        {"<Price/><Level/><ObligatoryLevel/>", 0, 0, 0},
        {"<Price Value=\"99.9\"/><ObligatoryLevel></ObligatoryLevel>", 99, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.children);
        GUpgrade upgrade;
        const SReadFirst result = readFirstUpgrade(upgrade, upgradeWith(c.children));
        ASSERT_TRUE(result.read);
        EXPECT_EQ(c.price, upgrade.price);
        EXPECT_EQ(c.level, upgrade.level);
        EXPECT_EQ(c.obligatoryLevel, upgrade.obligatoryLevel);
        EXPECT_EQ(L"After", result.nextElement);
    }
}

TEST(GUpgrade, ReadsNamesTextsAllowancesAndModifiers)
{
    GUpgrade upgrade;
    // The text literal is split after \xA7 because a hex escape takes every hex digit that
    // follows, and the a, d and e of "ade" are such digits. The two bytes are the UTF-8 form of
    // U+00E7.
    const SReadFirst result = readFirstUpgrade(
        upgrade, upgradeWith("<Name Value=\"BetterTrucks\"/><Info Value=\"Fa\xC3\xA7" "ade\"/>"
                             "<AllowsBuilding Value=\"Cafe\"/><AllowsBuilding Value=\"Garden\"></AllowsBuilding>"
                             "<Extra><AllowsBuilding Value=\"Hidden\"/></Extra>"
                             "<LevelModifiers><Modifier Type=\"MaterialPriceM\" Value=\"0.9\"/></LevelModifiers>"
                             "<AllowsBuildingFeature Building=\"Garden\" FeatureIndex=\"2\"/>"));
    ASSERT_TRUE(result.read);
    EXPECT_EQ(CStringId("BetterTrucks"), upgrade.name);
    EXPECT_EQ(core::stringw(L"Fa\u00e7ade"), upgrade.info);
    // Two and not three: the one inside Extra belongs to an unknown element, whose content is
    // skipped whole.
    ASSERT_EQ(2u, upgrade.allowsBuilding.size());
    EXPECT_EQ(CStringId("Cafe"), upgrade.allowsBuilding[0]);
    EXPECT_EQ(CStringId("Garden"), upgrade.allowsBuilding[1]);
    // This element follows LevelModifiers, so finding it shows that reading the list stopped at
    // the list's own end tag.
    ASSERT_EQ(1u, upgrade.allowsBuildingFeature.size());
    ASSERT_EQ(1u, upgrade.levelModifiers->getCount());
    EXPECT_EQ(ELMT_MATERIAL_PRICE_M, upgrade.levelModifiers->getModifier(0)->getType());
    EXPECT_EQ(L"After", result.nextElement);
}

TEST(GUpgrade, ReadingAgainStartsTheAllowancesAfresh)
{
    GUpgrade upgrade;
    ASSERT_TRUE(readFirstUpgrade(upgrade, upgradeWith("<AllowsBuilding Value=\"Cafe\"/>"
                                                      "<AllowsBuildingFeature Building=\"Cafe\" FeatureIndex=\"2\"/>"))
                    .read);
    // The second document has no AllowsBuildingFeature at all, so that list must be emptied by the
    // read itself and not by a new entry.
    ASSERT_TRUE(readFirstUpgrade(upgrade, upgradeWith("<AllowsBuilding Value=\"Statue\"/>")).read);
    ASSERT_EQ(1u, upgrade.allowsBuilding.size());
    EXPECT_EQ(CStringId("Statue"), upgrade.allowsBuilding[0]);
    EXPECT_EQ(0u, upgrade.allowsBuildingFeature.size());
}

// A self-closing element has no end tag to wait for; a reader that looked for one would take the
// sibling Name as the upgrade's own.
TEST(GUpgrade, SelfClosingUpgradeIsEmptyAndLeavesItsSiblings)
{
    GUpgrade upgrade;
    const SReadFirst result = readFirstUpgrade(upgrade, "<U><Upgrade/><Name Value=\"Sibling\"/></U>");
    ASSERT_TRUE(result.read);
    EXPECT_TRUE(upgrade.name.isEmpty());
    EXPECT_EQ(L"Name", result.nextElement);
}

TEST(GUpgrade, InputEndingInsideTheUpgradeFails)
{
    // The input breaks off at three depths: after a complete child, inside the nested modifier
    // list, and inside a child that was opened but not closed.
    const char* documents[] = {"<U><Upgrade><Name Value=\"A\"/>", "<U><Upgrade><LevelModifiers>",
                               "<U><Upgrade><Price Value=\"1\">"};
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        GUpgrade upgrade;
        EXPECT_FALSE(readFirstUpgrade(upgrade, document).read);
    }
}

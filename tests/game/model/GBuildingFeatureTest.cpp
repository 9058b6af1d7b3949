/*
 * Exercises how a GBuildingFeature is filled from an "ActiveFeature" element: defaults,
 * attributes, nested feature types and modifiers, and truncated input. The cases that parse go
 * through readFirstFeature, which returns the record together with the success flag and the name
 * of the element met next. That lets a case check both what was read and where the reader stopped.
 */
#include "game/model/GBuildingFeature.h"

#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace quorvane;
using namespace quorvane::fixtures;

namespace {

// Keeps the record beside the helper's outcome, so a case gets both from one call.
struct SReadFeature : SReadFirst {
    GBuildingFeature feature;
};

// Reads the first "ActiveFeature" of the document; nextElement is the element
// the reader meets after it.
SReadFeature readFirstFeature(const std::string& document)
{
    SReadFeature result;
    // The cast assigns only the base part; the feature, filled by the same call, is left
    // untouched.
    static_cast<SReadFirst&>(result) = readFirst(result.feature, document, L"ActiveFeature");
    return result;
}

} // namespace

// A record built in code starts with 10000 for both times, whereas reading an element without
// attributes gives 15000, as the next case shows.
TEST(GBuildingFeature, NewRecordDiffersFromTheReadingDefaults)
{
    const GBuildingFeature made;
    EXPECT_EQ(10000, made.durationTime);
    EXPECT_EQ(10000, made.rechargeTime);
    EXPECT_TRUE(made.buttonName.isEmpty());
    EXPECT_TRUE(made.levelModifiers.isNull());
}

TEST(GBuildingFeature, TimesTakeTheirReadingDefaults)
{
    // A missing duration becomes 15000, and a missing recharge time takes the duration just read:
    // 8000 alone gives 8000 for both. The fallback doesn't work the other way, so a recharge of
    // 3000 leaves the duration at 15000. Fractions are cut off, not rounded: 1500.9 gives 1500.
    const struct {
        const char* attributes;
        s32 duration;
        s32 recharge;
    } cases[] = {
        {"", 15000, 15000},
        {"DurationTime=\"8000\"", 8000, 8000},
        {"RechargeTime=\"3000\"", 15000, 3000},
        {"DurationTime=\"8000\" RechargeTime=\"3000\"", 8000, 3000},
        {"DurationTime=\"1500.9\"", 1500, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        const SReadFeature result = readFirstFeature(std::string("<B><ActiveFeature ") + c.attributes + "/></B>");
        ASSERT_TRUE(result.read);
        EXPECT_EQ(c.duration, result.feature.durationTime);
        EXPECT_EQ(c.recharge, result.feature.rechargeTime);
    }
}

TEST(GBuildingFeature, ReadsAttributesFeatureTypesAndModifiers)
{
    // The escaped bytes are UTF-8 for an accented e, which must arrive as one wide character each.
    // The "Feature" inside "Unknown" must not be collected, though it has the same element name as
    // the real ones.
    const SReadFeature result = readFirstFeature(
        "<B><ActiveFeature ButtonName=\"BoostButton\" MoneyCost=\"250.5\" Name=\"Disco \xC3\xA9t\xC3\xA9\""
        " InfoText=\"Info\" ButtonInfoText=\"Press\">"
        "<Feature Type=\"BoostIncome\"/><Feature Type=\"Sparkle\"></Feature>"
        "<LevelModifiers><Modifier Type=\"PRIncomeBonus\" Value=\"5\"/></LevelModifiers>"
        "<Unknown><Feature Type=\"Hidden\"/></Unknown>"
        "</ActiveFeature><After/></B>");
    ASSERT_TRUE(result.read);
    const GBuildingFeature& feature = result.feature;
    EXPECT_EQ(CStringId("BoostButton"), feature.buttonName);
    EXPECT_FLOAT_EQ(250.5f, feature.moneyCost);
    EXPECT_EQ(core::stringw(L"Disco \u00e9t\u00e9"), feature.name);
    EXPECT_EQ(core::stringw(L"Info"), feature.infoText);
    EXPECT_EQ(core::stringw(L"Press"), feature.buttonInfoText);
    ASSERT_EQ(2u, feature.featureTypes.size());
    EXPECT_EQ(CStringId("BoostIncome"), feature.featureTypes[0]);
    EXPECT_EQ(CStringId("Sparkle"), feature.featureTypes[1]);
    ASSERT_FALSE(feature.levelModifiers.isNull());
    ASSERT_EQ(1u, feature.levelModifiers->getCount());
    EXPECT_EQ(ELMT_PR_INCOME_BONUS, feature.levelModifiers->getModifier(0)->getType());
    // Reading ends exactly at the closing tag of "ActiveFeature", so the caller's next element is
    // the sibling.
    EXPECT_EQ(L"After", result.nextElement);
}

TEST(GBuildingFeature, SelfClosingFeatureLeavesItsSiblings)
{
    // A self-closing element has no end tag to wait for. Reading on in search of one would swallow
    // the sibling "Feature" and "LevelModifiers" into this record.
    const SReadFeature result = readFirstFeature(
        "<B><ActiveFeature DurationTime=\"100\"/><Feature Type=\"BoostIncome\"/><LevelModifiers/></B>");
    ASSERT_TRUE(result.read);
    EXPECT_EQ(0u, result.feature.featureTypes.size());
    EXPECT_TRUE(result.feature.levelModifiers.isNull());
    EXPECT_EQ(L"Feature", result.nextElement);
}

TEST(GBuildingFeature, InputEndingInsideTheFeatureFails)
{
    // The input stops before the closing tag, first directly inside the feature, then within its
    // modifiers; the failure of the nested reading has to reach the caller too.
    EXPECT_FALSE(readFirstFeature("<B><ActiveFeature><Feature Type=\"BoostIncome\"/>").read);
    EXPECT_FALSE(readFirstFeature("<B><ActiveFeature><LevelModifiers><Modifier Type=\"BuildTimeM\"/>").read);
}

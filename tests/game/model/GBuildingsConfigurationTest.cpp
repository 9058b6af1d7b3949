/*
 * Checks loading of a whole building catalogue, from XML text to lookup by name. Small helpers
 * assemble a document and feed it through a reader; the tests then query the catalogue by name and
 * count and, for faulty input, compare the captured log lines. A load either replaces the
 * catalogue as a whole or leaves it unchanged, and records still referenced elsewhere outlive a
 * reload.
 */
#include "game/model/GBuildingsConfiguration.h"

#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvado;
using namespace quorvane;
using quorvane::fixtures::LogCapture;
using quorvane::fixtures::readerFor;

namespace {

// A null name leaves the Name property out, which yields a record with an empty name. The extra
// text follows the properties as further children of the Building.
std::string building(const char* name, s32 level, const char* extra = "")
{
    std::string text = "<Building><Properties>";
    if (name)
        text += std::string("<string Name=\"Name\" Value=\"") + name + "\"/>";
    text += "<int Name=\"Level\" Value=\"" + std::to_string(level) + "\"/></Properties>";
    return text + extra + "</Building>";
}

std::string catalogue(const std::string& content)
{
    return "<?xml version=\"1.0\"?>\n<BuildingsConfiguration>" + content + "</BuildingsConfiguration>";
}

bool load(GBuildingsConfiguration& target, const std::string& document)
{
    // The temporary returned by readerFor lives until the end of this statement, so the pointer
    // stays valid throughout the load.
    return target.load(readerFor(document).get());
}

} // namespace

TEST(GBuildingsConfiguration, TheFirstBuildingOfANameWins)
{
    GBuildingsConfiguration buildings;
    ASSERT_TRUE(load(buildings, catalogue(building("Cafe", 1) + building("Hostel1", 2) + building("Cafe", 7) +
                                          building(nullptr, 3) + building(nullptr, 4))));
    // Five buildings leave three records: Cafe of level 1, Hostel1 and the nameless one of level
    // 3. Later duplicates are dropped, not merged, and the empty name is a key like the others.
    EXPECT_EQ(3u, buildings.getTypes().size());
    ASSERT_NE(nullptr, buildings.findType(CStringId("Cafe")));
    EXPECT_EQ(1, buildings.findType(CStringId("Cafe"))->level);
    EXPECT_EQ(2, buildings.findType(CStringId("Hostel1"))->level);
    ASSERT_NE(nullptr, buildings.findType(CStringId()));
    EXPECT_EQ(3, buildings.findType(CStringId())->level);
    EXPECT_EQ(nullptr, buildings.findType(CStringId("Statue")));
}

TEST(GBuildingsConfiguration, SelfClosingElementsLeaveTheirSiblings)
{
    // A reader that looked for the end of a self-closing element would swallow the Cafe behind it.
    // Such a Building still adds a record, hence 2 types together with Cafe. The Statue inside
    // Notes lies below an unknown element and must not be loaded.
    const struct {
        const char* what;
        std::string document;
        u32 types;
    } cases[] = {
        {"empty root", "<BuildingsConfiguration/>", 0},
        {"self-closing building", catalogue("<Building Name=\"Ignored\"/>" + building("Cafe", 1)), 2},
        {"self-closing properties",
         catalogue("<Building><Properties/><ActiveFeature/></Building>" + building("Cafe", 1)), 2},
        {"self-closing feature and list",
         catalogue(building("Garden", 1, "<ActiveFeature DurationTime=\"5\"/><LevelModifiers/>") +
                   building("Cafe", 1)),
         2},
        {"unknown elements", catalogue("<Comment/><Notes>" + building("Statue", 1) + "</Notes>" + building("Cafe", 1)),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GBuildingsConfiguration buildings;
        ASSERT_TRUE(load(buildings, c.document));
        EXPECT_EQ(c.types, buildings.getTypes().size());
        if (c.types > 0) {
            EXPECT_NE(nullptr, buildings.findType(CStringId("Cafe")));
        }
        EXPECT_EQ(nullptr, buildings.findType(CStringId("Statue")));
    }
}

TEST(GBuildingsConfiguration, ABrokenDocumentLeavesTheCatalogueAsItWas)
{
    // In the first row Statue is complete before the input ends, so a loader that changed the
    // catalogue while reading would fail the checks on the count and on Cafe.
    const struct {
        const char* what;
        std::string document;
    } cases[] = {
        {"truncated", "<BuildingsConfiguration>" + building("Statue", 1)},
        {"truncated building", "<BuildingsConfiguration><Building><Properties>"},
        {"other root", "<UpgradesConfiguration>" + building("Statue", 1) + "</UpgradesConfiguration>"},
        {"no element", "just text"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GBuildingsConfiguration buildings;
        ASSERT_TRUE(load(buildings, catalogue(building("Cafe", 1))));
        // Capturing starts after the good load, so the single line belongs to the failing one.
        // Finding the text at position 0 fixes the start of the line and leaves its remainder
        // open.
        LogCapture log;
        EXPECT_FALSE(load(buildings, c.document));
        EXPECT_EQ(1u, buildings.getTypes().size());
        EXPECT_NE(nullptr, buildings.findType(CStringId("Cafe")));
        ASSERT_EQ(1u, log.lines.size());
        EXPECT_EQ(0u, log.lines[0].find("2|Could not read the buildings configuration"));
    }
    GBuildingsConfiguration buildings;
    EXPECT_FALSE(buildings.load(nullptr));
}

// A catalogue number outside what a level can run on is bounded, with one
// warning naming the field and the type; a value of another kind reads 0 with
// a warning.
TEST(GBuildingsConfiguration, ValuesOutOfRangeAreBoundedWithAWarningEach)
{
    // -1e39 exceeds the f32 range and 1e999 even that of a double, yet both end at a bound, 0 and
    // 1e9. ServeArea bounds its parts separately, -4 to 0 and 1e30 to 1e5, so the sum reads 1e5,
    // with one warning for the pair. Income may be negative: -20 passes, where a SellPrice of -5
    // becomes 0.
    const struct {
        const char* element;
        const char* key;
        const char* value;
        // Returns the field as f32 so that one table serves int fields too; the bound of 1e6
        // guests is exact in that type.
        std::function<f32(const GBuildingType&)> read;
        f32 expected;
        const char* warning;
    } cases[] = {
        {"float", "Cost", "-1e39", [](const GBuildingType& t) { return t.cost; }, 0.f,
         "Building value out of range, bounded"},
        {"float", "Income", "1e999", [](const GBuildingType& t) { return t.income; }, 1e9f,
         "Building value out of range, bounded"},
        {"int", "GuestsCount", "2147483647", [](const GBuildingType& t) { return f32(t.guestsCount); }, 1e6f,
         "Building value out of range, bounded"},
        {"float", "SellPrice", "-5", [](const GBuildingType& t) { return t.sellPrice; }, 0.f,
         "Building value out of range, bounded"},
        {"float", "BuildTime", "-1", [](const GBuildingType& t) { return t.buildTime; }, 0.f,
         "Building value out of range, bounded"},
        {"vector2d", "ServeArea", "-4;1e30", [](const GBuildingType& t) { return t.serveArea.X + t.serveArea.Y; },
         1e5f, "Building value out of range, bounded"},
        {"int", "BuildWorkersCost", "-3", [](const GBuildingType& t) { return f32(t.buildWorkersCost); }, 0.f,
         "Building value out of range, bounded"},
        {"string", "Cost", "abc", [](const GBuildingType& t) { return t.cost; }, 0.f,
         "Building value of another type, read as 0"},
        {"int", "BuildTime", "4000", [](const GBuildingType& t) { return t.buildTime; }, 0.f,
         "Building value of another type, read as 0"},
        {"float", "Cost", "1500", [](const GBuildingType& t) { return t.cost; }, 1500.f, nullptr},
        {"float", "Income", "-20", [](const GBuildingType& t) { return t.income; }, -20.f, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        LogCapture log;
        GBuildingsConfiguration types;
        ASSERT_TRUE(load(types, catalogue(std::string("<Building><Properties><string Name=\"Name\" Value=\"Hut\"/><") +
                                          c.element + " Name=\"" + c.key + "\" Value=\"" + c.value +
                                          "\"/></Properties></Building>")));
        const GBuildingType* hut = types.findType(CStringId("Hut"));
        ASSERT_NE(nullptr, hut);
        EXPECT_FLOAT_EQ(c.expected, c.read(*hut));
        // Compares the whole log, so a second warning would fail the row, and the rows with no
        // warning need an empty log.
        EXPECT_EQ(c.warning ? std::vector<std::string>{std::string("1|") + c.warning + "|" + c.key + " of building Hut"}
                            : std::vector<std::string>{},
                  log.lines);
    }
}

TEST(GBuildingsConfiguration, FeatureTimesAndCostsAreBoundedWithAWarningEach)
{
    LogCapture log;
    GBuildingsConfiguration types;
    ASSERT_TRUE(load(types, catalogue(building("Hut", 1,
                                               "<ActiveFeature ButtonName=\"HutButton\" DurationTime=\"-5\" "
                                               "RechargeTime=\"2000\" MoneyCost=\"-1e39\"/>"))));
    const GBuildingType* hut = types.findType(CStringId("Hut"));
    ASSERT_NE(nullptr, hut);
    ASSERT_EQ(1u, hut->activeFeatures.size());
    EXPECT_EQ(0, hut->activeFeatures[0].durationTime);
    EXPECT_EQ(2000, hut->activeFeatures[0].rechargeTime);
    EXPECT_EQ(0.f, hut->activeFeatures[0].moneyCost);
    // RechargeTime is in range and adds no line. The warnings name the feature by its ButtonName,
    // not by its building, with DurationTime before MoneyCost.
    const std::vector<std::string> expected = {
        "1|Feature value out of range, bounded|DurationTime of feature HutButton",
        "1|Feature value out of range, bounded|MoneyCost of feature HutButton",
    };
    EXPECT_EQ(expected, log.lines);
}

TEST(GBuildingsConfiguration, ReloadReplacesTheRecordsWhileKeptOnesStayAlive)
{
    GBuildingsConfiguration buildings;
    ASSERT_TRUE(load(buildings,
                     catalogue(building("Cafe", 1,
                                        "<LevelModifiers><Modifier Type=\"PRIncomeBonus\" Value=\"4\"/></LevelModifiers>") +
                               building("Garden", 2))));
    // share adds a reference to a record the catalogue still owns. After the reload the catalogue
    // has let go, so the count of 1 checked below is this reference alone.
    const CSharedRef<const GBuildingType> kept = CSharedRef<const GBuildingType>::share(buildings.findType(CStringId("Cafe")));
    const CSharedRef<GLevelModifierList> keptList = kept->levelModifiers;

    ASSERT_TRUE(load(buildings, catalogue(building("Cafe", 5) + building("Memorial", 1))));
    EXPECT_EQ(2u, buildings.getTypes().size());
    EXPECT_EQ(nullptr, buildings.findType(CStringId("Garden")));
    EXPECT_EQ(5, buildings.findType(CStringId("Cafe"))->level);
    // The old record is still alive, so its address cannot have been reused, and differing
    // pointers do prove a new record.
    EXPECT_NE(kept.get(), buildings.findType(CStringId("Cafe")));

    EXPECT_EQ(1, kept->getReferenceCount());
    EXPECT_EQ(1, kept->level);
    ASSERT_EQ(1u, keptList->getCount());
    EXPECT_FLOAT_EQ(4.f, keptList->getModifier(0)->getValue());
}

/*
 * Checks how one building record is read from XML and how its costs and guest numbers respond to a
 * level's modifiers. The reading tests wrap a few elements in a small document, read the first
 * Building out of it and inspect the record; some also check which element comes next, to see that
 * the record consumed exactly its own part. Other tests fill a record by hand, to copy it or to
 * compare its results without a configuration and with one whose modifiers vary from row to row.
 */
#include "game/model/GBuildingType.h"

#include "engine/core/CProperties.h"
#include "game/model/GLevelConfiguration.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvado;
using namespace quorvane;
using namespace quorvane::fixtures;

namespace {

// Keeps the record by counted reference next to the outcome in the base, so both can be returned
// together.
struct SReadType : SReadFirst {
    CSharedRef<GBuildingType> type;
};

SReadType readFirstBuilding(const std::string& document)
{
    SReadType result;
    result.type = CSharedRef<GBuildingType>(new GBuildingType());
    // Assigns the base part alone, so the reference stored above survives. The record has to exist
    // before this call because readFirst fills it in place.
    static_cast<SReadFirst&>(result) = readFirst(*result.type, document, L"Building");
    return result;
}

// A "Building" whose Properties hold the given value elements.
std::string buildingWith(const std::string& values)
{
    return "<C><Building><Properties>" + values + "</Properties></Building><After/></C>";
}

} // namespace

TEST(GBuildingType, NumbersComeOnlyFromValuesOfTheirOwnType)
{
    // Absent and wrongly typed values differ: without BuildTime the record keeps 5000, but an int
    // or string of that name gives 0, although its text is a valid number. Level and ServeArea
    // start from 0, so there the two cases look alike.
    const struct {
        const char* values;
        f32 buildTime;
        s32 level;
        f32 serveWidth;
    } cases[] = {
        {"", 5000.f, 0, 0.f},
        {"<float Name=\"BuildTime\" Value=\"7000\"/>", 7000.f, 0, 0.f},
        {"<int Name=\"BuildTime\" Value=\"7000\"/>", 0.f, 0, 0.f},
        {"<string Name=\"BuildTime\" Value=\"7000\"/>", 0.f, 0, 0.f},
        {"<int Name=\"Level\" Value=\"2\"/>", 5000.f, 2, 0.f},
        {"<float Name=\"Level\" Value=\"2\"/>", 5000.f, 0, 0.f},
        {"<vector2d Name=\"ServeArea\" Value=\"120;80\"/>", 5000.f, 0, 120.f},
        {"<float Name=\"ServeArea\" Value=\"120\"/>", 5000.f, 0, 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        const SReadType result = readFirstBuilding(buildingWith(c.values));
        ASSERT_TRUE(result.read);
        EXPECT_FLOAT_EQ(c.buildTime, result.type->buildTime);
        EXPECT_EQ(c.level, result.type->level);
        EXPECT_FLOAT_EQ(c.serveWidth, result.type->serveArea.X);
    }
}

TEST(GBuildingType, ProvidedServiceKeepsOnlyFourAndFive)
{
    // A value other than 4 or 5 becomes 0, not the nearest allowed one: 3 and 6 both give 0, and
    // so does -4.
    const struct {
        const char* value;
        s32 kept;
    } cases[] = {{"0", 0}, {"3", 0}, {"4", 4}, {"5", 5}, {"6", 0}, {"-4", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const SReadType result =
            readFirstBuilding(buildingWith(std::string("<int Name=\"ProvidedService\" Value=\"") + c.value + "\"/>"));
        ASSERT_TRUE(result.read);
        EXPECT_EQ(c.kept, result.type->providedService);
    }
}

TEST(GBuildingType, BoostedServeAreaDefaultsToTheServeArea)
{
    // The fallback looks at the pair as a whole. The serve area steps in when both parts are 0,
    // written out or left off; 150;0 is kept as it stands, and its height is not filled in with
    // 60.
    const struct {
        const char* values;
        core::vector2df boosted;
    } cases[] = {
        {"<vector2d Name=\"ServeArea\" Value=\"100;60\"/>", {100.f, 60.f}},
        {"<vector2d Name=\"ServeArea\" Value=\"100;60\"/><vector2d Name=\"BoostedServeArea\" Value=\"0;0\"/>",
         {100.f, 60.f}},
        {"<vector2d Name=\"ServeArea\" Value=\"100;60\"/><vector2d Name=\"BoostedServeArea\" Value=\"150;0\"/>",
         {150.f, 0.f}},
        {"<vector2d Name=\"BoostedServeArea\" Value=\"150;90\"/>", {150.f, 90.f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        const SReadType result = readFirstBuilding(buildingWith(c.values));
        ASSERT_TRUE(result.read);
        EXPECT_FLOAT_EQ(c.boosted.X, result.type->boostedServeArea.X);
        EXPECT_FLOAT_EQ(c.boosted.Y, result.type->boostedServeArea.Y);
    }
}

TEST(GBuildingType, TextsAndNamesComeFromAnyValuesText)
{
    // Unlike for numbers, the element's kind does not matter here: a string fills a wide text and
    // the int 12 becomes a name. The escaped bytes are UTF-8, so C3 A9 has to arrive as U+00E9 and
    // E2 82 AC as U+20AC.
    const SReadType result = readFirstBuilding(buildingWith(
        "<string Name=\"DisplayName\" Value=\"Camping\"/>"
        "<stringw Name=\"Description\" Value=\"Caf\xC3\xA9 \xE2\x82\xAC\"/>"
        "<string Name=\"FullDescription\" Value=\"Long\"/>"
        "<string Name=\"Name\" Value=\"Camping1\"/>"
        "<string Name=\"NextLevelName\" Value=\"\"/>"
        "<int Name=\"ButtonTemplate\" Value=\"12\"/>"
        "<string Name=\"BuiltSoundCueName\" Value=\"Built\"/>"));
    ASSERT_TRUE(result.read);
    const GBuildingType& type = *result.type;
    EXPECT_EQ(core::stringc("Camping"), type.displayName);
    EXPECT_EQ(core::stringw(L"Caf\u00e9 \u20ac"), type.description);
    EXPECT_EQ(core::stringw(L"Long"), type.fullDescription);
    EXPECT_EQ(CStringId("Camping1"), type.name);
    EXPECT_TRUE(type.nextLevelName.isEmpty());
    EXPECT_EQ(CStringId("12"), type.buttonTemplate);
    EXPECT_EQ(CStringId("Built"), type.builtSoundCue);
    EXPECT_TRUE(type.selectedSoundCue.isEmpty());
}

TEST(GBuildingType, AbsentPropertiesKeepTheNewRecordValues)
{
    // A self-closing Building has no end element. A reader that searched for one would run past
    // After, so the next element is checked along with the defaults.
    const SReadType result = readFirstBuilding("<C><Building/><After/></C>");
    ASSERT_TRUE(result.read);
    const GBuildingType& type = *result.type;
    EXPECT_FLOAT_EQ(0.75f, type.previewScale);
    EXPECT_FLOAT_EQ(2000.f, type.repairTime);
    EXPECT_FLOAT_EQ(1500.f, type.destroyTime);
    EXPECT_FLOAT_EQ(2000.f, type.serveTime);
    EXPECT_FLOAT_EQ(10.f, type.buildMaterialsCost);
    EXPECT_EQ(1, type.buildWorkersCost);
    EXPECT_EQ(1, type.destroyWorkersCost);
    EXPECT_TRUE(type.name.isEmpty());
    EXPECT_TRUE(type.levelModifiers.isNull());
    EXPECT_EQ(0u, type.activeFeatures.size());
    EXPECT_EQ(L"After", result.nextElement);
}

TEST(GBuildingType, ReadsModifiersAndFeaturesInOrderAndPassesOverOtherChildren)
{
    // Features add up in document order, 100 then 200, while the second LevelModifiers replaces
    // the first, leaving GuestsCountM as the one entry. The feature inside Decoration is passed
    // over together with its unknown parent.
    const SReadType result = readFirstBuilding(
        "<C><Building>"
        "<ActiveFeature DurationTime=\"100\"/>"
        "<Decoration><ActiveFeature DurationTime=\"999\"/></Decoration>"
        "<LevelModifiers><Modifier Type=\"BuildTimeM\" Value=\"0.5\"/></LevelModifiers>"
        "<ActiveFeature DurationTime=\"200\"><Feature Type=\"BoostServeArea\"/></ActiveFeature>"
        "<LevelModifiers><Modifier Type=\"GuestsCountM\" Value=\"2\"/></LevelModifiers>"
        "</Building><After/></C>");
    ASSERT_TRUE(result.read);
    const GBuildingType& type = *result.type;
    ASSERT_EQ(2u, type.activeFeatures.size());
    EXPECT_EQ(100, type.activeFeatures[0].durationTime);
    EXPECT_EQ(200, type.activeFeatures[1].durationTime);
    ASSERT_EQ(1u, type.activeFeatures[1].featureTypes.size());
    ASSERT_FALSE(type.levelModifiers.isNull());
    ASSERT_EQ(1u, type.levelModifiers->getCount());
    EXPECT_EQ(ELMT_GUESTS_COUNT_M, type.levelModifiers->getModifier(0)->getType());
    EXPECT_EQ(L"After", result.nextElement);
}

TEST(GBuildingType, CopySharesTheModifierListAndCopiesTheFeatures)
{
    GBuildingType original;
    original.levelModifiers = CSharedRef<GLevelModifierList>(new GLevelModifierList());
    original.activeFeatures.push_back(GBuildingFeature());
    original.level = 3;

    // The copy starts its own reference count at 1 but points at the same modifier list, so a
    // change to that list would show in both records. Features are copied by value, which is why
    // the original keeps its 10000.
    CSharedRef<GBuildingType> copy(new GBuildingType(original));
    EXPECT_EQ(3, copy->level);
    EXPECT_EQ(original.levelModifiers.get(), copy->levelModifiers.get());
    EXPECT_EQ(1, copy->getReferenceCount());
    copy->activeFeatures[0].durationTime = 1;
    EXPECT_EQ(10000, original.activeFeatures[0].durationTime);
}

TEST(GBuildingType, InputEndingInsideTheBuildingFails)
{
    // Each text stops at another depth: in the properties, a feature, the modifiers, an unknown
    // element and the Building itself. At each of them the end of input has to count as a failure,
    // not as the element's end.
    const char* documents[] = {
        "<C><Building><Properties><int Name=\"Level\" Value=\"2\"/>",
        "<C><Building><ActiveFeature>",
        "<C><Building><LevelModifiers>",
        "<C><Building><Other><Inner/>",
        "<C><Building>",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        EXPECT_FALSE(readFirstBuilding(document).read);
    }
}

TEST(GBuildingType, WorkersCostAComesOffTheBuildAndDestroyWorkersOnly)
{
    GBuildingType type;
    type.buildWorkersCost = 2;
    type.repairWorkersCost = 4;
    type.destroyWorkersCost = 5;
    type.buildMaterialsCost = 30.f;
    type.repairMaterialsCost = 7.f;

    EXPECT_EQ(2, type.getBuildWorkersCost(nullptr));
    EXPECT_EQ(4, type.getRepairWorkersCost(nullptr));
    EXPECT_EQ(5, type.getDestroyWorkersCost(nullptr));

    // The cost is the base less workersCostA, truncated and at least 1: 2 - 3 = -1 becomes 1,
    // while 5 - 3 = 2 stands. A result past the s32 range stops at its maximum and NaN gives 1;
    // both need handling before the conversion, which C++ leaves undefined for them.
    const struct {
        f32 workersCostA;
        s32 build;
        s32 destroy;
    } cases[] = {
        {0.f, 2, 5},
        {3.f, 1, 2},
        {0.5f, 1, 4},  // 1.5 and 4.5 truncated
        {-1.5f, 3, 6}, // a negative addition makes it dearer
        {-1e12f, std::numeric_limits<s32>::max(), std::numeric_limits<s32>::max()},
        {std::numeric_limits<f32>::quiet_NaN(), 1, 1},
    };
    CSharedRef<GLevelConfiguration> level(new GLevelConfiguration());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.workersCostA);
        level->modifierValues.workersCostA = c.workersCostA;
        EXPECT_EQ(c.build, type.getBuildWorkersCost(level.get()));
        EXPECT_EQ(c.destroy, type.getDestroyWorkersCost(level.get()));
        EXPECT_EQ(4, type.getRepairWorkersCost(level.get()));
        EXPECT_EQ(30.f, type.getBuildMaterialsCost(level.get()));
        EXPECT_EQ(7.f, type.getRepairMaterialsCost(level.get()));
    }
}

TEST(GBuildingType, GuestsCountMScalesTheGuestsOfTypeZeroOnly)
{
    // The product is rounded, not truncated like the workers' cost: 12.5 gives 13 and 10 x 1.24 =
    // 12.4 gives 12. There is no minimum of 1, so a factor of 0 leaves no guests.
    const struct {
        s32 type;
        s32 guests;
        f32 guestsCountM;
        s32 expected;
    } cases[] = {
        {0, 10, 1.25f, 13}, // 12.5 rounds up
        {1, 10, 1.25f, 10},
        {2, 10, 1.25f, 10},
        {0, 10, 1.f, 10},
        {0, 10, 1.24f, 12},
        {0, 3, 0.f, 0},
        {0, 1000, 1e30f, std::numeric_limits<s32>::max()},
    };
    CSharedRef<GLevelConfiguration> level(new GLevelConfiguration());
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Type " << c.type << " x" << c.guestsCountM);
        GBuildingType type;
        type.type = c.type;
        type.guestsCount = c.guests;
        level->modifierValues.guestsCountM = c.guestsCountM;
        EXPECT_EQ(c.expected, type.getGuestsCount(level.get()));
        EXPECT_EQ(c.guests, type.getGuestsCount(nullptr));
    }
}

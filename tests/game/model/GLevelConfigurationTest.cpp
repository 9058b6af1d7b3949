/*
 * Checks how a level configuration is read from XML: defaults, typed values, bounds, goals, random
 * events, and files that are cut or malformed. Small helpers build a document as text, which a
 * reader hands either to load or to the stricter loadWhole. The tests then compare the fields and,
 * where warnings matter, the lines caught by a LogCapture. That capture has to exist before the
 * load, and a captured line has the form severity, message and detail, split by bars, with 1 for a
 * warning and 2 for an error.
 */
#include "game/model/GLevelConfiguration.h"

#include "game/model/GLevelModifierList.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace corvado;
using namespace quorvane;
using quorvane::fixtures::LogCapture;
using quorvane::fixtures::readerFor;

namespace {

// The document read from its start, as the play screen reads the file.
bool loadDocument(const std::string& document, GLevelConfiguration& configuration)
{
    // The reference keeps the reader alive for the whole load, which works on the bare pointer.
    CSharedRef<IXMLReader> reader = readerFor(document);
    return configuration.load(reader.get());
}

std::string level(const std::string& inside)
{
    return "<Level>" + inside + "</Level>";
}

std::string properties(const std::string& inside)
{
    return "<Properties>" + inside + "</Properties>";
}

// Builds one typed value, for example <int Name="Score" Value="5"/>; the type is the element's own
// name. Nothing is escaped, so a value holding a quote or an ampersand would break the document.
std::string property(const char* type, const char* name, const std::string& value)
{
    return std::string("<") + type + " Name=\"" + name + "\" Value=\"" + value + "\"/>";
}

// Turns plain texts into the id array that the name list fields hold, so a whole list is compared
// at once, order included.
core::array<CStringId> names(std::initializer_list<const char*> texts)
{
    core::array<CStringId> ids;
    for (const char* text : texts)
        ids.push_back(CStringId(text));
    return ids;
}

} // namespace

// A level started with a hostile value: the value the level runs on, and the
// one line it logs, naming the field, the level and the file; a goal out of
// range refuses the level, with a second line.
TEST(GLevelConfiguration, EveryBoundedValueOfALevelIsNamedWithItsLevelAndFile)
{
    const char* const file = "levels/level4/LevelConfiguration.xml";
    // The common tail of the expected lines. The 4 in it comes from the Name property that each
    // case is given below, so the two must change together.
    const std::string where = std::string(" in level 4 (") + file + ")";
    const auto money = [](const GLevelConfiguration& c) { return c.initialMoney; };
    const struct {
        const char* what;
        // This text lands inside a Properties block. Cases about goals or events therefore close
        // that block first, add their own element and open a second, empty Properties block, which
        // takes the closing tag added by the helper.
        std::string inside; // besides the name
        // The expected initial money. Cases that set another field expect 0 here, which shows that
        // the bad value did not spill over into the money.
        f32 money;
        std::string line;
    } cases[] = {
        {"InitMoney as text", property("float", "InitMoney", "lots"), 0.f,
         "1|Level value is no number, read as 0|InitMoney" + where},
        {"InitMoney empty", property("float", "InitMoney", ""), 0.f,
         "1|Level value is no number, read as 0|InitMoney" + where},
        {"DayLength as text", property("int", "DayLength", "long"), 0.f,
         "1|Level value is no number, read as 0|DayLength" + where},
        {"InitMoney -inf", property("float", "InitMoney", "-inf"), -1e9f,
         "1|Level value out of range, bounded|InitMoney" + where},
        {"InitMoney -1e308", property("float", "InitMoney", "-1e308"), -1e9f,
         "1|Level value out of range, bounded|InitMoney" + where},
        {"InitMoney 2e9", property("float", "InitMoney", "2e9"), 1e9f,
         "1|Level value out of range, bounded|InitMoney" + where},
        {"a money goal of 1e300", "</Properties><Objectives><Objective Type=\"Money\" Value=\"1e300\"/></Objectives>"
         "<Properties>", 0.f, "1|Goal value out of range, bounded|Money Value" + where},
        {"a guests goal of 2^32",
         "</Properties><Objectives><Objective Type=\"GuestsCount\" Value=\"4294967296\"/></Objectives><Properties>", 0.f,
         "1|Goal value out of range, bounded|GuestsCount Value" + where},
        {"a money goal of nan", "</Properties><Objectives><Objective Type=\"Money\" Value=\"nan\"/></Objectives>"
         "<Properties>", 0.f, "1|Goal value out of range, bounded|Money Value" + where},
        {"a period of 0", "</Properties><RandomEvents><Event Type=\"RegularLetterRequest\" PeriodRange=\"0,0\"/>"
         "</RandomEvents><Properties>", 0.f,
         "1|Request period shorter than a tick of 500 ms, bounded to a tick|RegularLetterRequest PeriodRange" + where},
        {"a negative period", "</Properties><RandomEvents><Event Type=\"RegularDirtyBuildingRequest\" "
         "PeriodRange=\"-5,-5\"/></RandomEvents><Properties>", 0.f,
         "1|Request period shorter than a tick of 500 ms, bounded to a tick|RegularDirtyBuildingRequest PeriodRange" +
             where},
        {"a period of 1 ms", "</Properties><RandomEvents><Event Type=\"RegularWeatherEffectRequest\" "
         "PeriodRange=\"1,20000\"/></RandomEvents><Properties>", 0.f,
         "1|Request period shorter than a tick of 500 ms, bounded to a tick|RegularWeatherEffectRequest PeriodRange" +
             where},
        {"a letter of 1e30", "</Properties><RandomEvents><Event Type=\"OneTimeLetterRequest\" "
         "MoneyRange=\"1e30,1e30\"/></RandomEvents><Properties>", 0.f,
         "1|Request value out of range, bounded|OneTimeLetterRequest MoneyRange" + where},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, made before the load, so the line count below belongs to
        // this case alone.
        LogCapture log;
        CSharedRef<GLevelConfiguration> configuration(new GLevelConfiguration);
        CSharedRef<IXMLReader> reader =
            readerFor(level(properties(property("stringw", "Name", "4") + c.inside)));
        // The goal cases are told apart by their expected text. They alone must make loadWhole
        // answer false; the other bad values are bounded or read as 0 and the level still loads.
        const bool goal = c.line.find("Goal value") != std::string::npos;
        EXPECT_EQ(!goal, configuration->loadWhole(reader.get(), file));
        EXPECT_FLOAT_EQ(c.money, money(*configuration));
        // A bad goal logs its warning first and then the refusal, so two lines are expected. Every
        // other case logs only the warning.
        ASSERT_EQ(goal ? 2u : 1u, log.lines.size());
        EXPECT_EQ(c.line, log.lines[0]);
        if (goal)
            EXPECT_EQ(std::string("2|A goal's target is out of range; the level is not started|") + file,
                      log.lines[1]);
    }
}

// The number is taken from the digits at the start of the name, with an optional sign: "7a" gives
// 7, "a" gives 0 and "-3" gives -3. A number too large for 32 bits stops at INT_MAX instead of
// wrapping.
TEST(GLevelConfiguration, TheLevelNumberIsTheNamesLeadingInteger)
{
    const struct {
        const char* name;
        s32 number;
    } cases[] = {
        {"12", 12}, {"7a", 7}, {"a", 0}, {"+5", 5}, {"-3", -3}, {"99999999999", INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GLevelConfiguration configuration;
        ASSERT_TRUE(loadDocument(level(properties(property("stringw", "Name", c.name))), configuration));
        EXPECT_EQ(c.number, configuration.levelNumber);
        // The name itself is kept whole, so "7a" stays "7a" although its number is 7.
        EXPECT_EQ(core::stringw(c.name), configuration.name);
    }
}

// The element's type decides, not the text: InitMoney written as an int of 7 reads as 0 although 7
// is a fine amount. The zero also replaces the default, so SettingIndex ends at 0 and not 1, and
// IsSellOn ends false and not true.
TEST(GLevelConfiguration, ValuesOfAnotherTypeReadAsZeroWithAWarningEach)
{
    LogCapture log;
    GLevelConfiguration configuration;
    ASSERT_TRUE(loadDocument(level(properties(property("stringw", "Name", "3") +
                                              property("float", "SettingIndex", "3") +
                                              property("int", "InitMoney", "7") +
                                              property("string", "BuildingsSellTime", "1;2") +
                                              property("int", "IsSellOn", "1") +
                                              property("float", "Score", "900") +
                                              property("string", "DayLength", "abc"))),
        configuration));
    EXPECT_EQ(0, configuration.settingIndex);
    EXPECT_EQ(0.f, configuration.initialMoney);
    EXPECT_EQ(core::vector2df(0.f, 0.f), configuration.sellTime);
    EXPECT_FALSE(configuration.isSellOn);
    EXPECT_EQ(0, configuration.score);
    EXPECT_EQ(0, configuration.dayLength) << "the level takes its default day for it";
    // The warnings follow the order in which the loader asks for its fields, not the order in the
    // document: Score is written after InitMoney but reported before it. Reordering the reads in
    // the loader changes this list.
    const std::vector<std::string> expected = {
        "1|Level value of another type, read as 0|SettingIndex in level 3",
        "1|Level value of another type, read as 0|Score in level 3",
        "1|Level value of another type, read as 0|DayLength in level 3",
        "1|Level value of another type, read as 0|InitMoney in level 3",
        "1|Level value of another type, read as 0|BuildingsSellTime in level 3",
        "1|Level value of another type, read as 0|IsSellOn in level 3",
    };
    EXPECT_EQ(expected, log.lines);
}

// Values a level cannot run on are bounded, each with a warning naming the
// field; values in range stay as they are, silently.
TEST(GLevelConfiguration, ValuesOutOfRangeAreBoundedWithAWarningEach)
{
    const struct {
        const char* type;
        const char* key;
        const char* value;
        // Brings whole numbers, floats and pairs to one f32, so that a single comparison serves
        // all the cases. A pair is checked by its sum: for "-1e30;1e39" the expected 1e9 fits a
        // lower part bounded to 0 and an upper part bounded to 1e9.
        std::function<f32(const GLevelConfiguration&)> read;
        f32 expected;
    } cases[] = {
        {"int", "InitWorkersCount", "-5", [](const GLevelConfiguration& c) { return f32(c.initialWorkers); }, 0.f},
        {"int", "LevelTime", "-7", [](const GLevelConfiguration& c) { return f32(c.levelTime); }, -1.f},
        {"int", "Score", "-1", [](const GLevelConfiguration& c) { return f32(c.score); }, 0.f},
        {"float", "InitMaterialsCount", "-1e9", [](const GLevelConfiguration& c) { return c.initialMaterials; }, 0.f},
        {"float", "InitMoney", "1e39", [](const GLevelConfiguration& c) { return c.initialMoney; }, 1e9f},
        {"float", "InitRating", "-3", [](const GLevelConfiguration& c) { return c.initialRating; }, 0.f},
        {"vector2d", "BuildingsSellTime", "-1e30;1e39", [](const GLevelConfiguration& c) { return c.sellTime.X + c.sellTime.Y; },
         1e9f},
        {"float", "InitMoney", "1e999", [](const GLevelConfiguration& c) { return c.initialMoney; }, 1e9f},
        {"float", "InitMoney", "-1e39", [](const GLevelConfiguration& c) { return c.initialMoney; }, -1e9f},
        {"float", "IncomeBonus1", "-1e999", [](const GLevelConfiguration& c) { return c.incomeBonus1; }, -1e6f},
        {"int", "DayLength", "2147483647", [](const GLevelConfiguration& c) { return f32(c.dayLength); }, 3600.f},
        {"int", "LevelTime", "2147483647", [](const GLevelConfiguration& c) { return f32(c.levelTime); }, 1e8f},
        {"vector2d", "BuildingsBuyRequestPriceMultiplier", "-1e999;1e999",
         [](const GLevelConfiguration& c) { return c.buyRequestPriceMultiplier.X + c.buyRequestPriceMultiplier.Y; },
         1000.f},
        // Infinities and not-a-number as written, which the engine reads as 0.
        {"float", "InitMoney", "inf", [](const GLevelConfiguration& c) { return c.initialMoney; }, 1e9f},
        {"float", "InitMoney", " -Infinity ", [](const GLevelConfiguration& c) { return c.initialMoney; }, -1e9f},
        {"float", "InitMoney", "nan", [](const GLevelConfiguration& c) { return c.initialMoney; }, 0.f},
        {"float", "InitRating", "NaN", [](const GLevelConfiguration& c) { return c.initialRating; }, 0.f},
        {"float", "StationIncomeBonus2", "-inf", [](const GLevelConfiguration& c) { return c.stationBonus2; }, -1e6f},
        {"float", "InitMoney", "-250", [](const GLevelConfiguration& c) { return c.initialMoney; }, -250.f},
        {"int", "InitWorkersCount", "3", [](const GLevelConfiguration& c) { return f32(c.initialWorkers); }, 3.f},
        {"int", "DayLength", "3600", [](const GLevelConfiguration& c) { return f32(c.dayLength); }, 3600.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        LogCapture log;
        GLevelConfiguration configuration;
        ASSERT_TRUE(loadDocument(level(properties(property("stringw", "Name", "4") + property(c.type, c.key, c.value))),
                                 configuration));
        EXPECT_FLOAT_EQ(c.expected, c.read(configuration));
        // The silent cases are recognised by the text of their value alone. A new case with a
        // value in range must be added to this test, and a value out of range must not reuse one
        // of these three texts.
        const bool inRange =
            std::string(c.value) == "-250" || std::string(c.value) == "3" || std::string(c.value) == "3600";
        if (inRange) {
            EXPECT_TRUE(log.lines.empty());
        } else {
            // One line per property, even when both halves of a pair are out of range, as with
            // BuildingsSellTime above.
            ASSERT_EQ(1u, log.lines.size());
            EXPECT_EQ(std::string("1|Level value out of range, bounded|") + c.key + " in level 4", log.lines[0]);
        }
    }
}

// The skip covers the whole subtree: the Objective inside the misspelt element brings no second
// warning, and the Properties block after it is still read, which gives level number 2.
TEST(GLevelConfiguration, AnUnknownElementIsSkippedWithAWarning)
{
    LogCapture log;
    GLevelConfiguration configuration;
    ASSERT_TRUE(loadDocument(level("<Objectivs><Objective/></Objectivs>" + properties(property("stringw", "Name", "2"))),
                             configuration));
    EXPECT_EQ(2, configuration.levelNumber);
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("1|Unknown element in the level configuration, skipped|Objectivs", log.lines[0]);
}

TEST(GLevelConfiguration, DefaultsAndReadValues)
{
    // Never loaded, so these are the values a level runs on when its file leaves a property out.
    GLevelConfiguration defaults;
    EXPECT_EQ(1, defaults.settingIndex);
    EXPECT_EQ(-1, defaults.levelTime);
    EXPECT_EQ(60, defaults.dayLength);
    EXPECT_EQ(core::vector2df(10000.f, 60000.f), defaults.sellTime);
    EXPECT_EQ(core::vector2df(10000.f, 60000.f), defaults.buyRequestTime);
    EXPECT_EQ(core::vector2df(10000.f, 20000.f), defaults.buyRequestWaiting);
    EXPECT_EQ(core::vector2df(0.8f, 1.f), defaults.buyRequestPriceMultiplier);
    EXPECT_TRUE(defaults.isRatingOn && defaults.isClockOn && defaults.isBuildingLevelOn &&
                defaults.isBuildingPlaceLuckinessOn && defaults.isSellOn);
    EXPECT_FALSE(defaults.isNotOwnedDecorationsDirty);

    // The values given here differ from the defaults, such as a day of 45 against 60, so a
    // property that was not read would show up as its default.
    GLevelConfiguration configuration;
    ASSERT_TRUE(loadDocument(
        level(properties(property("stringw", "Description", "Harbour") + property("int", "SettingIndex", "4") +
                         property("int", "LevelTime", "600") + property("int", "Score", "1000") +
                         property("int", "ExpertScore", "2000") + property("int", "DayLength", "45") +
                         property("float", "InitMoney", "50000") + property("float", "InitRating", "10") +
                         property("float", "InitMaterialsCount", "200") + property("int", "InitWorkersCount", "3") +
                         property("float", "IncomeBonus1", "5") + property("float", "IncomeBonus2", "6") +
                         property("string", "PyramidIncomeBonusPlaces", "P1;P2") +
                         property("float", "StationIncomeBonus1", "2") + property("float", "StationIncomeBonus2", "3") +
                         property("string", "StationIncomeBonus1BuildingTypes", "Hotel") +
                         property("string", "StationIncomeBonus2BuildingTypes", "Cafe;Bar") +
                         property("vector2d", "BuildingsSellTime", "5000;20000") +
                         property("vector2d", "BuildingsBuyRequestTime", "1000;2000") +
                         property("vector2d", "BuildingsBuyRequestTimeWaiting", "3000;4000") +
                         property("vector2d", "BuildingsBuyRequestPriceMultiplier", "0.5;1.5") +
                         property("bool", "IsClockOn", "false") +
                         property("bool", "IsNotOwnedDecorationsDirty", "true"))),
        configuration));
    EXPECT_EQ(core::stringw(L"Harbour"), configuration.description);
    EXPECT_EQ(4, configuration.settingIndex);
    EXPECT_EQ(600, configuration.levelTime);
    EXPECT_EQ(1000, configuration.score);
    EXPECT_EQ(2000, configuration.expertScore);
    EXPECT_EQ(45, configuration.dayLength);
    EXPECT_EQ(50000.f, configuration.initialMoney);
    EXPECT_EQ(10.f, configuration.initialRating);
    EXPECT_EQ(200.f, configuration.initialMaterials);
    EXPECT_EQ(3, configuration.initialWorkers);
    EXPECT_EQ(5.f, configuration.incomeBonus1);
    EXPECT_EQ(6.f, configuration.incomeBonus2);
    // A name list is split at semicolons, so "P1;P2" gives two ids in the order written.
    EXPECT_EQ(names({"P1", "P2"}), configuration.pyramidPlaces);
    EXPECT_EQ(2.f, configuration.stationBonus1);
    EXPECT_EQ(3.f, configuration.stationBonus2);
    EXPECT_EQ(names({"Hotel"}), configuration.stationTypes1);
    EXPECT_EQ(names({"Cafe", "Bar"}), configuration.stationTypes2);
    EXPECT_EQ(core::vector2df(5000.f, 20000.f), configuration.sellTime);
    EXPECT_EQ(core::vector2df(1000.f, 2000.f), configuration.buyRequestTime);
    EXPECT_EQ(core::vector2df(3000.f, 4000.f), configuration.buyRequestWaiting);
    // The first half of a pair goes to X and the second to Y. Values such as 0.5 and 1.5 are exact
    // in binary, so a plain equality check is enough.
    EXPECT_EQ(core::vector2df(0.5f, 1.5f), configuration.buyRequestPriceMultiplier);
    EXPECT_FALSE(configuration.isClockOn);
    EXPECT_TRUE(configuration.isRatingOn) << "absent: unchanged";
    EXPECT_TRUE(configuration.isNotOwnedDecorationsDirty);
}

// Two splitting rules are at work. UnlockLevels keeps its empty middle piece, so "a;;b" gives
// three entries and the positions hold. The building list trims the blanks around each name and
// drops empty pieces, so " A ; ;B" gives just A and B.
TEST(GLevelConfiguration, UnlockLevelsKeepEmptyPiecesWhileNameListsDropThem)
{
    GLevelConfiguration configuration;
    ASSERT_TRUE(loadDocument(level(properties(property("string", "UnlockLevels", "a;;b") +
                                              property("string", "AvailableBuildingsForBuild", " A ; ;B"))),
        configuration));
    ASSERT_EQ(3u, configuration.unlockLevels.size());
    EXPECT_EQ(core::stringc("a"), configuration.unlockLevels[0]);
    EXPECT_EQ(core::stringc(""), configuration.unlockLevels[1]);
    EXPECT_EQ(core::stringc("b"), configuration.unlockLevels[2]);
    EXPECT_EQ(names({"A", "B"}), configuration.buildingsForBuild);
}

// The offers are not written in the document; they come with reading a Properties block. A second
// block must not add them again, which would give 20 in place of 10.
TEST(GLevelConfiguration, TheFixedOffersAreTenEvenWithTwoPropertiesBlocks)
{
    GLevelConfiguration configuration;
    ASSERT_TRUE(loadDocument(level(properties(property("stringw", "Name", "1")) +
                                   properties(property("int", "Score", "5"))),
        configuration));
    // The expected offers in the order they are stored. In the first row, 125 units cost 12500 and
    // take 5000 ms to arrive.
    const struct {
        f32 amount, price, deliveryMs;
    } materials[] = {{125, 12500, 5000},   {250, 22500, 6000},    {500, 40000, 7000},
                     {1000, 75000, 9000},  {2500, 150000, 10000}, {5000, 250000, 12000}},
      workers[] = {{1, 50000, 5000}, {2, 90000, 7000}, {3, 125000, 10000}, {4, 150000, 12000}};
    // These counts are asserted, so the test stops here on a shorter list; the loops below index
    // up to 6 and 4 entries without a check of their own.
    ASSERT_EQ(6u, configuration.materialsOffers.size());
    ASSERT_EQ(4u, configuration.workersOffers.size());
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(materials[i].amount, configuration.materialsOffers[i]->amount);
        EXPECT_EQ(materials[i].price, configuration.materialsOffers[i]->price);
        EXPECT_EQ(materials[i].deliveryMs, configuration.materialsOffers[i]->deliveryTime);
    }
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(workers[i].amount, configuration.workersOffers[i]->amount);
        EXPECT_EQ(workers[i].price, configuration.workersOffers[i]->price);
        EXPECT_EQ(workers[i].deliveryMs, configuration.workersOffers[i]->deliveryTime);
    }
    // The Score stands only in the second block, so this shows that the block was read as well and
    // added to the first.
    EXPECT_EQ(5, configuration.score);
    EXPECT_EQ(1, configuration.levelNumber) << "the second block has no Name";
}

// The number keeps its starting value of -1 when no Properties block is read. That differs from a
// name without leading digits, which gives 0. The load still answers true, since the root was read
// to its end.
TEST(GLevelConfiguration, WithoutPropertiesTheNumberStaysMinusOneAndNoOffersExist)
{
    GLevelConfiguration configuration;
    ASSERT_TRUE(loadDocument(level("<Objectives/>"), configuration));
    EXPECT_EQ(-1, configuration.levelNumber);
    EXPECT_TRUE(configuration.materialsOffers.empty());
    EXPECT_TRUE(configuration.workersOffers.empty());
}

// Asked on a configuration that was never loaded, so the built-in thresholds answer: 0 for index 0
// and 50 for index 1. Index 7 gets 50 too, so a caller may ask beyond the last entry.
TEST(GLevelConfiguration, RatingThresholdsAnswerTheLastPastTheList)
{
    GLevelConfiguration configuration;
    EXPECT_EQ(0, configuration.getRatingThreshold(0));
    EXPECT_EQ(50, configuration.getRatingThreshold(1));
    EXPECT_EQ(50, configuration.getRatingThreshold(7));
}

// A self-closing element has no end tag of its own, so a loader that waited for one would run on
// and swallow the siblings. Each container is therefore given empty here with other elements after
// it.
TEST(GLevelConfiguration, SelfClosingContainersAreEmptyAndTheirSiblingsAreRead)
{
    GLevelConfiguration configuration;
    ASSERT_TRUE(loadDocument(level("<Objectives/><Other/><RandomEvents/><Properties/>"
                                   "<RandomEvents><Event Type=\"OneTimeCafeBuildingRequest\"/></RandomEvents>"
                                   "<Objectives/>" +
                                   properties(property("int", "Score", "5")) +
                                   "<LevelModifiers/><Unknown><Properties>" + property("int", "Score", "9") +
                                   "</Properties></Unknown>"),
        configuration));
    // The empty RandomEvents block comes first and the filled one later, so a count of 1 shows
    // that the empty one neither ended the reading nor hid its successor.
    EXPECT_EQ(1u, configuration.randomEvents.getCount());
    EXPECT_EQ(5, configuration.score) << "a Properties block inside another element is not the level's";
    EXPECT_EQ(0u, configuration.objectives.getCount());
}

// The document ends inside RandomEvents, with neither that block nor the root closed. The load
// answers false, but the fields are not rolled back, so a caller must look at the result before
// using them.
TEST(GLevelConfiguration, ATruncatedFileAnswersFalseAndKeepsWhatWasRead)
{
    LogCapture log;
    GLevelConfiguration configuration;
    EXPECT_FALSE(loadDocument("<Level>" + properties(property("stringw", "Name", "7a")) +
                                  "<RandomEvents><Event Type=\"OneTimeDirtyBuildingRequest\"/>",
        configuration));
    // Taken from the name "7a", which was complete before the cut.
    EXPECT_EQ(7, configuration.levelNumber);
    EXPECT_EQ(1u, configuration.randomEvents.getCount());
    EXPECT_EQ(1u, log.lines.size());

    // Under a root that is not Level nothing is taken over: the Score of 5 is passed by and the
    // field stays at 0.
    GLevelConfiguration wrongRoot;
    EXPECT_FALSE(loadDocument("<Levels>" + properties(property("int", "Score", "5")) + "</Levels>", wrongRoot));
    EXPECT_EQ(0, wrongRoot.score);
}

// What a level is played from: the root read to its end with a Properties
// block. Anything less is refused with one error line naming the document,
// and what was read stays.
TEST(GLevelConfiguration, ALevelToPlayIsWholeOnlyWithItsEndAndAPropertiesBlock)
{
    // The cuts below count characters of this text. The first 30 end within the opening of the
    // stringw element, after "<stringw Na", and leaving out the last 3 turns the end tag into
    // "</Lev". Changing this text moves both cuts.
    const std::string whole = level(properties(property("stringw", "Name", "5")) + "<Objectives/>");
    const struct {
        const char* what;
        std::string document;
        bool played;
        // The expected error text, or null for a document that can be played.
        const char* line;
    } cases[] = {
        {"whole", whole, true, nullptr},
        {"properties only", level(properties(property("float", "InitMoney", "10"))), true, nullptr},
        {"<Level/> alone", "<Level/>", false, "The level configuration holds no Properties; the level is not started"},
        {"goals but no properties", level("<Objectives><Objective Type=\"Money\" Value=\"1\"/></Objectives>"), false,
         "The level configuration holds no Properties; the level is not started"},
        {"cut inside the properties", whole.substr(0, 30), false,
         "Could not read the level configuration whole; the level is not started"},
        {"cut before the end tag", whole.substr(0, whole.size() - 3), false,
         "Could not read the level configuration whole; the level is not started"},
        {"random bytes", std::string("\x9a\x01<\xff>&;\x7fqz\x03\x88", 12), false,
         "Could not read the level configuration whole; the level is not started"},
        {"another root", "<Levels>" + properties("") + "</Levels>", false,
         "Could not read the level configuration whole; the level is not started"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        GLevelConfiguration configuration;
        // The reader returned by readerFor is a temporary that lives until the end of the full
        // expression, so the bare pointer stays valid for the call but must not be kept beyond it.
        EXPECT_EQ(c.played, configuration.loadWhole(readerFor(c.document).get(), "levels/x/LevelConfiguration.xml"));
        std::vector<std::string> errors;
        // Only errors are compared here. A damaged document may log warnings besides, and these
        // must not decide the case.
        for (const std::string& line : log.lines)
            if (line.compare(0, 2, "2|") == 0)
                errors.push_back(line);
        if (c.line)
            EXPECT_EQ(std::vector<std::string>{std::string("2|") + c.line + "|levels/x/LevelConfiguration.xml"}, errors);
        else
            EXPECT_TRUE(errors.empty());
    }
    // The cut falls in the root's end tag, after the Properties block was complete, so the number
    // 5 is already set when the load is refused.
    GLevelConfiguration kept;
    EXPECT_FALSE(kept.loadWhole(readerFor(whole.substr(0, whole.size() - 3)).get(), "cut.xml"));
    EXPECT_EQ(5, kept.levelNumber) << "what was read stays";
    // The same document is refused by loadWhole above. The demand for a Properties block belongs
    // to that method, and load alone is content with a root that is read to its end.
    GLevelConfiguration bare;
    EXPECT_TRUE(bare.load(readerFor("<Level/>").get())) << "load itself asks for no Properties";
}

// Goals and requests of a kind the game does not know are skipped, each with
// a warning naming its type.
TEST(GLevelConfiguration, UnknownGoalsAndRequestsAreSkippedWithAWarningEach)
{
    // One bad entry does not spoil its neighbours: the Money goal before the unknown ones and the
    // request after the unknown event are both kept, which gives a count of 1 in each list.
    LogCapture log;
    GLevelConfiguration configuration;
    ASSERT_TRUE(loadDocument(level(properties("") +
                                   "<Objectives><Objective Type=\"Money\" Value=\"5\"/><Objective Type=\"Fame\"/>"
                                   "<Objective/></Objectives>"
                                   "<RandomEvents><Event Type=\"Meteor\"/>"
                                   "<Event Type=\"OneTimeDirtyBuildingRequest\"/></RandomEvents>"),
                             configuration));
    EXPECT_EQ(1u, configuration.objectives.getCount());
    EXPECT_EQ(1u, configuration.randomEvents.getCount());
    // The lines follow the document, goals before events. An Objective without a Type is reported
    // as "(none)", so the warning still has something to show.
    const std::vector<std::string> expected = {
        "1|Unknown objective type, skipped|Fame",
        "1|Unknown objective type, skipped|(none)",
        "1|Unknown random event type, skipped|Meteor",
    };
    EXPECT_EQ(expected, log.lines);
}

// Applying a list is cumulative: the build time factor is multiplied by 0.5 on each call, so it
// goes from 1 to 0.5 and then to 0.25. A caller that applies the same upgrade twice gets its
// effect twice. The letters switch is simply on after the value 1, however often it is applied.
TEST(GLevelConfiguration, ModifierListsApplyToItsValues)
{
    GLevelConfiguration configuration;
    GLevelModifierList upgrade;
    upgrade.add(ELMT_BUILD_TIME_M, 0.5f);
    upgrade.add(ELMT_CAN_RECEIVE_MONEY_LETTERS, 1.f);
    upgrade.apply(configuration);
    upgrade.apply(configuration);
    EXPECT_FLOAT_EQ(0.25f, configuration.modifierValues.buildTimeM);
    EXPECT_TRUE(configuration.modifierValues.canReceiveMoneyLetters);
}

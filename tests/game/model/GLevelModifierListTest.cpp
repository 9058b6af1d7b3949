/*
 * Feeds small XML documents to a modifier list and checks which entries it keeps, in what order,
 * with which values and which log lines. The path runs from a document string through a reader,
 * which loadFirstList moves to the list element, into the list's load, and then back through its
 * count and indexed access. Where the reader stands afterwards matters as much as the entries,
 * because the caller goes on reading from there. Some tests therefore keep the reader and ask it
 * for the next element. Failure is checked too: a load that returns false must leave the earlier
 * entries in place.
 */
#include "game/model/GLevelModifierList.h"

#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace quorvane;
using quorvane::fixtures::LogCapture;
using quorvane::fixtures::moveToElement;
using quorvane::fixtures::nextElementName;
using quorvane::fixtures::readerFor;

namespace {

// Loads the first "LevelModifiers" element of the document into list.
bool loadFirstList(const std::string& document, GLevelModifierList& list, CSharedRef<IXMLReader>* keep = nullptr)
{
    // False means either that the document has no such element or that the load itself failed. A
    // test that expects false should therefore contain the element, so that only the load can be
    // the cause.
    CSharedRef<IXMLReader> reader = readerFor(document);
    if (!moveToElement(reader.get(), L"LevelModifiers"))
        return false;
    const bool loaded = list.load(reader.get());
    // The shared reference keeps the reader alive after this function returns, at the place where
    // load stopped. It is handed over whether or not the load succeeded, but not when the element
    // was not found.
    if (keep)
        *keep = reader;
    return loaded;
}

} // namespace

TEST(GLevelModifierList, EveryModifierNameReadsAsItsTypeWithItsCombination)
{
    // One row per modifier type, pairing the name used in the XML with the enum value and with the
    // way repeated modifiers of that type combine.
    const struct {
        const wchar_t* name;
        ELevelModifierType type;
        ELevelModifierCombination combination;
    } cases[] = {
        {L"MaterialDeliveryTimeM", ELMT_MATERIAL_DELIVERY_TIME_M, ELMC_MULTIPLY},
        {L"WorkerDeliveryTimeM", ELMT_WORKER_DELIVERY_TIME_M, ELMC_MULTIPLY},
        {L"MaterialPriceM", ELMT_MATERIAL_PRICE_M, ELMC_MULTIPLY},
        {L"WorkerPriceM", ELMT_WORKER_PRICE_M, ELMC_MULTIPLY},
        {L"WorkersCostA", ELMT_WORKERS_COST_A, ELMC_ADD},
        {L"BuildTimeM", ELMT_BUILD_TIME_M, ELMC_MULTIPLY},
        {L"CanReceiveMoneyLetters", ELMT_CAN_RECEIVE_MONEY_LETTERS, ELMC_SET},
        {L"CanBuildingsBroke", ELMT_CAN_BUILDINGS_BROKE, ELMC_SET},
        {L"PyramidIncomeBonus", ELMT_PYRAMID_INCOME_BONUS, ELMC_ADD},
        {L"StationIncomeBonus1", ELMT_STATION_INCOME_BONUS_1, ELMC_ADD},
        {L"StationIncomeBonus2", ELMT_STATION_INCOME_BONUS_2, ELMC_ADD},
        {L"AquaParkIncomeBonus", ELMT_AQUA_PARK_INCOME_BONUS, ELMC_ADD},
        {L"PRIncomeBonus", ELMT_PR_INCOME_BONUS, ELMC_ADD},
        {L"BuyNotForSaleBuildingPriceBonus", ELMT_BUY_NOT_FOR_SALE_BUILDING_PRICE_BONUS, ELMC_ADD},
        {L"BuyBuildingPriceDiscount", ELMT_BUY_BUILDING_PRICE_DISCOUNT, ELMC_ADD},
        {L"OwnedBuildingPriceBonus", ELMT_OWNED_BUILDING_PRICE_BONUS, ELMC_ADD},
        {L"GuestsCountM", ELMT_GUESTS_COUNT_M, ELMC_MULTIPLY},
    };
    // Ties the table to the enum: a type added before ELMT_COUNT without a row here stops the
    // test, so no type can go unchecked.
    ASSERT_EQ(static_cast<size_t>(ELMT_COUNT), sizeof(cases) / sizeof(cases[0]));
    for (const auto& c : cases) {
        // The table holds wide names for the comparison with getTypeName, while the document is a
        // narrow string, so the name is converted before it is built in.
        const std::string name = core::stringc(c.name).c_str();
        SCOPED_TRACE(name);
        GLevelModifierList list;
        ASSERT_TRUE(loadFirstList("<LevelModifiers><Modifier Type=\"" + name + "\" Value=\"2.5\"/></LevelModifiers>",
                                  list));
        ASSERT_EQ(1u, list.getCount());
        EXPECT_EQ(c.type, list.getModifier(0)->getType());
        // The list keeps the number as read, even for the ELMC_SET types. 2.5 stays 2.5 here and
        // only becomes a flag when GLevelModifierValues applies it.
        EXPECT_FLOAT_EQ(2.5f, list.getModifier(0)->getValue());
        EXPECT_EQ(c.combination, GLevelModifier::getCombination(c.type));
        EXPECT_STREQ(c.name, GLevelModifier::getTypeName(c.type));
    }
}

TEST(GLevelModifierList, UnknownTypesAreSkippedWithAWarningAndMissingValuesAreZero)
{
    LogCapture log;
    GLevelModifierList list;
    // Of the six children two survive. Type names are case sensitive, so buildtimem is unknown,
    // and a Modifier without a Type counts as unknown as well.
    ASSERT_TRUE(loadFirstList("<LevelModifiers>"
                              "<Modifier Type=\"BuildTimeM\" Value=\"0.5\"/>"
                              "<Modifier Type=\"buildtimem\" Value=\"3\"/>"
                              "<Modifier Type=\"NoSuchModifier\" Value=\"4\"/>"
                              "<Modifier Value=\"5\"/>"
                              "<Other Type=\"WorkersCostA\" Value=\"6\"/>"
                              "<Modifier Type=\"WorkersCostA\"/>"
                              "</LevelModifiers>",
                              list));
    // Skipped entries leave no gap: WorkersCostA is the sixth child but gets index 1, directly
    // after BuildTimeM.
    ASSERT_EQ(2u, list.getCount());
    EXPECT_EQ(ELMT_BUILD_TIME_M, list.getModifier(0)->getType());
    EXPECT_FLOAT_EQ(0.5f, list.getModifier(0)->getValue());
    EXPECT_EQ(ELMT_WORKERS_COST_A, list.getModifier(1)->getType());
    EXPECT_FLOAT_EQ(0.f, list.getModifier(1)->getValue());
    // An index equal to the count gives null rather than an entry, so callers can test the
    // pointer.
    EXPECT_EQ(nullptr, list.getModifier(2));
    // A captured line consists of the level, the message and a detail, joined by bars. The detail
    // is the type name as written in the document, or (none) when the attribute is missing.
    const std::vector<std::string> expected = {
        "1|Unknown level modifier type, skipped|buildtimem",
        "1|Unknown level modifier type, skipped|NoSuchModifier",
        "1|Unknown level modifier type, skipped|(none)",
    };
    EXPECT_EQ(expected, log.lines) << "an element of another name is passed over silently";
}

TEST(GLevelModifierList, ValuesBeyondAMillionOrNotANumberAreBoundedWithAWarning)
{
    // The range is a million either way with the limits included, so -1e6 passes without a
    // warning. 1e39 is too large for a float and -1e999 even for a double, yet both end at the
    // nearest limit instead of infinity. Text that is not a number reads as 0, and silently.
    const struct {
        const char* value;
        f32 read;
        bool warned;
    } cases[] = {{"2.5", 2.5f, false}, {"-1e6", -1e6f, false}, {"1e39", 1e6f, true}, {"-1e999", -1e6f, true},
                 {"abc", 0.f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // A new capture for each row, so that a warning from one value is not counted against the
        // next.
        LogCapture log;
        GLevelModifierList list;
        ASSERT_TRUE(loadFirstList(std::string("<LevelModifiers><Modifier Type=\"BuildTimeM\" Value=\"") + c.value +
                                      "\"/></LevelModifiers>",
                                  list));
        ASSERT_EQ(1u, list.getCount());
        EXPECT_FLOAT_EQ(c.read, list.getModifier(0)->getValue());
        EXPECT_EQ(c.warned ? std::vector<std::string>{"1|Modifier value out of range, bounded|BuildTimeM"}
                           : std::vector<std::string>{},
                  log.lines);
    }
}

TEST(GLevelModifierList, SelfClosingListIsEmptyAndLeavesItsSiblings)
{
    GLevelModifierList list;
    // An entry from before the load, so that the count of 0 below shows the empty element clearing
    // the list and not merely adding nothing.
    list.add(ELMT_PR_INCOME_BONUS, 1.f);
    CSharedRef<IXMLReader> reader;
    ASSERT_TRUE(loadFirstList("<Building><LevelModifiers/><Modifier Type=\"BuildTimeM\" Value=\"2\"/>"
                              "<Next/></Building>",
                              list, &reader));
    EXPECT_EQ(0u, list.getCount());
    // A self-closing element has no end tag to wait for. A load that looked for one would run on
    // into the siblings, take BuildTimeM into the list and leave the reader past it.
    EXPECT_EQ(L"Modifier", nextElementName(reader.get()));
}

TEST(GLevelModifierList, ReadsToItsOwnEndAndNotIntoNestedElements)
{
    GLevelModifierList list;
    CSharedRef<IXMLReader> reader;
    // Only direct children count, so the BuildTimeM inside Group is ignored. The Note inside the
    // second Modifier checks that an entry with content of its own neither ends the list early nor
    // is lost.
    ASSERT_TRUE(loadFirstList("<Building><LevelModifiers>"
                              "<Group><Modifier Type=\"BuildTimeM\" Value=\"9\"/></Group>"
                              "<Modifier Type=\"GuestsCountM\" Value=\"1.25\"><Note/></Modifier>"
                              "</LevelModifiers><After/></Building>",
                              list, &reader));
    ASSERT_EQ(1u, list.getCount());
    EXPECT_EQ(ELMT_GUESTS_COUNT_M, list.getModifier(0)->getType());
    // The reader has to stop at the end tag of LevelModifiers: the next element it meets is After,
    // neither one from inside the list nor one further on.
    EXPECT_EQ(L"After", nextElementName(reader.get()));
}

TEST(GLevelModifierList, LoadReplacesTheListAndATruncatedOneLeavesItAlone)
{
    GLevelModifierList list;
    ASSERT_TRUE(loadFirstList("<LevelModifiers><Modifier Type=\"BuildTimeM\" Value=\"2\"/>"
                              "<Modifier Type=\"WorkersCostA\" Value=\"1\"/></LevelModifiers>",
                              list));
    // The second load replaces the two entries of the first, so the count is 1 and not 3.
    ASSERT_TRUE(loadFirstList("<LevelModifiers><Modifier Type=\"GuestsCountM\" Value=\"3\"/></LevelModifiers>", list));
    ASSERT_EQ(1u, list.getCount());
    EXPECT_EQ(ELMT_GUESTS_COUNT_M, list.getModifier(0)->getType());

    // The closing tag is missing. The BuildTimeM entry before the break is complete and readable,
    // but it must not reach the list, which still holds GuestsCountM from the load before.
    EXPECT_FALSE(loadFirstList("<LevelModifiers><Modifier Type=\"BuildTimeM\" Value=\"2\"/>", list));
    ASSERT_EQ(1u, list.getCount());
    EXPECT_EQ(ELMT_GUESTS_COUNT_M, list.getModifier(0)->getType());
}

/*
 * Applies modifiers to a set of level values and compares the whole set with what is expected. A
 * set starts out neutral, apply changes the value that belongs to a type, and reset goes back to
 * the start. Comparing all the values at once also catches a type that changes a value belonging
 * to another.
 */
#include "game/model/GLevelModifierValues.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvado;
using namespace quorvane;

namespace {

// Every value as a number, flags as 0 or 1, in the record's order.
std::vector<f32> allValues(const GLevelModifierValues& v)
{
    // The order has to match ELevelModifierType, because the tests below use the enum value as the
    // index into this vector.
    return {v.materialDeliveryTimeM,
        v.workerDeliveryTimeM,
        v.materialPriceM,
        v.workerPriceM,
        v.workersCostA,
        v.buildTimeM,
        v.canReceiveMoneyLetters ? 1.f : 0.f,
        v.canBuildingsBroke ? 1.f : 0.f,
        v.pyramidIncomeBonus,
        v.stationIncomeBonus1,
        v.stationIncomeBonus2,
        v.aquaParkIncomeBonus,
        v.prIncomeBonus,
        v.buyNotForSaleBuildingPriceBonus,
        v.buyBuildingPriceDiscount,
        v.ownedBuildingPriceBonus,
        v.guestsCountM};
}

// Multipliers start at 1 and sums at 0. The two flags at index 6 and 7 differ: money letters start
// out off, while buildings can break from the start.
const std::vector<f32> neutral = {1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1};

} // namespace

TEST(GLevelModifierValues, EachTypeMultipliesAddsOrSetsItsOwnValue)
{
    // Two modifiers of each type, 2 then 3: a product gives 6, a sum 5, a set
    // value the last one's verdict.
    for (s32 index = 0; index < ELMT_COUNT; ++index) {
        const auto type = static_cast<ELevelModifierType>(index);
        SCOPED_TRACE(GLevelModifier::getTypeName(type));
        GLevelModifierValues values;
        values.apply(type, 2.f);
        values.apply(type, 3.f);
        // Starts from the neutral set and changes one place, so the comparison fails if any other
        // value moved.
        std::vector<f32> expected = neutral;
        switch (GLevelModifier::getCombination(type)) {
        case ELMC_MULTIPLY:
            expected[index] = 6.f;
            break;
        case ELMC_ADD:
            expected[index] = 5.f;
            break;
        // The last value is 3, which reads as true. canBuildingsBroke is already true when
        // neutral, so its change to false is covered by the next test.
        case ELMC_SET:
            expected[index] = 1.f;
            break;
        }
        EXPECT_EQ(expected, allValues(values));
    }
}

TEST(GLevelModifierValues, TheLastSetValueWins)
{
    // A flag is true for values above 0. The 0.5 row would fail if the number were cut to an
    // integer first, and the -1 row would fail if anything other than 0 counted as true.
    const struct {
        ELevelModifierType type;
        f32 first, second;
        bool result;
    } cases[] = {
        {ELMT_CAN_BUILDINGS_BROKE, 1.f, 0.f, false},
        {ELMT_CAN_BUILDINGS_BROKE, 0.f, 1.f, true},
        {ELMT_CAN_BUILDINGS_BROKE, 1.f, -1.f, false},
        {ELMT_CAN_RECEIVE_MONEY_LETTERS, 1.f, 0.5f, true},
        {ELMT_CAN_RECEIVE_MONEY_LETTERS, 1.f, 0.f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.first << " then " << c.second);
        GLevelModifierValues values;
        values.apply(c.type, c.first);
        values.apply(c.type, c.second);
        const bool result =
            c.type == ELMT_CAN_BUILDINGS_BROKE ? values.canBuildingsBroke : values.canReceiveMoneyLetters;
        EXPECT_EQ(c.result, result);
    }
}

TEST(GLevelModifierValues, ResetRestoresEveryNeutralValueAndUnknownTypesChangeNothing)
{
    GLevelModifierValues values;
    EXPECT_EQ(neutral, allValues(values));
    // Moves every value off its start: products become 1 * 4 = 4, sums 0 + 4 = 4, and money
    // letters turn on. Buildings breaking needs 0 instead, since 4 would leave that flag as it
    // was.
    for (s32 index = 0; index < ELMT_COUNT; ++index)
        values.apply(static_cast<ELevelModifierType>(index), index == ELMT_CAN_BUILDINGS_BROKE ? 0.f : 4.f);
    // Without this check the reset below could pass for a value that had never changed.
    for (size_t i = 0; i < neutral.size(); ++i)
        EXPECT_NE(neutral[i], allValues(values)[i]) << i;
    values.reset();
    EXPECT_EQ(neutral, allValues(values));

    // The values just past both ends of the enum have to be ignored.
    values.apply(ELMT_COUNT, 9.f);
    values.apply(static_cast<ELevelModifierType>(-1), 9.f);
    EXPECT_EQ(neutral, allValues(values));
}

/*
 * Folds modifiers into the level's current values one at a time, finding the member through a
 * table of member pointers and the operation through GLevelModifier::getCombination. Results build
 * up over calls, so a recalculation must call reset first.
 */
#include "game/model/GLevelModifierValues.h"

namespace quorvane {

using namespace corvado;

namespace {

using NumberField = f32 GLevelModifierValues::*;

// Indexed by ELevelModifierType; null for the two flags.
constexpr NumberField numberFields[ELMT_COUNT] = {
    &GLevelModifierValues::materialDeliveryTimeM,
    &GLevelModifierValues::workerDeliveryTimeM,
    &GLevelModifierValues::materialPriceM,
    &GLevelModifierValues::workerPriceM,
    &GLevelModifierValues::workersCostA,
    &GLevelModifierValues::buildTimeM,
    nullptr,
    nullptr,
    &GLevelModifierValues::pyramidIncomeBonus,
    &GLevelModifierValues::stationIncomeBonus1,
    &GLevelModifierValues::stationIncomeBonus2,
    &GLevelModifierValues::aquaParkIncomeBonus,
    &GLevelModifierValues::prIncomeBonus,
    &GLevelModifierValues::buyNotForSaleBuildingPriceBonus,
    &GLevelModifierValues::buyBuildingPriceDiscount,
    &GLevelModifierValues::ownedBuildingPriceBonus,
    &GLevelModifierValues::guestsCountM,
};

} // namespace

void GLevelModifierValues::reset()
{
    *this = GLevelModifierValues();
}

void GLevelModifierValues::apply(ELevelModifierType type, f32 value)
{
    if (type < 0 || type >= ELMT_COUNT)
        return;
    // Both flags must return before the table lookup, because their entries are null and cannot be
    // dereferenced.
    if (type == ELMT_CAN_RECEIVE_MONEY_LETTERS) {
        canReceiveMoneyLetters = value > 0.f;
        return;
    }
    if (type == ELMT_CAN_BUILDINGS_BROKE) {
        canBuildingsBroke = value > 0.f;
        return;
    }
    f32& number = this->*numberFields[type];
    // Two modifiers of 0.5 on buildTimeM take it from 1 to 0.25; two of 10 on workersCostA take it
    // from 0 to 20.
    if (GLevelModifier::getCombination(type) == ELMC_MULTIPLY)
        number *= value;
    else
        number += value;
}

} // namespace quorvane

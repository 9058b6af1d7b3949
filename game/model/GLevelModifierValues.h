#pragma once
// The current values of the level modifiers, held by the level's
// configuration: the recalculation resets them to neutral and applies every
// modifier in force; the rest of the model reads them. Main thread.
#include "game/model/GLevelModifier.h"

namespace quorvane {

class GLevelModifierValues {
public:
    // The neutral values: factors 1, additions 0, no money letters, breakdowns on.
    void reset();
    // Multiplies, adds or sets the value of type as its combination says; a
    // set value is true when value is above 0. Nothing for an unknown type.
    void apply(ELevelModifierType type, corvado::f32 value);

    corvado::f32 materialDeliveryTimeM = 1.f;
    corvado::f32 workerDeliveryTimeM = 1.f;
    corvado::f32 materialPriceM = 1.f;
    corvado::f32 workerPriceM = 1.f;
    corvado::f32 workersCostA = 0.f;
    corvado::f32 buildTimeM = 1.f;
    bool canReceiveMoneyLetters = false;
    bool canBuildingsBroke = true;
    corvado::f32 pyramidIncomeBonus = 0.f;
    corvado::f32 stationIncomeBonus1 = 0.f;
    corvado::f32 stationIncomeBonus2 = 0.f;
    corvado::f32 aquaParkIncomeBonus = 0.f;
    corvado::f32 prIncomeBonus = 0.f;
    // Percents.
    corvado::f32 buyNotForSaleBuildingPriceBonus = 0.f;
    corvado::f32 buyBuildingPriceDiscount = 0.f;
    corvado::f32 ownedBuildingPriceBonus = 0.f;
    corvado::f32 guestsCountM = 1.f;
};

} // namespace quorvane

#pragma once
// One level modifier: a small change to one of the level's modifier values,
// held by building types, their active features and shop upgrades through a
// GLevelModifierList. Counted; main thread.
#include "engine/core/IReferenceCounted.h"

namespace quorvane {

// The modifier values, in the order of the level's values record.
enum ELevelModifierType : corvado::s32 {
    ELMT_MATERIAL_DELIVERY_TIME_M = 0,
    ELMT_WORKER_DELIVERY_TIME_M,
    ELMT_MATERIAL_PRICE_M,
    ELMT_WORKER_PRICE_M,
    ELMT_WORKERS_COST_A,
    ELMT_BUILD_TIME_M,
    ELMT_CAN_RECEIVE_MONEY_LETTERS,
    ELMT_CAN_BUILDINGS_BROKE,
    ELMT_PYRAMID_INCOME_BONUS,
    ELMT_STATION_INCOME_BONUS_1,
    ELMT_STATION_INCOME_BONUS_2,
    ELMT_AQUA_PARK_INCOME_BONUS,
    ELMT_PR_INCOME_BONUS,
    ELMT_BUY_NOT_FOR_SALE_BUILDING_PRICE_BONUS,
    ELMT_BUY_BUILDING_PRICE_DISCOUNT,
    ELMT_OWNED_BUILDING_PRICE_BONUS,
    ELMT_GUESTS_COUNT_M,
    ELMT_COUNT
};

// How modifiers of one type combine into the value.
enum ELevelModifierCombination : corvado::s32 {
    ELMC_MULTIPLY = 0,
    ELMC_ADD,
    // true when the modifier's Value is above 0; the last one applied wins.
    ELMC_SET,
};

class GLevelModifier : public virtual corvado::IReferenceCounted {
public:
    GLevelModifier(ELevelModifierType type, corvado::f32 value);

    ELevelModifierType getType() const { return type; }
    corvado::f32 getValue() const { return value; }

    // The type written with this name in the files ("BuildTimeM" and the
    // others), compared exactly; false for any other text.
    static bool typeFromName(const corvado::core::stringw& name, ELevelModifierType& out);
    // The file name of a type; empty for ELMT_COUNT and beyond.
    static const wchar_t* getTypeName(ELevelModifierType type);
    static ELevelModifierCombination getCombination(ELevelModifierType type);

private:
    ELevelModifierType type;
    corvado::f32 value;
};

} // namespace quorvane

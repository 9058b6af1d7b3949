/*
 * Ties each modifier type to its name in the files and to the way its values combine, through one
 * table indexed by the enum. The list loader turns names into types with typeFromName, and
 * GLevelModifierValues asks getCombination whether to multiply or add.
 */
#include "game/model/GLevelModifier.h"

namespace quorvane {

using namespace corvado;

namespace {

struct SModifierTypeInfo {
    const wchar_t* name;
    ELevelModifierCombination combination;
};

// Indexed by ELevelModifierType.
constexpr SModifierTypeInfo modifierTypes[ELMT_COUNT] = {
    {L"MaterialDeliveryTimeM", ELMC_MULTIPLY},
    {L"WorkerDeliveryTimeM", ELMC_MULTIPLY},
    {L"MaterialPriceM", ELMC_MULTIPLY},
    {L"WorkerPriceM", ELMC_MULTIPLY},
    {L"WorkersCostA", ELMC_ADD},
    {L"BuildTimeM", ELMC_MULTIPLY},
    {L"CanReceiveMoneyLetters", ELMC_SET},
    {L"CanBuildingsBroke", ELMC_SET},
    {L"PyramidIncomeBonus", ELMC_ADD},
    {L"StationIncomeBonus1", ELMC_ADD},
    {L"StationIncomeBonus2", ELMC_ADD},
    {L"AquaParkIncomeBonus", ELMC_ADD},
    {L"PRIncomeBonus", ELMC_ADD},
    {L"BuyNotForSaleBuildingPriceBonus", ELMC_ADD},
    {L"BuyBuildingPriceDiscount", ELMC_ADD},
    {L"OwnedBuildingPriceBonus", ELMC_ADD},
    {L"GuestsCountM", ELMC_MULTIPLY},
};

// Guards the lookups by type: ELMT_COUNT itself would already read past the table.
bool isValidType(ELevelModifierType type) { return type >= 0 && type < ELMT_COUNT; }

} // namespace

GLevelModifier::GLevelModifier(ELevelModifierType modifierType, f32 modifierValue)
    : type(modifierType), value(modifierValue)
{
}

// Searches the table in order. On false, out is untouched, so callers may read it only after true.
bool GLevelModifier::typeFromName(const core::stringw& name, ELevelModifierType& out)
{
    for (s32 index = 0; index < ELMT_COUNT; ++index) {
        if (name == modifierTypes[index].name) {
            out = static_cast<ELevelModifierType>(index);
            return true;
        }
    }
    return false;
}

const wchar_t* GLevelModifier::getTypeName(ELevelModifierType type)
{
    return isValidType(type) ? modifierTypes[type].name : L"";
}

ELevelModifierCombination GLevelModifier::getCombination(ELevelModifierType type)
{
    // An invalid type has no entry and is answered with ELMC_ADD.
    return isValidType(type) ? modifierTypes[type].combination : ELMC_ADD;
}

} // namespace quorvane

#pragma once
// One active feature of a building type: a timed boost the player starts from
// the building's menu, with its costs, texts, feature types and level
// modifiers. A value held in its type's record; copies share the modifier list.
// Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "game/model/GLevelModifierList.h"

namespace corvado {
class IXMLReader;
}

namespace quorvane {

class GBuildingFeature {
public:
    // The reader stands on an "ActiveFeature" element. Takes its attributes,
    // with the reading defaults (DurationTime 15000, RechargeTime the duration
    // just read), then its children up to its closing tag (none for a
    // self-closing element): "LevelModifiers" replaces the modifier list, each
    // "Feature" appends its interned "Type". False when the input ends first.
    bool read(corvado::IXMLReader* reader);

    corvado::CStringId buttonName;
    corvado::s32 durationTime = 10000; // ms
    corvado::s32 rechargeTime = 10000; // ms
    corvado::f32 moneyCost = 0.f;
    corvado::core::stringw name;
    corvado::core::stringw infoText;
    corvado::core::stringw buttonInfoText;
    // "BoostIncome" and "BoostServeArea" have effects; other names are kept.
    corvado::core::array<corvado::CStringId> featureTypes;
    // Null when the element has none.
    corvado::CSharedRef<GLevelModifierList> levelModifiers;
};

} // namespace quorvane

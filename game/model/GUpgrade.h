#pragma once
// One shop upgrade: its price, the level from which it works, the building
// types and active features it unlocks and the level modifiers it carries.
// Counted; the upgrades catalogue holds the records. Main thread.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "game/model/GLevelModifierList.h"

namespace corvado {
class IXMLReader;
}

namespace quorvane {

struct SUpgradeFeature {
    corvado::CStringId buildingType;
    // 0-based; the file counts from 1, so a missing index is -1.
    corvado::s32 featureIndex;
};

class GUpgrade : public virtual corvado::IReferenceCounted {
public:
    GUpgrade();
    ~GUpgrade() override;
    GUpgrade(const GUpgrade&) = delete;
    GUpgrade& operator=(const GUpgrade&) = delete;

    // The reader stands on an "Upgrade" element. Empties the two allows
    // arrays, then reads the children up to the closing tag (none for a
    // self-closing element): "Name", "Info", "Price", "Level",
    // "ObligatoryLevel", "AllowsBuilding" and "AllowsBuildingFeature" from
    // their attributes, "LevelModifiers" into the record's list; other
    // children are passed over. False when the input ends first.
    bool read(corvado::IXMLReader* reader);

    corvado::CStringId name;
    corvado::core::stringw info;
    // 0: counts as bought for everybody.
    corvado::s32 price = 0;
    // The level index from which the upgrade works.
    corvado::s32 level = 0;
    corvado::s32 obligatoryLevel = -1;
    corvado::core::array<corvado::CStringId> allowsBuilding;
    corvado::core::array<SUpgradeFeature> allowsBuildingFeature;
    // Never null: made with the record.
    corvado::CSharedRef<GLevelModifierList> levelModifiers;
};

} // namespace quorvane

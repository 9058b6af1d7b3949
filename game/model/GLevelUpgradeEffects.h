#pragma once
// What the bought shop upgrades give on one level: the building types the
// player may build there, the active features they unlock and their level
// modifier lists. Gathered once at level start from the upgrades catalogue
// and the level's configuration; counted and held by the level. The modifier
// lists are held by reference, so a reload of the catalogue leaves them
// alive. Main thread.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "game/model/GLevelModifierList.h"
#include "game/model/GUpgrade.h"

#include <vector>

namespace quorvane {

class GLevelConfiguration;
class GUpgradesConfiguration;

class GLevelUpgradeEffects : public virtual corvado::IReferenceCounted {
public:
    GLevelUpgradeEffects();
    ~GLevelUpgradeEffects() override;
    GLevelUpgradeEffects(const GLevelUpgradeEffects&) = delete;
    GLevelUpgradeEffects& operator=(const GLevelUpgradeEffects&) = delete;

    // collect with the names of the active player profile's "BoughtUpgrades"
    // (none when no profile is active).
    void collect(const GUpgradesConfiguration* upgrades, const GLevelConfiguration* configuration,
                 corvado::s32 levelIndex);
    // Replaces what was gathered: the bought names, then every upgrade of
    // price 0 in the catalogue's order; each known upgrade whose level is not
    // above the effective level adds its building types (with a
    // configuration, only those in its AvailableBuildingsForBuild), its
    // feature pairs and its modifier list. Types and lists are kept once,
    // the pairs of a name listed twice twice.
    // A null catalogue gathers nothing.
    void collect(const GUpgradesConfiguration* upgrades, const GLevelConfiguration* configuration,
                 corvado::s32 levelIndex, const corvado::core::array<corvado::CStringId>& boughtNames);

    // The upgrade level a level index reaches: levelIndex - (levelIndex + 1) / 8.
    static corvado::s32 getEffectiveLevel(corvado::s32 levelIndex);

    bool isBuildingAllowed(corvado::CStringId type) const;
    // Feature 0 always; another only when an upgrade unlocked it for the type.
    bool isFeatureAllowed(corvado::CStringId type, corvado::u32 featureIndex) const;

    // Every gathered list, in order, onto the configuration's modifier values.
    void apply(GLevelConfiguration& configuration) const;

    corvado::u32 getModifierListCount() const { return static_cast<corvado::u32>(modifierLists.size()); }
    // Null past the end.
    const GLevelModifierList* getModifierList(corvado::u32 index) const;
    const corvado::core::array<corvado::CStringId>& getAllowedBuildings() const { return allowedBuildings; }
    // Repetitions possible.
    const corvado::core::array<SUpgradeFeature>& getAllowedFeatures() const { return allowedFeatures; }

private:
    std::vector<corvado::CSharedRef<GLevelModifierList>> modifierLists;
    corvado::core::array<corvado::CStringId> allowedBuildings;
    corvado::core::array<SUpgradeFeature> allowedFeatures;
};

} // namespace quorvane

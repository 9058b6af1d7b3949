/*
 * Gathers what a set of upgrades grants on one level and answers questions about it. collect must
 * run first: it fills the three lists from the catalogue, after which isBuildingAllowed and
 * isFeatureAllowed search them and apply hands the configuration to each modifier list. Before
 * that the lists are empty, so no building and only feature 0 is allowed.
 */
#include "game/model/GLevelUpgradeEffects.h"

#include "engine/core/TextUtils.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GUpgradesConfiguration.h"

#include <algorithm>

namespace quorvane {

using namespace corvado;

namespace {

bool contains(const core::array<CStringId>& list, CStringId name)
{
    for (u32 i = 0; i < list.size(); ++i)
        if (list[i] == name)
            return true;
    return false;
}

} // namespace

GLevelUpgradeEffects::GLevelUpgradeEffects() = default;

GLevelUpgradeEffects::~GLevelUpgradeEffects() = default;

void GLevelUpgradeEffects::collect(const GUpgradesConfiguration* upgrades, const GLevelConfiguration* configuration,
                                   s32 levelIndex)
{
    const CProfileProperties* player = CProfileManager::Instance().activeProfile;
    collect(upgrades, configuration, levelIndex,
            player ? splitNameIds(player->getString("BoughtUpgrades")) : core::array<CStringId>());
}

void GLevelUpgradeEffects::collect(const GUpgradesConfiguration* upgrades, const GLevelConfiguration* configuration,
                                   s32 levelIndex, const core::array<CStringId>& boughtNames)
{
    // Cleared before the null test, so that a missing catalogue leaves nothing over from an
    // earlier level.
    modifierLists.clear();
    allowedBuildings.clear();
    allowedFeatures.clear();
    if (!upgrades)
        return;
    // A copy, because the free upgrades are appended to it.
    core::array<CStringId> names = boughtNames;
    for (const auto& entry : upgrades->getUpgrades())
        if (entry.second->price == 0)
            names.push_back(entry.first);
    const s32 effectiveLevel = getEffectiveLevel(levelIndex);
    for (u32 i = 0; i < names.size(); ++i) {
        const GUpgrade* upgrade = upgrades->findUpgrade(names[i]);
        // Skips names the catalogue does not know, such as an old purchase in a profile, and
        // upgrades above the level reached.
        if (!upgrade || upgrade->level > effectiveLevel)
            continue;
        for (u32 j = 0; j < upgrade->allowsBuilding.size(); ++j) {
            const CStringId type = upgrade->allowsBuilding[j];
            // The configuration limits building types only; the features and modifier list of the
            // same upgrade are still gathered.
            if (configuration && !contains(configuration->buildingsForBuild, type))
                continue;
            if (!contains(allowedBuildings, type))
                allowedBuildings.push_back(type);
        }
        for (u32 j = 0; j < upgrade->allowsBuildingFeature.size(); ++j)
            allowedFeatures.push_back(upgrade->allowsBuildingFeature[j]);
        // A name listed twice adds its pairs again, which the lookups bear.
        if (upgrade->levelModifiers &&
            std::find(modifierLists.begin(), modifierLists.end(), upgrade->levelModifiers) == modifierLists.end())
            modifierLists.push_back(upgrade->levelModifiers);
    }
}

s32 GLevelUpgradeEffects::getEffectiveLevel(s32 levelIndex)
{
    // In 64 bits, so the largest index does not overflow.
    const s64 index = levelIndex;
    // Each eighth index brings no new upgrade level: index 6 gives 6 - 7/8 = 6, index 7 gives 7 -
    // 8/8 = 6 and index 8 gives 8 - 9/8 = 7, the divisions dropping the fraction.
    return static_cast<s32>(index - (index + 1) / 8);
}

bool GLevelUpgradeEffects::isBuildingAllowed(CStringId type) const
{
    return contains(allowedBuildings, type);
}

bool GLevelUpgradeEffects::isFeatureAllowed(CStringId type, u32 featureIndex) const
{
    if (featureIndex == 0)
        return true;
    for (u32 i = 0; i < allowedFeatures.size(); ++i) {
        const SUpgradeFeature& pair = allowedFeatures[i];
        // The sign is tested before the cast, since -1 as unsigned would become 4294967295 and
        // could match an index.
        if (pair.buildingType == type && pair.featureIndex >= 0 && static_cast<u32>(pair.featureIndex) == featureIndex)
            return true;
    }
    return false;
}

void GLevelUpgradeEffects::apply(GLevelConfiguration& configuration) const
{
    for (const CSharedRef<GLevelModifierList>& list : modifierLists)
        list->apply(configuration);
}

const GLevelModifierList* GLevelUpgradeEffects::getModifierList(u32 index) const
{
    return index < modifierLists.size() ? modifierLists[index].get() : nullptr;
}

} // namespace quorvane

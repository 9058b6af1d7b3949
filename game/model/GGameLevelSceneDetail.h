/*
 * Gives the level scene's code shared interned names, null-tolerant lookups, a clamped integer sum
 * and one way to append to the deal history. The only state kept is the name table, built at the
 * first call and then shared. Null tolerance differs between the helpers: the ownership test
 * accepts a null building, while the built test and the history helper dereference theirs at once.
 */
#pragma once
// Helpers that more than one of the level scene's source files use.
// Main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CStringId.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateCollectionNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GNumbers.h"

namespace quorvane {
namespace levelscenedetail {

// The child and state names the level works with, interned once.
struct SNames {
    corvado::CStringId buildings{"Buildings"};
    corvado::CStringId cargosNode{"CargosNode"};
    corvado::CStringId pedestrians{"Pedestrians"};
    corvado::CStringId moneyLetter{"MoneyLetter"};
    corvado::CStringId appear{"Appear"};
    corvado::CStringId disappear{"Disappear"};
    corvado::CStringId disappearHit{"DisappearHit"};
    corvado::CStringId text{"Text"};
    corvado::CStringId progress{"Progress"};
};

inline const SNames& names()
{
    static const SNames made;
    return made;
}

inline corvado::core::stringc nameOf(const corvado::BaseNode* node)
{
    return node ? node->getName().getString() : corvado::core::stringc();
}

inline corvado::s32 addSaturated(corvado::s32 a, corvado::s64 b)
{
    // The sum is made in 64 bits before it is narrowed, so 2147483647 + 1 arrives as 2147483648.0
    // instead of wrapping to a negative number.
    return truncatedToS32(static_cast<corvado::f64>(static_cast<corvado::s64>(a) + b));
}

inline bool ownedByPlayer(const GBuildingNode* building)
{
    return building && building->isOwnedByThePlayer();
}

inline bool isBuilt(const GBuildingNode* building)
{
    return building->getBuildingType()->level != 0;
}

inline corvado::TemplateCollectionNode* templatesOf(const GGameLevelScene* level)
{
    // Null while the level has no scene manager, so test the result before use.
    return level->getSceneManager() ? level->getSceneManager()->getTemplateCollection() : nullptr;
}

inline void addHistory(corvado::core::array<SDealHistoryEntry>& history, corvado::s32 action, const GBuildingType* type,
                const GBuildingNode* building)
{
    // A missing type is recorded as a default id.
    history.push_back(SDealHistoryEntry{action, type ? type->name : corvado::CStringId(), building->getName()});
}

} // namespace levelscenedetail
} // namespace quorvane

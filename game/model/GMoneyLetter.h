#pragma once
// A money letter on a building: what it brings and how long it waits. Held
// as the user data of its letter node and by the level's letter list; the
// building is lent (the level's building list holds it). Main thread only.
#include "engine/core/IReferenceCounted.h"
#include "engine/core/Types.h"

namespace quorvane {

class GBuildingNode;

class GMoneyLetter : public virtual corvado::IReferenceCounted {
public:
    GMoneyLetter(corvado::s32 money, corvado::s32 waitMs, GBuildingNode* on)
        : amount(money), elapsed(0), duration(waitMs), building(on)
    {
    }

    corvado::s32 amount;
    // ms.
    corvado::s32 elapsed;
    corvado::s32 duration;
    GBuildingNode* building;
};

} // namespace quorvane

#pragma once
// The level's neutral car traffic over the level's "CargosNode". For now a
// place holder the level creates with its paths and steps on every clock
// tick; the cars join it later. Counted: the level and the walkers that drive
// in it hold it, so it may outlive its level, which detaches itself before it
// goes. Main thread only.
#include "engine/core/IReferenceCounted.h"
#include "engine/core/Types.h"

namespace corvado {
class BaseNode;
} // namespace corvado

namespace quorvane {

class GGameLevelScene;

class GCarTraffic : public virtual corvado::IReferenceCounted {
public:
    // Both lent; either may be null.
    GCarTraffic(GGameLevelScene* owner, corvado::BaseNode* carsParentNode);
    ~GCarTraffic() override;
    GCarTraffic(const GCarTraffic&) = delete;
    GCarTraffic& operator=(const GCarTraffic&) = delete;

    // One level-clock step; it runs while the level is paused too.
    void update(corvado::u32 elapsedMs);
    // The time the traffic has been driven, ms.
    corvado::u64 getDrivenMs() const { return drivenMs; }

    // The level's teardown: neither the level nor the cars' parent is
    // reached any more.
    void detachLevel();
    GGameLevelScene* getLevel() const { return level; }
    corvado::BaseNode* getCarsParent() const { return carsParent; }

private:
    GGameLevelScene* level;
    corvado::BaseNode* carsParent;
    corvado::u64 drivenMs;
};

} // namespace quorvane

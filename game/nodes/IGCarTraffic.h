#pragma once
// What a path walker knows of the car traffic it drives in: it joins and
// leaves it. The level's car traffic of the model implements it, so that the
// nodes here need not know the model. Counted. Main thread only.
#include "engine/core/IReferenceCounted.h"

namespace quorvane {

class GPathMovableNode;

class IGCarTraffic : public virtual corvado::IReferenceCounted {
public:
    // A record of car; obstacle: neutral cars hurry away from it.
    virtual void addCar(GPathMovableNode* car, bool obstacle) = 0;
    // The first record of car goes; nothing when there is none.
    virtual void removeCar(GPathMovableNode* car) = 0;
};

} // namespace quorvane

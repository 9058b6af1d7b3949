#pragma once
// One fixed offer of the level's materials or workers purchase: how many, for
// how much, delivered after how long. Counted; the level configuration holds
// its offers. Main thread.
#include "engine/core/IReferenceCounted.h"

namespace quorvane {

class GPurchaseOffer : public virtual corvado::IReferenceCounted {
public:
    GPurchaseOffer(corvado::f32 offered, corvado::f32 cost, corvado::f32 deliveryMs)
        : amount(offered), price(cost), deliveryTime(deliveryMs)
    {
    }

    // Material units, or workers.
    corvado::f32 amount;
    // Money.
    corvado::f32 price;
    // ms.
    corvado::f32 deliveryTime;
};

} // namespace quorvane

#pragma once
// The base of the timed work on a building (construction, demolition, repair,
// serving, features) and of the level's clouds. The level creates an
// operation, holds it (counted) in its list and updates it on every clock
// step until update answers false; the building records it without a
// reference. A message receiver of the game category. Main thread only.
#include "engine/core/IEventHandler.h"

namespace quorvane {

class GBuildingOperation : public corvado::IEventHandler {
public:
    GBuildingOperation() { setEventMask(corvado::EEC_GAME); }

    // 0.0 to 1.0.
    virtual corvado::f32 getProgress() const = 0;
    // One clock step; false: finished, the level releases the operation.
    virtual bool update(corvado::u32 elapsedMs) = 0;
    // Cancels the operation; nothing here.
    virtual void finish() {}
};

} // namespace quorvane

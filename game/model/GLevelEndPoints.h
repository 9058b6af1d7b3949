#pragma once
// The points a won level earns at its end: the configuration's Score, or its
// ExpertScore when the level took no longer than its Time, plus the level's
// own score value. Main thread.
#include "engine/core/Types.h"

namespace quorvane {

class GGameLevelScene;

// normalScoreOnly keeps the Score whatever the time.
corvado::s32 levelEndPoints(const GGameLevelScene& level, bool normalScoreOnly);

} // namespace quorvane

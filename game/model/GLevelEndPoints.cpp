/*
 * Adds a configured bonus to the level's own score, summing in f64 so that large values cannot
 * overflow an s32 before the conversion.
 */
#include "game/model/GLevelEndPoints.h"

#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GNumbers.h"

namespace quorvane {

using namespace corvado;

s32 levelEndPoints(const GGameLevelScene& level, bool normalScoreOnly)
{
    const GLevelConfiguration* configuration = level.getLevelConfiguration();
    s32 bonus = configuration ? configuration->score : 0;
    // Seconds to milliseconds: 90 allows 90000, while -1 gives -1000, which no time from 0 up
    // meets.
    if (!normalScoreOnly && configuration && level.levelTime <= static_cast<f32>(configuration->levelTime) * 1000.f)
        bonus = configuration->expertScore;
    return truncatedToS32(static_cast<f64>(bonus) + static_cast<f64>(level.score));
}

} // namespace quorvane

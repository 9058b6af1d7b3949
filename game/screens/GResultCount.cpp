/*
 * Moves a shown time and score toward their targets in steps scaled by the tick length. start arms
 * the wait, tick runs it down and then counts, and the line functions format whatever is shown at
 * that moment.
 */
#include "game/screens/GResultCount.h"

#include "game/screens/GScreenTexts.h"

#include <cmath>

namespace quorvane {

using namespace corvado;

namespace {

// One step of shown toward target; a step that would pass it, or a target of
// 0 (no step at all), lands on it.
f32 countToward(f32 shown, s32 target, u32 periodMs)
{
    const f32 goal = static_cast<f32>(target);
    // For a target of 12000 and a tick of 100 ms the step is 12000 * 0.75 * 100 * 0.001 = 900. The
    // absolute value keeps the step positive for a negative target.
    const f32 step = std::fabs(goal * 0.75f) * static_cast<f32>(periodMs) * 0.001f;
    if (step <= 0.f || std::fabs(goal - shown) <= step)
        return goal;
    return shown < goal ? shown + step : shown - step;
}

} // namespace

void GResultCount::start(f32 timeShown, s32 timeGoal, f32 scoreShown, s32 scoreGoal)
{
    state = ERC_WAITING;
    elapsedMs = 0;
    shownTime = timeShown;
    timeTarget = timeGoal;
    shownScore = scoreShown;
    scoreTarget = scoreGoal;
}

bool GResultCount::tick(u32 periodMs)
{
    elapsedMs += static_cast<s32>(periodMs);
    if (state == ERC_WAITING && elapsedMs >= waitMs) {
        // The tick that ends the wait goes on to make the first counting step with its full
        // period.
        state = ERC_COUNTING;
        elapsedMs = 0;
    }
    if (state != ERC_COUNTING)
        return false;
    shownTime = countToward(shownTime, timeTarget, periodMs);
    shownScore = countToward(shownScore, scoreTarget, periodMs);
    // The exact comparison works because countToward returns the converted target itself on its
    // last step.
    if (shownTime == static_cast<f32>(timeTarget) && shownScore == static_cast<f32>(scoreTarget)) {
        state = ERC_FINISHED;
        elapsedMs = 0;
    }
    return true;
}

core::stringw GResultCount::scoreLine() const
{
    return listLine("LevelCompleted_ScoreTxt", formatScore(static_cast<s32>(shownScore)));
}

core::stringw GResultCount::timeLine() const
{
    return listLine("LevelCompleted_TimeTxt", formatTime(shownTime));
}

} // namespace quorvane

#pragma once
// The count-up of the results screens: after a short wait the shown time and
// score move toward their targets at three quarters of the target per second,
// so a count takes about 1.33 s, and stop on them whatever their sign. Owned by its
// screen; main thread only.
#include "engine/core/Types.h"

namespace quorvane {

class GResultCount {
public:
    enum EState : corvado::s32 { ERC_FINISHED = 0, ERC_WAITING = 1, ERC_COUNTING = 2 };
    // The wait before the count, ms.
    static constexpr corvado::s32 waitMs = 100;

    // Waiting again, with the values shown first and their targets.
    void start(corvado::f32 timeShown, corvado::s32 timeGoal, corvado::f32 scoreShown, corvado::s32 scoreGoal);
    // One tick of periodMs: true when the shown values moved (counting).
    bool tick(corvado::u32 periodMs);

    // The result lines of the shown values: "- " and the dictionary's
    // "LevelCompleted_ScoreTxt" or "LevelCompleted_TimeTxt".
    corvado::core::stringw scoreLine() const;
    corvado::core::stringw timeLine() const;

    EState state = ERC_FINISHED;
    corvado::s32 elapsedMs = 0;
    corvado::f32 shownTime = 0.f;
    corvado::s32 timeTarget = 0;
    corvado::f32 shownScore = 0.f;
    corvado::s32 scoreTarget = 0;
};

} // namespace quorvane

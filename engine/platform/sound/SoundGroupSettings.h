#pragma once
// The settings of one sound group (music, effects and so on), kept by the
// CSoundManager per group id and changed in place by its callers at start-up.
// Group id -1 holds the master settings. Main thread only.
#include "engine/core/Types.h"

namespace corvado {

// What a new instance does when its group already plays MaxInstances.
enum ESoundOverflowPolicy : s32 {
    ESOP_REFUSE = 0,        // the new instance does not play
    ESOP_FADE_OUT_OLDEST = 1, // the oldest counted instance fades out, the new one plays
    // Any other value: the new instance plays anyway.
};

struct SoundGroupSettings {
    s32 OverflowPolicy = ESOP_REFUSE;
    // Used when an instance is stopped without a fade time of its own, and
    // when the overflow policy pushes one out. Milliseconds.
    s32 FadeOutMs = 0;
    // Used when a cue of the group is played without a fade time of its own.
    s32 FadeInMs = 0;
    // The most instances that play at once; 0: no limit.
    s32 MaxInstances = 0;
    // Group volume; for group -1 the master volume. 0 refuses new instances.
    f32 Volume = 1.0f;
    // New instances of the group start paused.
    bool Paused = false;
};

} // namespace corvado

#pragma once
// The model's sound cues: played by name over the device's sound manager,
// which may be missing. A recorder (tests, the headless runner) hears every
// call first, whether or not a sound manager plays it. Main thread only.
#include "engine/core/CStringId.h"

namespace corvado {
class SoundCue;
} // namespace corvado

namespace quorvane {

class IGCueRecorder {
public:
    virtual ~IGCueRecorder() = default;
    virtual void onCue(corvado::CStringId cue, bool onlyIfNotPlaying) = 0;
};

// The new instance (lent: the sound manager keeps it), or null: no sound
// manager, no such cue, or onlyIfNotPlaying while one plays. The group's
// default fade-in.
corvado::SoundCue* playModelCue(corvado::CStringId cue, bool onlyIfNotPlaying = false);
corvado::SoundCue* playModelCue(const char* cue, bool onlyIfNotPlaying = false);

// Lent, not counted: the recorder removes itself (null) before it goes.
void setCueRecorder(IGCueRecorder* recorder);
IGCueRecorder* getCueRecorder();

} // namespace quorvane

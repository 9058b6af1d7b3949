/*
 * Both ways to play a cue meet in one function, which tells the single shared recorder before
 * asking the sound manager.
 */
#include "game/model/GCue.h"

#include "engine/platform/device/IDevice.h"
#include "engine/platform/sound/CSoundManager.h"

namespace quorvane {

using namespace corvado;

namespace {

IGCueRecorder* recorder = nullptr;

} // namespace

SoundCue* playModelCue(CStringId cue, bool onlyIfNotPlaying)
{
    if (recorder)
        recorder->onCue(cue, onlyIfNotPlaying);
    CSoundManager* sounds = IDevice::Instance().getSoundManager();
    return sounds ? sounds->playCue(cue, onlyIfNotPlaying, 0) : nullptr;
}

SoundCue* playModelCue(const char* cue, bool onlyIfNotPlaying)
{
    // The explicit CStringId selects the other overload; the bare pointer would call this one
    // again without end.
    return playModelCue(CStringId(cue), onlyIfNotPlaying);
}

void setCueRecorder(IGCueRecorder* newRecorder)
{
    // Replaces the previous recorder, so only one listens at a time.
    recorder = newRecorder;
}

IGCueRecorder* getCueRecorder()
{
    return recorder;
}

} // namespace quorvane

#pragma once
// The sound family (category EEC_SOUND). Made by the sound-cue manager, sent at
// once to the cue instance's receiver. Main thread. The cue is lent.
#include "engine/core/CEvent.h"

namespace corvado {

class SoundCue;

// Family base: never created alone.
class CEventSound : public TEventClass<CEventSound, CEvent, EET_SOUND> {
public:
    static const wchar_t* staticClassName() { return L"CEventSound"; }

protected:
    CEventSound() { category = EEC_SOUND; }
};

// A playing cue instance has ended.
class CEventCueFinished : public TEventClass<CEventCueFinished, CEventSound, EET_CUE_FINISHED> {
public:
    static const wchar_t* staticClassName() { return L"CEventCueFinished"; }
    explicit CEventCueFinished(SoundCue* finished) : cue(finished) {}

    SoundCue* cue;
};

} // namespace corvado

#pragma once
// Plays sound cues by name: owns the cue prototypes (by name id), the settings
// of the sound groups (by group id) and the playing instances, oldest first. It
// admits new instances by their group's limit and overflow policy, fades them
// on the elapsed-time messages, applies master and group volumes and pauses,
// and tells an instance when it has ended. The device makes one and registers
// it as a receiver (priority 1, system and flow messages); it keeps the audio
// driver that EET_AUDIO_DRIVER_CREATED announces. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "engine/core/IEventHandler.h"
#include "engine/platform/sound/SoundGroupSettings.h"

#include <map>
#include <vector>

namespace corvado {

class CEventAudioDriverCreated;
class CEventTimeElapsed;
class CMessageMap;
class IAudioDriver;
class SoundCue;

class CSoundManager : public IEventHandler {
public:
    CSoundManager();
    // clear, then the audio driver is released.
    ~CSoundManager() override;

    // EET_AUDIO_DRIVER_DESTROYED releases the audio driver,
    // EET_AUDIO_DRIVER_CREATED keeps the message's, EET_TIME_ELAPSED runs
    // update. None is consumed.
    static const CMessageMap& getMessageMap();
    bool handleMessage(CEvent* msg) override;
    virtual bool onAudioDriverDestroyed(CEvent* msg);
    virtual bool onAudioDriverCreated(CEventAudioDriverCreated* msg);
    virtual bool onTimeElapsed(CEventTimeElapsed* msg);

    // The new instance (lent: the manager keeps it; grab it to keep it
    // longer), or null: no cue of that name, onlyIfNotPlaying and an instance
    // of the cue is in the list, or the cue did not start. fadeInMs 0 takes
    // the group's FadeInMs.
    SoundCue* playCue(CStringId nameId, bool onlyIfNotPlaying, s32 fadeInMs);
    // Stops the oldest instance of the cue; fadeOutMs 0 takes its group's
    // FadeOutMs. Nothing when none plays.
    void stopCue(CStringId nameId, s32 fadeOutMs);
    // Stops every instance of the group (every instance for -1) at once.
    void stopGroup(s32 groupId);
    // Pauses or resumes every instance of the group and stores Paused; for -1
    // every instance, and nothing is stored.
    void setGroupPaused(bool paused, s32 groupId);
    // Stores the group's Volume (-1: the master volume) and re-applies volumes.
    void setGroupVolume(f32 volume, s32 groupId);
    f32 getGroupVolume(s32 groupId);
    // The group's record, made with the defaults on first use; the caller may
    // change it in place. Stays valid as long as the manager.
    SoundGroupSettings* getGroupSettings(s32 groupId);
    // An instance of the cue is in the list, whatever its state.
    bool isCuePlaying(CStringId nameId) const;

    // Registers a prototype under its name id (grabbed, its manager set, its
    // volume applied). False, nothing kept, for null or a name registered already.
    bool addCue(SoundCue* cue);
    // The prototype of that name; lent, null when none.
    SoundCue* findCue(CStringId nameId) const;
    // Forgets every prototype and instance; each loses its manager first.
    void clear();

    // Advances every instance; those that have ended get CEventCueFinished
    // and leave the list (the others keep their order).
    void update(u32 elapsedMs);

    // Re-applies the volumes of the prototypes, then the instances, of the
    // group (of all for -1).
    void applyGroupVolume(s32 groupId);

    // Whether a prototype of groupId may start another instance now; with
    // the policy that pushes one out, the oldest counted instance is stopped
    // with its group's FadeOutMs. Used by SoundCue::play.
    bool admit(s32 groupId);
    // Appends a started instance (grabbed). Used by SoundCue::play.
    void addInstance(SoundCue* instance);

    u32 getInstanceCount() const { return static_cast<u32>(instances.size()); }
    SoundCue* getInstance(u32 index) const;
    // The driver of EET_AUDIO_DRIVER_CREATED; lent, null when none.
    IAudioDriver* getAudioDriver() const { return audioDriver.get(); }

private:
    CSharedRef<IAudioDriver> audioDriver;
    std::map<s32, SoundGroupSettings> groups;
    std::map<CStringId, CSharedRef<SoundCue>> cues;
    std::vector<CSharedRef<SoundCue>> instances;
};

} // namespace corvado

#pragma once
// A sound cue: a list of sounds with a volume, a group and a loop flag. The
// same class is the prototype (loaded from a sound pack, held by the
// CSoundManager, never played itself) and the instance (a copy made for one
// playing, which plays one of the sounds picked at random, fades and loops by
// picking again). Counted; main thread only. Instances tell their end with
// the message CEventCueFinished through their own handleMessage, which
// watchers see through the pre- and post-handler lists.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "engine/core/IEventHandler.h"

#include <vector>

namespace corvado {

class CContentManager;
class CSoundManager;
class ISound;
class IXMLReader;

// How a cue's sounds are made when the pack loads ("StreamingType").
enum ESoundStreamingType : s32 {
    ESST_BY_THRESHOLD = 0, // the audio driver's threshold decides (also any other value)
    ESST_STREAM_ALL = 1,
    ESST_STREAM_NONE = 2,
};

// fadeState values.
enum ESoundFadeState : s32 {
    ESFS_NONE = 0,
    ESFS_FADING_IN = 1,
    ESFS_FADING_OUT = 2,
};

class SoundCue : public IEventHandler {
public:
    explicit SoundCue(CStringId name);
    ~SoundCue() override;

    // No entries of its own: the pre- and post-handlers see every message,
    // CEventCueFinished among them.
    bool handleMessage(CEvent* msg) override;

    // ---- Prototype ------------------------------------------------------

    // Reads "GroupID", "Vol", "Loop" and "StreamingType" from the reader's
    // "SoundCue" element, then its "Sound" elements up to the end tag: each
    // "Filename" is fetched as "isnd" content through contentManager,
    // relative to its current folder; a sound that does not load is left out.
    // The audio driver's streaming threshold is forced for the cue's sounds
    // when StreamingType asks for it and is always put back afterwards. False
    // when the document ended before the cue's end tag or nests too deeply
    // (what was read stays). depth: the element's level, as for CXmlChildWalk.
    bool load(IXMLReader* reader, CContentManager* contentManager, u32 depth = 0);

    // A new instance of this cue, started and kept in the manager's list; lent
    // (the caller grabs it to keep it). Null without a manager, when the
    // manager's admission test refuses it, or when no sound would start.
    // fadeInMs > 0 fades the instance in from silence.
    SoundCue* play(s32 fadeInMs);

    // Appends a sound (grabbed; null ignored) and gives it this cue's volume.
    void addSound(ISound* sound);
    u32 getSoundCount() const { return static_cast<u32>(sounds.size()); }
    ISound* getSound(u32 index) const { return index < sounds.size() ? sounds[index].get() : nullptr; }

    // ---- Instance -------------------------------------------------------

    // At once for 0 or less; otherwise a fade-out over fadeOutMs, from the
    // loudness reached when the instance is fading in. Nothing without a
    // current sound, or when it is fading out already.
    void stop(s32 fadeOutMs);
    void setPaused(bool paused);
    // 0: no current sound; 1: the current sound is paused; 2 otherwise (also
    // when it has ended and no time message has noticed yet).
    s32 getPlayState() const;
    // Advances the fades and, when the current sound has ended, picks the next
    // one of a looping cue. Called by the manager on every time message.
    void update(u32 elapsedMs);

    // The index of the sound now playing; -1 for none.
    s32 getCurrentIndex() const { return current; }
    ISound* getCurrentSound() const { return getSound(static_cast<u32>(current)); }
    s32 getFadeState() const { return fadeState; }
    s32 getFadeTime() const { return fadeTime; }
    s32 getFadeDuration() const { return fadeDuration; }

    // ---- Both ---------------------------------------------------------------

    CStringId getNameId() const { return nameId; }
    s32 getGroupId() const { return groupId; }
    void setGroupId(s32 id) { groupId = id; }
    f32 getVolume() const { return volume; }
    void setVolume(f32 value) { volume = value; }
    bool isLooping() const { return loop; }
    void setLooping(bool on) { loop = on; }
    // Volume x master volume x group volume (the last two only with a manager).
    f32 getEffectiveVolume() const { return effectiveVolume; }

    // Recomputes the effective volume and sets it on every sound; the current
    // sound of a fading instance gets its faded share of it.
    void applyVolume();

    // Not counted: the manager clears it before it lets go of the cue.
    CSoundManager* getManager() const { return manager; }
    void setManager(CSoundManager* owner) { manager = owner; }

private:
    // Picks a sound at random, never exclude (the one that just ended) when
    // there is another, and plays it. False when nothing started.
    bool startRandomSound(s32 exclude);
    void setCurrentFadedVolume();

    CSoundManager* manager = nullptr;
    CStringId nameId;
    s32 groupId = -1;
    f32 volume = 1.0f;
    f32 effectiveVolume = 1.0f;
    bool loop = false;
    std::vector<CSharedRef<ISound>> sounds;
    s32 current = -1;
    s32 fadeState = ESFS_NONE;
    // Fading in: time faded in so far; fading out: time left. Milliseconds.
    s32 fadeTime = 0;
    s32 fadeDuration = 0;
};

} // namespace corvado

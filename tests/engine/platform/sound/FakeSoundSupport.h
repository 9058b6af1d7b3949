#pragma once
// Sounds and an audio driver without OpenAL, for the tests of the sound-cue
// manager, the cues, the sound processors and SoundNode: a sound whose end
// the test decides, clones that report to the record of their original, and
// a driver that makes such sounds from any file, streamed (not cached) above
// its threshold as the OpenAL driver would.
#include "engine/core/CEventSystem.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/sound/CNullAudioDriver.h"
#include "engine/platform/sound/ISound.h"

#include <memory>
#include <string>
#include <vector>

namespace corvado {
namespace fakes {

// What every sound of one family (an original and its clones) did.
struct SFakeSoundRecord {
    std::vector<std::string> played; // the tag of each play, in order
    int live = 0;
};

class FakeSound : public ISound {
public:
    FakeSound(const CContentKey& key, std::string soundTag, std::shared_ptr<SFakeSoundRecord> shared = nullptr)
        : ISound(key), tag(std::move(soundTag)), record(shared ? shared : std::make_shared<SFakeSoundRecord>())
    {
        ++record->live;
    }
    ~FakeSound() override { --record->live; }

    ISound* clone() override
    {
        if (cloneFails)
            return nullptr;
        FakeSound* copy = new FakeSound(getContentKey(), tag, record);
        copy->volume = volume;
        copy->looping = looping;
        copy->streamed = streamed;
        copy->playFails = playFails;
        return copy;
    }
    s32 getState() override { return state; }
    bool play() override
    {
        if (playFails)
            return false;
        state = 2;
        ++plays;
        record->played.push_back(tag);
        return true;
    }
    void stop() override
    {
        state = 0;
        ++stops;
    }
    void setPaused(bool paused) override
    {
        if (state != 0)
            state = paused ? 1 : 2;
    }
    f32 getVolume() const override { return volume; }
    void setVolume(f32 value) override { volume = value; }
    bool isLooping() const override { return looping; }
    void setLooping(bool loop) override { looping = loop; }
    void setPosition(const core::vector3df& value) override { position = value; }
    core::vector3df getPosition() const override { return position; }
    s64 getPlayPosition() override { return 0; }

    // The sound ran to its end by itself.
    void finish() { state = 0; }

    std::string tag;
    std::shared_ptr<SFakeSoundRecord> record;
    s32 state = 0;
    f32 volume = 1.0f;
    bool looping = false;
    bool streamed = false;
    bool playFails = false;
    bool cloneFails = false;
    core::vector3df position;
    int plays = 0;
    int stops = 0;
};

inline FakeSound* asFake(ISound* sound)
{
    return static_cast<FakeSound*>(sound);
}

// Makes a FakeSound of every file whose size is not 0, tagged with the file's
// name, while working; a file of more bytes than the threshold gives a
// streamed one.
class FakeAudioDriver : public CNullAudioDriver {
public:
    FakeAudioDriver() : CNullAudioDriver(nullptr) {}

    ISound* createSound(IReadFile* file, const CContentKey& key) override
    {
        if (!working || !file || file->getSize() <= 0)
            return nullptr;
        const u32 size = static_cast<u32>(file->getSize());
        thresholds.push_back(streamingThreshold);
        FakeSound* sound = new FakeSound(key, file->getFileName().c_str());
        if (size > streamingThreshold) {
            sound->streamed = true;
            sound->setContentFlags(ECF_NOT_CACHEABLE);
        }
        ++made;
        return sound;
    }
    using CNullAudioDriver::createSound;
    bool makesSounds() const override { return working; }

    // Off: a driver whose device has gone, which makes nothing.
    bool working = true;
    // The threshold at each sound made.
    std::vector<u32> thresholds;
    int made = 0;
};

// EET_AUDIO_DRIVER_DESTROYED, the audio driver going, which has no class of the
// engine's.
class FakeAudioDriverDestroyed
    : public TEventClass<FakeAudioDriverDestroyed, CEventSystem, EET_AUDIO_DRIVER_DESTROYED> {
public:
    static const wchar_t* staticClassName() { return L"FakeAudioDriverDestroyed"; }
};

} // namespace fakes
} // namespace corvado

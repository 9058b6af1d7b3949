#pragma once
// What the OpenAL sounds share: their source, the volume and position it plays
// at (kept while there is no source, given to it when it is made and at once
// while it exists) and whether the sound loops. A sound that attaches buffers
// to the source frees it in its own destructor, before those buffers go.
// Main thread, except the source id, its state and the looping flag, which a
// streamed sound's refill also reads under the driver's stream lock.
#include "engine/platform/sound/COpenALHandles.h"
#include "engine/platform/sound/ISound.h"

namespace corvado {

class COpenALSound : public ISound {
public:
    f32 getVolume() const override { return volume; }
    void setVolume(f32 value) override;
    bool isLooping() const override { return looping; }
    void setPosition(const core::vector3df& value) override;
    core::vector3df getPosition() const override { return position; }
    // Milliseconds into the sound; 0 while there is no source.
    s64 getPlayPosition() override;

    // 0 while there is no source.
    ALuint getSourceId() const { return source.get(); }

protected:
    explicit COpenALSound(const CContentKey& key) : ISound(key) {}

    // Makes the source with the volume and position; false when OpenAL gave
    // none. Any earlier source is freed first.
    bool createSource();
    void freeSource() { source.reset(); }
    // AL_SOURCE_STATE; 0 while there is no source.
    ALint getSourceState() const;
    // Pauses or plays on; nothing while there is no source.
    void pauseSource(bool paused);
    // Only the flag; what looping means to the source is the sound's.
    void storeLooping(bool loop) { looping = loop; }

private:
    COpenALSourceId source;
    f32 volume = 1.0f;
    bool looping = false;
    core::vector3df position;
};

} // namespace corvado

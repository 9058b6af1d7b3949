#pragma once
// A short sound played from one OpenAL buffer that all its clones share. The
// driver makes one per file, the content cache keeps it and hands out clones.
// Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/sound/COpenALHandles.h"
#include "engine/platform/sound/COpenALSoundBuffer.h"
#include "engine/platform/sound/ISound.h"

namespace corvado {

class COpenALStaticSound : public ISound {
public:
    // Grabs the buffer. The source is made at the first play.
    COpenALStaticSound(const CContentKey& key, COpenALSoundBuffer* buffer);

    // Shares the buffer; copies volume, position and looping.
    ISound* clone() override;
    s32 getState() override;
    // Starts again from the beginning when already playing.
    bool play() override;
    void stop() override;
    void setPaused(bool paused) override;
    f32 getVolume() const override { return volume; }
    void setVolume(f32 value) override;
    bool isLooping() const override { return looping; }
    void setLooping(bool loop) override;
    void setPosition(const core::vector3df& value) override;
    core::vector3df getPosition() const override { return position; }
    s64 getPlayPosition() override;

    COpenALSoundBuffer* getBuffer() const { return buffer.get(); }

private:
    bool createSource();

    // Declared before the source, so the source (which uses it) goes first.
    CSharedRef<COpenALSoundBuffer> buffer;
    COpenALSourceId source;
    f32 volume = 1.0f;
    bool looping = false;
    core::vector3df position;
};

} // namespace corvado

#pragma once
// A short sound played from one OpenAL buffer that all its clones share. The
// driver makes one per file, the content cache keeps it and hands out clones.
// Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/sound/COpenALSound.h"
#include "engine/platform/sound/COpenALSoundBuffer.h"

namespace corvado {

class COpenALStaticSound : public COpenALSound {
public:
    // Grabs the buffer. The source is made at the first play.
    COpenALStaticSound(const CContentKey& key, COpenALSoundBuffer* buffer);
    // The source goes first: it uses the buffer.
    ~COpenALStaticSound() override { freeSource(); }

    // Shares the buffer; copies volume, position and looping.
    ISound* clone() override;
    s32 getState() override;
    // Starts again from the beginning when already playing.
    bool play() override;
    void stop() override;
    void setPaused(bool paused) override { pauseSource(paused); }
    void setLooping(bool loop) override;

    COpenALSoundBuffer* getBuffer() const { return buffer.get(); }

private:
    bool createBufferedSource();

    CSharedRef<COpenALSoundBuffer> buffer;
};

} // namespace corvado

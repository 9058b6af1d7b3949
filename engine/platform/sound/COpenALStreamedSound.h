#pragma once
// A long sound (music) played from three OpenAL buffers queued on its source
// and refilled from its own decoder, chunk by chunk, by the audio driver's
// update thread. Made anew for every request and never cached. Main thread,
// except refill and getState, which the update thread calls under the
// driver's stream lock; play, stop and looping changes take that lock too.
#include "engine/core/CSharedRef.h"
#include "engine/platform/sound/BaseSoundDecoder.h"
#include "engine/platform/sound/COpenALHandles.h"
#include "engine/platform/sound/COpenALSound.h"

#include <memory>

namespace corvado {

class COpenALAudioDriver;

class COpenALStreamedSound : public COpenALSound {
public:
    static constexpr u32 bufferCount = 3;

    // Grabs the decoder and makes the three buffers; without a decoder nothing
    // is made and play fails. The driver (may be null: no refill thread) must
    // outlive the sound, or detach it first.
    COpenALStreamedSound(const CContentKey& key, COpenALAudioDriver* driver, BaseSoundDecoder* decoder,
                         u32 chunkFrames);
    ~COpenALStreamedSound() override;

    // Opens the already-resolved file again through the driver: its own file,
    // decoder and buffers, with this sound's volume, position and looping.
    ISound* clone() override;
    // A looping stream that ran dry between two refills still counts as playing.
    s32 getState() override;
    // Always from the first frame; queues up to three chunks and registers with
    // the driver at the first play.
    bool play() override;
    void stop() override;
    void setPaused(bool paused) override;
    // Looping rewinds the decoder inside a chunk; the source itself never loops.
    void setLooping(bool loop) override;

    // Re-queues the processed buffers with fresh chunks and restarts a source
    // that ran dry. Update thread, under the driver's stream lock.
    void refill();
    // The driver is going: forget it. Called by the driver under its lock.
    void detachFromDriver();

    ALuint getBufferId(u32 index) const { return index < bufferCount ? buffers[index].get() : 0; }

private:
    bool fillChunk();
    void stopSource();
    void queueChunk(ALuint buffer);

    COpenALAudioDriver* driver;
    bool registered = false;
    // The destructor frees the source (and so empties it) before these.
    COpenALBufferId buffers[bufferCount];
    ALenum alFormat = 0;
    CSharedRef<BaseSoundDecoder> decoder;
    std::unique_ptr<u8[]> chunk;
    u32 chunkFrames;
    u32 chunkFill = 0;
    bool playing = false;
};

} // namespace corvado

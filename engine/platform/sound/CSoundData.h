#pragma once
// The whole PCM of one short sound, read at once from a decoder. Shared by the
// OpenAL buffer made from it; main thread only.
#include "engine/core/IReferenceCounted.h"

#include <memory>

namespace corvado {

class BaseSoundDecoder;

class CSoundData : public virtual IReferenceCounted {
public:
    // Reads the whole sound. Everything stays zero and empty unless exactly the
    // announced number of frames came back.
    explicit CSoundData(BaseSoundDecoder* decoder);

    const core::stringc& getName() const { return name; }
    s32 getChannels() const { return channels; }
    s32 getSampleRate() const { return sampleRate; }
    s32 getFormat() const { return format; }
    u32 getFrameCount() const { return frameCount; }
    // frameCount x bytes per frame bytes; null when the load failed.
    const u8* getSamples() const { return samples.get(); }
    u64 getByteSize() const;

private:
    core::stringc name;
    s32 channels = 0;
    s32 sampleRate = 0;
    s32 format = 0;
    u32 frameCount = 0;
    std::unique_ptr<u8[]> samples;
};

} // namespace corvado

#pragma once
// The base of the sound decoders: one file turned into interleaved PCM frames
// with a known channel count, rate, sample format and length. Made by a sound
// reader, owned by whoever plays the sound; no lock of its own.
// One thread at a time: a streamed sound's decoder is refilled on the sound
// thread under the stream lock.
#include "engine/core/IReferenceCounted.h"

namespace corvado {

// Sample-format codes shared by the decoders, the driver and the OpenAL sounds:
// 1 8-bit mono, 2 8-bit stereo, 3 16-bit mono, 4 16-bit stereo, 5 16-bit rear
// pair, 6 16-bit quad, 7 16-bit 5.1, 8 16-bit 6.1, 9 16-bit 7.1; 0 unsupported.
// 16-bit samples are signed little-endian, 8-bit ones unsigned as WAV stores them.
enum ESoundFormat : s32 {
    ESF_NONE = 0,
    ESF_MONO8 = 1,
    ESF_STEREO8 = 2,
    ESF_MONO16 = 3,
    ESF_STEREO16 = 4,
    ESF_REAR16 = 5,
    ESF_QUAD16 = 6,
    ESF_51CHN16 = 7,
    ESF_61CHN16 = 8,
    ESF_71CHN16 = 9,
};

// 1 below code 3, else 2.
inline u32 soundBytesPerSample(s32 format) { return format < ESF_MONO16 ? 1u : 2u; }

// Bytes per sample x channels x frames, in 64 bits so that no file can wrap it.
inline u64 soundByteSize(s32 format, s32 channels, u64 frames)
{
    if (channels <= 0)
        return 0;
    return static_cast<u64>(soundBytesPerSample(format)) * static_cast<u64>(channels) * frames;
}

class BaseSoundDecoder : public virtual IReferenceCounted {
public:
    // Back to the first frame; call before the first read and to loop.
    virtual bool rewind() { return true; }
    // Up to `frames` whole frames into `buffer` (frames x bytes per frame bytes);
    // 0 at the end or on an error.
    virtual u32 read(void* buffer, u32 frames) { return 0; }

    const core::stringc& getName() const { return name; }
    s32 getChannels() const { return channels; }
    s32 getSampleRate() const { return sampleRate; }
    s32 getFormat() const { return format; }
    u32 getFrameCount() const { return frameCount; }
    u32 getBytesPerFrame() const
    {
        return static_cast<u32>(soundByteSize(format, channels, 1));
    }

protected:
    core::stringc name;
    s32 channels = 0;
    s32 sampleRate = 0;
    s32 format = ESF_NONE;
    u32 frameCount = 0;
};

} // namespace corvado

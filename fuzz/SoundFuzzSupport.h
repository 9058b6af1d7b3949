#pragma once
// Decodes a sound file the way the OpenAL sounds do: a decoder from the
// registry, rewound, read to its end in blocks, rewound and read again (a
// looping sound).
#include "FuzzSupport.h"
#include "engine/platform/sound/BaseSoundDecoder.h"
#include "engine/platform/sound/CSoundReaderRegistry.h"

#include <vector>

namespace corvado {
namespace fuzz {

inline void decodeSound(const uint8_t* data, size_t size, const char* name)
{
    static const bool ready = (silenceLog(), true);
    (void)ready;
    CSharedRef<IReadFile> file = inputFile(data, size, name);
    CSharedRef<BaseSoundDecoder> decoder(CSoundReaderRegistry::Instance().createDecoder(file.get()));
    if (!decoder)
        return;
    const u32 bytesPerFrame = decoder->getBytesPerFrame();
    if (bytesPerFrame == 0)
        return;
    const u32 blockFrames = 4096;
    std::vector<u8> block(static_cast<size_t>(blockFrames) * bytesPerFrame);
    for (int pass = 0; pass < 2; ++pass) {
        if (!decoder->rewind())
            return;
        // A bound on the work per input: a small file may claim hours of sound.
        for (u32 blocks = 0; blocks < 256; ++blocks)
            if (decoder->read(block.data(), blockFrames) == 0)
                break;
    }
}

} // namespace fuzz
} // namespace corvado

/*
 * Decodes a whole sound into a local array and takes it over, with the fields that describe it,
 * only after the last check has passed. An object is therefore either complete or empty.
 */
#include "engine/platform/sound/CSoundData.h"

#include "engine/platform/sound/BaseSoundDecoder.h"

#include <new>

namespace corvado {

CSoundData::CSoundData(BaseSoundDecoder* decoder)
{
    if (!decoder || decoder->getFrameCount() == 0 || decoder->getFormat() == 0 ||
        decoder->getSampleRate() == 0 || decoder->getChannels() == 0)
        return;
    // The decoder may have been read before; the count compared below is that of the whole sound.
    if (!decoder->rewind())
        return;
    const u64 size = soundByteSize(decoder->getFormat(), decoder->getChannels(), decoder->getFrameCount());
    // Where size_t has 32 bits, a larger size would be cut short by the cast and the array be too
    // small.
    if (size == 0 || size > static_cast<u64>(static_cast<size_t>(-1)))
        return;
    // A file may announce any length: a failed allocation is a failed load.
    std::unique_ptr<u8[]> read(new (std::nothrow) u8[static_cast<size_t>(size)]);
    if (!read)
        return;
    if (decoder->read(read.get(), decoder->getFrameCount()) != decoder->getFrameCount())
        return;
    samples = std::move(read);
    channels = decoder->getChannels();
    sampleRate = decoder->getSampleRate();
    format = decoder->getFormat();
    frameCount = decoder->getFrameCount();
    name = decoder->getName();
}

u64 CSoundData::getByteSize() const { return soundByteSize(format, channels, frameCount); }

} // namespace corvado

/*
 * Fills the buffer once, in the constructor, after a row of checks that each leave the id at 0 on
 * failure. A refused format or size is logged; missing samples and a buffer OpenAL did not make
 * pass silently.
 */
#include "engine/platform/sound/COpenALSoundBuffer.h"

#include "engine/core/CEngineLog.h"

#include <limits>

namespace corvado {

COpenALSoundBuffer::COpenALSoundBuffer(CSoundData* soundData) : data(CSharedRef<CSoundData>::share(soundData))
{
    // A CSoundData whose load failed has null samples.
    if (!data || !data->getSamples())
        return;
    const ALenum alFormat = getOpenALFormat(data->getFormat());
    if (alFormat == 0) {
        CEngineLog::Instance().log("Unsupported OpenAL buffer format", data->getName().c_str(), ELS_ERROR);
        return;
    }
    // alBufferData takes the size as an ALsizei.
    if (data->getByteSize() > static_cast<u64>(std::numeric_limits<ALsizei>::max())) {
        CEngineLog::Instance().log("Sound too large for one OpenAL buffer", data->getName().c_str(), ELS_ERROR);
        return;
    }
    if (!buffer.create())
        return;
    alBufferData(buffer.get(), alFormat, data->getSamples(), static_cast<ALsizei>(data->getByteSize()),
                 data->getSampleRate());
}

} // namespace corvado

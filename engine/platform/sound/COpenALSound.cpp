/*
 * Holds volume and position in fields and passes them to the source whenever one exists. The
 * setters store first, so a value set before the first play is not lost: createSource applies it
 * later.
 */
#include "engine/platform/sound/COpenALSound.h"

namespace corvado {

bool COpenALSound::createSource()
{
    if (!source.create())
        return false;
    alSourcef(source.get(), AL_GAIN, volume);
    alSource3f(source.get(), AL_POSITION, position.X, position.Y, position.Z);
    return true;
}

void COpenALSound::setVolume(f32 value)
{
    volume = value;
    if (source.get() != 0)
        alSourcef(source.get(), AL_GAIN, volume);
}

void COpenALSound::setPosition(const core::vector3df& value)
{
    position = value;
    if (source.get() != 0)
        alSource3f(source.get(), AL_POSITION, position.X, position.Y, position.Z);
}

s64 COpenALSound::getPlayPosition()
{
    if (source.get() == 0)
        return 0;
    ALfloat seconds = 0;
    alGetSourcef(source.get(), AL_SEC_OFFSET, &seconds);
    // The cast cuts the fraction: 1.2345 seconds gives 1234.
    return static_cast<s64>(seconds * 1000.0f);
}

ALint COpenALSound::getSourceState() const
{
    // OpenAL's own state values are all nonzero, so 0 cannot be mistaken for one of them.
    if (source.get() == 0)
        return 0;
    ALint state = 0;
    alGetSourcei(source.get(), AL_SOURCE_STATE, &state);
    return state;
}

void COpenALSound::pauseSource(bool paused)
{
    if (source.get() == 0)
        return;
    // alSourcePlay goes on from where a paused source halted, but begins a stopped one at its
    // start.
    if (paused)
        alSourcePause(source.get());
    else
        alSourcePlay(source.get());
}

} // namespace corvado

#include "engine/platform/sound/COpenALStaticSound.h"

namespace corvado {

COpenALStaticSound::COpenALStaticSound(const CContentKey& key, COpenALSoundBuffer* soundBuffer)
    : ISound(key), buffer(CSharedRef<COpenALSoundBuffer>::share(soundBuffer))
{
}

ISound* COpenALStaticSound::clone()
{
    COpenALStaticSound* copy = new COpenALStaticSound(getContentKey(), buffer.get());
    copy->volume = volume;
    copy->looping = looping;
    copy->position = position;
    return copy;
}

bool COpenALStaticSound::createSource()
{
    if (!source.create())
        return false;
    const ALuint id = source.get();
    alSourcei(id, AL_BUFFER, buffer ? static_cast<ALint>(buffer->getId()) : 0);
    alSourcef(id, AL_GAIN, volume);
    alSourcei(id, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    alSource3f(id, AL_POSITION, position.X, position.Y, position.Z);
    return true;
}

s32 COpenALStaticSound::getState()
{
    if (source.get() == 0)
        return 0;
    ALint state = 0;
    alGetSourcei(source.get(), AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        return 2;
    if (state == AL_PAUSED)
        return 1;
    return 0;
}

bool COpenALStaticSound::play()
{
    if (source.get() == 0 && !createSource())
        return false;
    alSourcePlay(source.get());
    return true;
}

void COpenALStaticSound::stop()
{
    if (source.get() != 0)
        alSourceStop(source.get());
}

void COpenALStaticSound::setPaused(bool paused)
{
    if (source.get() == 0)
        return;
    if (paused)
        alSourcePause(source.get());
    else
        alSourcePlay(source.get());
}

void COpenALStaticSound::setVolume(f32 value)
{
    volume = value;
    if (source.get() != 0)
        alSourcef(source.get(), AL_GAIN, volume);
}

void COpenALStaticSound::setLooping(bool loop)
{
    looping = loop;
    if (source.get() != 0)
        alSourcei(source.get(), AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

void COpenALStaticSound::setPosition(const core::vector3df& value)
{
    position = value;
    if (source.get() != 0)
        alSource3f(source.get(), AL_POSITION, position.X, position.Y, position.Z);
}

s64 COpenALStaticSound::getPlayPosition()
{
    if (source.get() == 0)
        return 0;
    ALfloat seconds = 0;
    alGetSourcef(source.get(), AL_SEC_OFFSET, &seconds);
    return static_cast<s64>(seconds * 1000.0f);
}

} // namespace corvado

/*
 * Plays a shared buffer through a source of its own, made at the first play and kept through stop
 * for the next one. Until then the setters only store their values, and createBufferedSource hands
 * them over.
 */
#include "engine/platform/sound/COpenALStaticSound.h"

namespace corvado {

COpenALStaticSound::COpenALStaticSound(const CContentKey& key, COpenALSoundBuffer* soundBuffer)
    : COpenALSound(key), buffer(CSharedRef<COpenALSoundBuffer>::share(soundBuffer))
{
}

ISound* COpenALStaticSound::clone()
{
    // The copy has no source yet, so these calls only store values; whether this sound is playing
    // is not carried over.
    COpenALStaticSound* copy = new COpenALStaticSound(getContentKey(), buffer.get());
    copy->setVolume(getVolume());
    copy->storeLooping(isLooping());
    copy->setPosition(getPosition());
    return copy;
}

bool COpenALStaticSound::createBufferedSource()
{
    if (!createSource())
        return false;
    const ALuint id = getSourceId();
    // createSource sets volume and position only. Id 0, from a failed upload, leaves the source
    // without a buffer.
    alSourcei(id, AL_BUFFER, buffer ? static_cast<ALint>(buffer->getId()) : 0);
    alSourcei(id, AL_LOOPING, isLooping() ? AL_TRUE : AL_FALSE);
    return true;
}

s32 COpenALStaticSound::getState()
{
    const ALint state = getSourceState();
    if (state == AL_PLAYING)
        return 2;
    if (state == AL_PAUSED)
        return 1;
    // Covers no source, one not yet started and one that stopped.
    return 0;
}

bool COpenALStaticSound::play()
{
    if (getSourceId() == 0 && !createBufferedSource())
        return false;
    alSourcePlay(getSourceId());
    return true;
}

void COpenALStaticSound::stop()
{
    if (getSourceId() != 0)
        alSourceStop(getSourceId());
}

void COpenALStaticSound::setLooping(bool loop)
{
    storeLooping(loop);
    if (getSourceId() != 0)
        alSourcei(getSourceId(), AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

} // namespace corvado

/*
 * Maps sample-format codes to OpenAL formats and carries out how the owners take and free their
 * objects. Each reset frees what is held before the new value is stored, and both create methods
 * begin with a reset, so an owner holds at most one object. An id of 0 stands for empty, which
 * makes a repeated reset harmless.
 */
#include "engine/platform/sound/COpenALHandles.h"

#include "engine/platform/sound/BaseSoundDecoder.h"

namespace corvado {

ALenum getOpenALFormat(s32 format)
{
    switch (format) {
    case ESF_MONO8: return AL_FORMAT_MONO8;
    case ESF_STEREO8: return AL_FORMAT_STEREO8;
    case ESF_MONO16: return AL_FORMAT_MONO16;
    case ESF_STEREO16: return AL_FORMAT_STEREO16;
    case ESF_REAR16: return alGetEnumValue("AL_FORMAT_REAR16");
    case ESF_QUAD16: return alGetEnumValue("AL_FORMAT_QUAD16");
    case ESF_51CHN16: return alGetEnumValue("AL_FORMAT_51CHN16");
    case ESF_61CHN16: return alGetEnumValue("AL_FORMAT_61CHN16");
    case ESF_71CHN16: return alGetEnumValue("AL_FORMAT_71CHN16");
    default: return 0;
    }
}

void COpenALDeviceHandle::reset(ALCdevice* opened)
{
    if (device)
        alcCloseDevice(device);
    device = opened;
}

void COpenALContextHandle::reset(ALCcontext* made)
{
    if (context) {
        // OpenAL refuses to destroy a context that is still current, so it has to be released
        // first.
        if (alcGetCurrentContext() == context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    context = made;
}

bool COpenALSourceId::create()
{
    reset();
    // Clears an error left by some earlier call, so that the check below judges alGenSources
    // alone.
    alGetError();
    ALuint made = 0;
    alGenSources(1, &made);
    if (alGetError() != AL_NO_ERROR || made == 0)
        return false;
    id = made;
    return true;
}

void COpenALSourceId::reset()
{
    if (id == 0)
        return;
    alSourceStop(id);
    alSourcei(id, AL_BUFFER, 0);
    alDeleteSources(1, &id);
    id = 0;
}

bool COpenALBufferId::create()
{
    reset();
    alGetError();
    ALuint made = 0;
    alGenBuffers(1, &made);
    if (alGetError() != AL_NO_ERROR || made == 0)
        return false;
    id = made;
    return true;
}

void COpenALBufferId::reset()
{
    if (id == 0)
        return;
    // OpenAL refuses to delete a buffer still attached to a source: the source has to let go
    // first.
    alDeleteBuffers(1, &id);
    id = 0;
}

} // namespace corvado

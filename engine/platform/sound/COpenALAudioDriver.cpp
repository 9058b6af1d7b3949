/*
 * Makes sounds on one OpenAL device and context, either decoded whole or streamed in chunks.
 * Opening sets up the device, the context and the listener before it starts the update thread; the
 * destructor stops the thread first and closes the device last. The running flag gates sound
 * creation and listener changes and ends the thread's loop. The stream list is shared with that
 * thread, so each access takes the stream lock.
 */
#include "engine/platform/sound/COpenALAudioDriver.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/sound/BaseSoundDecoder.h"
#include "engine/platform/sound/COpenALSoundBuffer.h"
#include "engine/platform/sound/COpenALStaticSound.h"
#include "engine/platform/sound/COpenALStreamedSound.h"
#include "engine/platform/sound/CSoundData.h"
#include "engine/platform/sound/CSoundReaderRegistry.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace corvado {

COpenALAudioDriver* COpenALAudioDriver::create(IFileSystem* fileSystem, const c8* deviceName)
{
    COpenALAudioDriver* driver = make(fileSystem);
    core::stringc failure;
    if (!driver->open(deviceName, failure)) {
        CEngineLog::Instance().log(failure.c_str(), deviceName ? deviceName : "", ELS_ERROR);
        // The destructor runs here on a driver whose open stopped partway, so it has to cope with
        // a missing device, context or thread.
        driver->drop();
        return nullptr;
    }
    return driver;
}

COpenALAudioDriver* COpenALAudioDriver::make(IFileSystem* fileSystem)
{
    return new COpenALAudioDriver(fileSystem);
}

COpenALAudioDriver::COpenALAudioDriver(IFileSystem* fileSystem)
    : CNullAudioDriver(fileSystem), running(false)
{
}

COpenALAudioDriver::~COpenALAudioDriver()
{
    stopThread();
    // Streams should be gone by now; one that is not must not reach a dead driver.
    {
        CMutexLock hold(lock);
        if (!streams.empty())
            CEngineLog::Instance().log("Streamed sounds outlive the OpenAL audio driver", ELS_WARNING);
        // detachFromDriver must not call unregisterStream, which would change the vector during
        // this loop.
        for (COpenALStreamedSound* stream : streams)
            stream->detachFromDriver();
        streams.clear();
    }
    // A context has to be destroyed before its device is closed.
    context.reset();
    device.reset();
}

bool COpenALAudioDriver::open(const c8* deviceName, core::stringc& failure)
{
    // OpenAL Soft has no device called "Generic Software": the default device
    // (null name) is its software mixer on whatever backend the system offers.
    device.reset(alcOpenDevice(deviceName));
    if (!device.get()) {
        failure = "Failed to open the OpenAL audio device";
        return false;
    }
    context.reset(alcCreateContext(device.get(), nullptr));
    if (!context.get()) {
        device.reset();
        failure = "Failed to create the OpenAL audio context";
        return false;
    }
    // Set before setListener, which does nothing while it is false, and before start, since run
    // would leave its loop at once.
    running = true;
    // The current context is process-wide, so calls from the update thread use it too.
    alcMakeContextCurrent(context.get());
    setListener(core::vector3df(0, 0, 0), core::vector3df(0, 0, -1), core::vector3df(0, 0, 0),
                core::vector3df(0, 1, 0));
    if (!start()) {
        running = false;
        failure = "Failed to create the OpenAL update thread";
        return false;
    }
    return true;
}

void COpenALAudioDriver::stopThread()
{
    {
        // The flag changes under the mutex so that it cannot slip in between the thread's test of
        // it and its sleep; the wake-up would then be lost and join could wait out a whole period.
        std::lock_guard<std::mutex> hold(wakeMutex);
        running = false;
    }
    wake.notify_all();
    join();
}

void COpenALAudioDriver::getDescription(core::stringc& out) const
{
    out = "OpenAL\n Device: ";
    const ALCchar* deviceName = device.get() ? alcGetString(device.get(), ALC_DEVICE_SPECIFIER) : nullptr;
    out += deviceName ? deviceName : "";
    out += "\n";
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") != ALC_TRUE)
        return;
    out += " Available devices: ";
    // Names separated by a zero byte; an empty name ends the list.
    const ALCchar* list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    bool any = false;
    // For the bytes A 0 B 0 0, name stands on A, then on B, then on the empty name that ends the
    // loop. A null list is never entered.
    for (const ALCchar* name = list; name && *name; name += std::strlen(name) + 1) {
        out += name;
        out += " ";
        any = true;
    }
    if (!any)
        out += "none";
    out += "\n";
}

ISound* COpenALAudioDriver::createSound(IReadFile* file, const CContentKey& key)
{
    if (!running || !file)
        return nullptr;
    BaseSoundDecoder* decoder = CSoundReaderRegistry::Instance().createDecoder(file);
    if (!decoder)
        return nullptr;
    ISound* sound = nullptr;
    const u64 size = soundByteSize(decoder->getFormat(), decoder->getChannels(), decoder->getFrameCount());
    // With a threshold of 262144 bytes, 16-bit stereo takes 4 bytes a frame: 65536 frames are
    // exactly the threshold and stay static, 65537 are streamed.
    if (size > streamingThreshold) {
        sound = new COpenALStreamedSound(key, this, decoder, streamChunkFrames);
    } else {
        CSoundData* data = new CSoundData(decoder);
        if (data->getFrameCount() != 0) {
            COpenALSoundBuffer* buffer = new COpenALSoundBuffer(data);
            sound = new COpenALStaticSound(key, buffer);
            buffer->drop();
        }
        data->drop();
    }
    decoder->drop();
    return sound;
}

ISound* COpenALAudioDriver::createStreamedSound(const core::stringc& path, const CContentKey& key)
{
    if (!running)
        return nullptr;
    IReadFile* file = openFile(path);
    if (!file)
        return nullptr;
    BaseSoundDecoder* decoder = CSoundReaderRegistry::Instance().createDecoder(file);
    file->drop();
    if (!decoder)
        return nullptr;
    ISound* sound = new COpenALStreamedSound(key, this, decoder, streamChunkFrames);
    decoder->drop();
    return sound;
}

void COpenALAudioDriver::setListener(const core::vector3df& position, const core::vector3df& lookAt,
                                     const core::vector3df& velocity, const core::vector3df& up)
{
    if (!running)
        return;
    alListener3f(AL_POSITION, position.X, position.Y, position.Z);
    // OpenAL takes the facing direction, then the up vector, here fixed to +Y. So lookAt is a
    // direction, not a point in the world.
    const ALfloat orientation[6] = {lookAt.X, lookAt.Y, lookAt.Z, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
}

void COpenALAudioDriver::registerStream(COpenALStreamedSound* stream)
{
    CMutexLock hold(lock);
    streams.push_back(stream);
}

void COpenALAudioDriver::unregisterStream(COpenALStreamedSound* stream)
{
    CMutexLock hold(lock);
    // An unknown stream is ignored. Otherwise the last entry fills the gap, so order is not kept:
    // A, B, C without A becomes C, B.
    auto found = std::find(streams.begin(), streams.end(), stream);
    if (found == streams.end())
        return;
    *found = streams.back();
    streams.pop_back();
}

u32 COpenALAudioDriver::getStreamCount()
{
    CMutexLock hold(lock);
    return static_cast<u32>(streams.size());
}

void COpenALAudioDriver::updateStreams()
{
    CMutexLock hold(lock);
    for (COpenALStreamedSound* stream : streams) {
        if (stream->getState() == 2)
            stream->refill();
    }
}

s32 COpenALAudioDriver::run()
{
    while (running) {
        updateStreams();
        std::unique_lock<std::mutex> sleep(wakeMutex);
        // Sleeps after the pass, so passes start one period plus the refill time apart. The
        // predicate ignores spurious wake-ups and ends the wait early on a stop.
        wake.wait_for(sleep, std::chrono::milliseconds(updatePeriodMs), [this] { return !running; });
    }
    return 0;
}

} // namespace corvado

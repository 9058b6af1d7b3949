/*
 * Has the current audio driver turn files into sounds, and remembers whether a failed load was the
 * driver's doing. Driver messages swap or release the held driver, and the broadcast of its end
 * empties the cache of sounds.
 */
#include "engine/platform/sound/CSoundProcessor.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/sound/IAudioDriver.h"
#include "engine/platform/sound/ISound.h"

#include <cstring>

namespace corvado {

CSoundProcessor::CSoundProcessor(IAudioDriver* driver) : audioDriver(CSharedRef<IAudioDriver>::share(driver))
{
    mask = EEC_SYSTEM;
}

CSoundProcessor::~CSoundProcessor() = default;

u32 CSoundProcessor::getContentType() const
{
    return soundContentType;
}

bool CSoundProcessor::acceptsHead(const u8* bytes, u32 count) const
{
    const bool ogg = bytes && count >= 4 && std::memcmp(bytes, "OggS", 4) == 0;
    // Bytes 4 to 7 hold the RIFF size, which differs from file to file, so they are not compared.
    // A head of 11 bytes is too short to pass as a WAV.
    const bool wav = bytes && count >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0;
    return ogg || wav;
}

IContent* CSoundProcessor::load(CContentManager*, IReadFile* file, const CContentKey& key)
{
    // Set anew by each load, so lastFailureWasTheFiles speaks of the latest one only.
    driverFailed = !audioDriver;
    if (!audioDriver || !file)
        return nullptr;
    ISound* sound = audioDriver->createSound(file, key);
    // A driver that makes no sounds fails every file alike.
    driverFailed = !sound && !audioDriver->makesSounds();
    if (sound)
        CEngineLog::Instance().log("Loaded sound", file->getFileName().c_str(), ELS_INFORMATION);
    return sound;
}

bool CSoundProcessor::save(CContentManager*, IContent*, IWriteFile*, u32)
{
    return false;
}

void CSoundProcessor::onBroadcast(CEvent* msg, ContentCache& cache)
{
    if (!msg || msg->getType() != EET_AUDIO_DRIVER_DESTROYED)
        return;
    // Each entry leaves the cache before its object is dropped.
    while (!cache.empty()) {
        // The pointer is copied out first because erase ends the iterator; each turn starts again
        // from begin().
        IContent* sound = cache.begin()->second;
        cache.erase(cache.begin());
        if (sound)
            sound->drop();
    }
}

bool CSoundProcessor::onAudioDriverDestroyed(CEvent*)
{
    audioDriver.reset();
    return false;
}

bool CSoundProcessor::onAudioDriverCreated(CEventAudioDriverCreated* msg)
{
    audioDriver = CSharedRef<IAudioDriver>::share(msg->driver);
    return false;
}

} // namespace corvado

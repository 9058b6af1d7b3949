#pragma once
// The content processor of sounds ("isnd"): the audio driver it holds makes a
// sound of each file. It follows the audio-driver messages, and when the
// driver goes it empties the content cache of sounds, so that no sound
// outlives the driver that made it. Owned by the content processors manager.
// Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/IContentProcessor.h"

namespace corvado {

class IAudioDriver;

class CSoundProcessor : public IContentProcessor {
public:
    // Holds one reference to audioDriver (may be null: then nothing loads).
    explicit CSoundProcessor(IAudioDriver* audioDriver);
    ~CSoundProcessor() override;

    u32 getContentType() const override;
    s32 getPriority() const override { return 1; }
    // The driver's sound of file under key; logs "Loaded sound" (the file's
    // name as hint). Null without a driver or when the file does not decode.
    // Only what begins as a WAV ("RIFF....WAVE") or an Ogg ("OggS") file.
    bool acceptsHead(const u8* bytes, u32 count) const override;
    IContent* load(CContentManager* manager, IReadFile* file, const CContentKey& key) override;
    // Not when no working audio driver was there to make the sound.
    bool lastFailureWasTheFiles() const override { return !driverFailed; }
    // Sounds are not written: false.
    bool save(CContentManager* manager, IContent* content, IWriteFile* file, u32 flags) override;
    // On the audio driver going (EET_AUDIO_DRIVER_DESTROYED) every cached sound
    // is dropped.
    void onBroadcast(CEvent* msg, ContentCache& cache) override;

    bool onAudioDriverDestroyed(CEvent* msg) override;
    bool onAudioDriverCreated(CEventAudioDriverCreated* msg) override;

    IAudioDriver* getAudioDriver() const { return audioDriver.get(); }

private:
    CSharedRef<IAudioDriver> audioDriver;
    bool driverFailed = false;
};

} // namespace corvado

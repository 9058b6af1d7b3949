#pragma once
// The silent audio driver: makes no sounds. Also the base of the OpenAL driver,
// which inherits its file opening and streaming threshold. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/sound/IAudioDriver.h"

namespace corvado {

class CNullAudioDriver : public IAudioDriver {
public:
    // Keeps a reference to the file system (may be null: no path opens). The
    // threshold starts at 0x40000 bytes (256 KB).
    explicit CNullAudioDriver(IFileSystem* fileSystem);

    // "Null audio device".
    void getDescription(core::stringc& out) const override;
    ISound* createSound(IReadFile* file, const CContentKey& key) override;
    ISound* createSound(const core::stringc& path, const CContentKey& key) override;
    void setStreamingThreshold(u32 bytes) override { streamingThreshold = bytes; }
    u32 getStreamingThreshold() const override { return streamingThreshold; }
    void setListener(const core::vector3df& position, const core::vector3df& lookAt,
                     const core::vector3df& velocity, const core::vector3df& up) override
    {
    }
    bool makesSounds() const override { return false; }

protected:
    // The file at `path`, or null; the caller drops it.
    IReadFile* openFile(const core::stringc& path) const;

    u32 streamingThreshold;

private:
    CSharedRef<IFileSystem> fileSystem;
};

} // namespace corvado

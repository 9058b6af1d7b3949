#pragma once
// The engine's door to the sound hardware: turns sound files into sounds and
// places the listener. The device makes one at start-up (OpenAL, or the silent
// null driver) and announces it to its receivers. Main thread only.
#include "engine/core/CContentKey.h"
#include "engine/core/IReferenceCounted.h"

#include <irrlicht/vector3d.h>

namespace corvado {

class IReadFile;
class ISound;

class IAudioDriver : public virtual IReferenceCounted {
public:
    // Used for the device's log line "Using audio: " and the description.
    virtual void getDescription(core::stringc& out) const = 0;
    // A new sound with content key `key`, or null. Caller drops.
    virtual ISound* createSound(IReadFile* file, const CContentKey& key) = 0;
    // Opens `path` through the file system and calls the file form; null when
    // the file does not open.
    virtual ISound* createSound(const core::stringc& path, const CContentKey& key) = 0;
    // Sounds of more bytes than this are streamed: 0 streams every sound,
    // 0xFFFFFFFF none.
    virtual void setStreamingThreshold(u32 bytes) = 0;
    virtual u32 getStreamingThreshold() const = 0;
    virtual void setListener(const core::vector3df& position, const core::vector3df& lookAt,
                             const core::vector3df& velocity, const core::vector3df& up) = 0;
    // Whether createSound can make a sound at all (a silent driver, or one
    // whose device has gone, cannot): a sound that fails while it cannot is
    // no fault of its file.
    virtual bool makesSounds() const { return true; }
};

} // namespace corvado

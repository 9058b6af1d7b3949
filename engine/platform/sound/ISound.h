#pragma once
// A sound as the engine plays it: content of type "isnd", made by the audio
// driver, cloned and driven by the sound cues. Main thread, except what the
// audio driver's update thread does to streamed sounds under its lock.
#include "engine/core/IContent.h"

#include <irrlicht/vector3d.h>

namespace corvado {

constexpr u32 soundContentType = makeContentType("isnd");

class ISound : public IContent {
public:
    // Static sounds keep content flags 0 (cached, a clone per request);
    // streamed ones set ECF_NOT_CACHEABLE.
    explicit ISound(const CContentKey& key) : IContent(key) {}

    // A new, independent sound of the same content, or null. Caller drops.
    ISound* clone() override = 0;
    u32 getContentType() const override { return soundContentType; }

    // 2 playing, 1 paused, 0 otherwise (never started, stopped, ended).
    virtual s32 getState() = 0;
    virtual bool play() = 0;
    virtual void stop() = 0;
    // True pauses, false resumes.
    virtual void setPaused(bool paused) = 0;
    virtual f32 getVolume() const = 0;
    // The OpenAL gain; 1.0 is full volume.
    virtual void setVolume(f32 volume) = 0;
    virtual bool isLooping() const = 0;
    virtual void setLooping(bool loop) = 0;
    virtual void setPosition(const core::vector3df& position) = 0;
    virtual core::vector3df getPosition() const = 0;
    // Milliseconds into the playing source; 0 without a source.
    virtual s64 getPlayPosition() = 0;
};

} // namespace corvado

#pragma once
// The record of one live particle: what the emitters write and the particle
// system node ages, moves, colours and draws. Plain data, copied freely; lives in
// a CParticleArray owned by the particle system node. Main thread only.
#include "engine/core/Types.h"

namespace corvado {

struct Particle {
    f32 x, y;                // pixels: node space, or screen space for a global system
    f32 vx, vy;              // pixels per second
    f32 ax, ay;              // pixels per second squared
    f32 angle;               // degrees; drawn truncated toward zero to whole degrees
    f32 angularVelocity;     // degrees per second
    f32 angularAcceleration; // degrees per second squared
    f32 scale;               // size factor of the texture frame
    f32 scaleVelocity;       // change of scale per second
    f32 r, g, b, a;          // colour, 0 to 1 per channel
    f32 dr, dg, db, da;      // change of each channel per second
    u32 age;                 // milliseconds lived so far
    u32 lifeTime;            // milliseconds the particle lives
};

static_assert(sizeof(Particle) == 21 * 4, "Particle is 21 four-byte fields");

// One colour channel as a byte: the channel is clamped to [0, 1] first, since
// the per-second changes overshoot 0 or 1 on a particle's last update (a NaN
// counts as 0), then multiplied by 255 and truncated.
inline u32 particleChannelToByte(f32 channel)
{
    if (!(channel > 0.f))
        return 0;
    if (channel >= 1.f)
        return 255;
    return static_cast<u32>(channel * 255.f);
}

// The particle's colour as ARGB bytes.
inline video::SColor particleColor(const Particle& particle)
{
    return video::SColor(particleChannelToByte(particle.a), particleChannelToByte(particle.r),
                         particleChannelToByte(particle.g), particleChannelToByte(particle.b));
}

} // namespace corvado

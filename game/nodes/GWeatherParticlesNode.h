#pragma once
// Rain or snow over a level: up to 2048 particles born along the top of the
// screen fly toward a centre point, turned along their path, with an optional
// sideways wobble, and scale and fade along their timelines. The level scene
// makes it and switches its emission. Owned by its parent; main thread only.
#include "game/nodes/GameNodeTypes.h"
#include "game/nodes/TParticlesNode.h"

namespace quorvane {

// What a weather particle file sets (the defaults in brackets of each).
struct SWeatherSettings {
    corvado::core::vector2df emitXRange{-20.f, 1044.f};
    // Only the first number is used: particles start between y -20 and it.
    corvado::core::vector2df emitYSize{-20.f, 600.f};
    corvado::core::vector2df centerPoint{512.f, 2000.f};
    // Units per second.
    corvado::core::vector2df speedRange{200.f, 250.f};
    // Read and copied; no particle uses it.
    corvado::core::vector2df accelerationRange{0.f, 0.f};
    // Degrees per second.
    corvado::core::vector2df angularVelocityRange{0.f, 0.f};
    corvado::core::vector2df wobbleRange{0.f, 0.f};
    // ms; a period not above 0 means no wobble.
    corvado::core::vector2df wobblePeriodRange{0.f, 0.f};
    // ms; a lifetime not above 0 is dead at birth.
    corvado::core::vector2df lifetimeRange{0.f, 0.f};
    corvado::s32 particlesPerSecond = 0;
    TParticleTimeline scaleX;
    TParticleTimeline scaleY;
    TParticleTimeline alpha;
};

struct SWeatherParticle {
    // 0 at birth, dead at 1; per second.
    corvado::f32 age;
    corvado::f32 ageRate;
    corvado::core::vector2df position;
    corvado::core::vector2df velocity;
    // The unit normal of the velocity, the wobble's direction.
    corvado::core::vector2df normal;
    corvado::f32 amplitude;
    // ms.
    corvado::s32 phase;
    corvado::s32 period;
    // Degrees, and degrees per second.
    corvado::f32 rotation;
    corvado::f32 angularVelocity;
    // Their values are taken when the quads are built.
    SParticleKeyTrack scaleX;
    SParticleKeyTrack scaleY;
    SParticleKeyTrack alpha;
};

class GWeatherParticlesNode : public TParticlesNode<GWeatherParticlesNode, SWeatherSettings, SWeatherParticle, 2048,
                                                    EGT_WEATHER_PARTICLES_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GWeatherParticlesNode"; }

    // The default settings, Enabled, no texture, no particles.
    GWeatherParticlesNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode,
                          corvado::SceneManager* manager);

    // A particle's timeline values now.
    corvado::f32 scaleXOf(const SWeatherParticle& p) const { return trackValue(settings.scaleX, p.age, p.scaleX); }
    corvado::f32 scaleYOf(const SWeatherParticle& p) const { return trackValue(settings.scaleY, p.age, p.scaleY); }
    corvado::f32 alphaOf(const SWeatherParticle& p) const { return trackValue(settings.alpha, p.age, p.alpha); }

protected:
    friend TParticlesNode;
    bool readSetting(corvado::IXMLReader* reader, corvado::u32 depth, SWeatherSettings& read) override;
    // Moves, turns and sways; the three timelines.
    void moveParticle(SWeatherParticle& p, corvado::f32 seconds);
    // A particle each step of 1000 / PPS ms, as many as the array has room
    // for; the rest are lost.
    void emit(corvado::f32 elapsedMs) override;
    void writeQuads() override;
};

} // namespace quorvane

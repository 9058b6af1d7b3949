#pragma once
// Rings of sparkles bursting out around the node, for the hidden-object
// games' hints: each burst sets its particles evenly round an ellipse from a
// random start, flying outward, spinning, scaling and fading along their
// timelines; up to 4096 particles. Owned by its parent; main thread only.
#include "game/nodes/GameNodeTypes.h"
#include "game/nodes/TParticlesNode.h"

namespace quorvane {

// What a hint particle file sets (the defaults in brackets of each).
struct SHintSettings {
    corvado::core::vector2df radiusXRange{0.f, 0.f};
    corvado::core::vector2df radiusYRange{0.f, 0.f};
    // Particles a burst, truncated; a burst of none (or fewer) emits nothing.
    corvado::core::vector2df densityRange{20.f, 20.f};
    // Units per second.
    corvado::core::vector2df speedRange{0.f, 0.f};
    // ms; a lifetime not above 0 is dead at birth.
    corvado::core::vector2df lifetimeRange{0.f, 0.f};
    // Bursts per second.
    corvado::s32 burstsPerSecond = 0;
    // Degrees per second.
    TParticleTimeline angularVelocity;
    TParticleTimeline scale;
    TParticleTimeline alpha;
};

struct SHintParticle {
    corvado::f32 age;
    corvado::f32 ageRate;
    corvado::core::vector2df position;
    corvado::core::vector2df velocity;
    // Degrees.
    corvado::f32 rotation;
    SParticleTrack angularVelocity;
    SParticleTrack scale;
    SParticleTrack alpha;
};

class GHOHintParticlesNode : public TParticlesNode<GHOHintParticlesNode, SHintSettings, SHintParticle, 4096,
                                                   EGT_HO_HINT_PARTICLES_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GHOHintParticlesNode"; }

    // The default settings, Enabled, no texture, no particles.
    GHOHintParticlesNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode,
                         corvado::SceneManager* manager);

protected:
    friend TParticlesNode;
    bool readSetting(corvado::IXMLReader* reader, corvado::u32 depth, SHintSettings& read) override;
    // Moves and spins; the three timelines.
    void moveParticle(SHintParticle& p, corvado::f32 seconds);
    // A burst each step of 1000 / PPS ms, each cut to the room left; no more
    // bursts in one call than the array has places.
    void emit(corvado::f32 elapsedMs) override;
    void writeQuads() override;

private:
    void burst();
};

} // namespace quorvane

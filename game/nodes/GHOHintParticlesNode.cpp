/*
 * Emits rings of particles around an ellipse and animates them along the timelines of their
 * settings. emit turns elapsed time into a number of bursts, and burst fills the particle array up
 * to its fixed capacity. moveParticle advances one particle's motion and its three tracks, and
 * writeQuads turns the current values into quads, one for each array index.
 */
#include "game/nodes/GHOHintParticlesNode.h"

#include "engine/core/CRandom.h"
#include "engine/core/IXMLReader.h"
#include "game/nodes/GEffectNode.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace corvado;

GHOHintParticlesNode::GHOHintParticlesNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TParticlesNode(key, parentNode, manager, L"HintParticle")
{
}

bool GHOHintParticlesNode::readSetting(IXMLReader* reader, u32 depth, SHintSettings& read)
{
    // Range elements, the burst rate and the timeline's tracks go to the shared reader, which
    // matches them by name; an element it does not know leaves the settings as they were.
    return readElement(reader, depth,
                       {{L"EmitRadiusXRange", &read.radiusXRange},
                        {L"EmitRadiusYRange", &read.radiusYRange},
                        {L"ParticlesDensity", &read.densityRange},
                        {L"ParticlesVelRange", &read.speedRange},
                        {L"ParticlesLifetimeRange", &read.lifetimeRange}},
                       L"PPS", read.burstsPerSecond, L"ParticlesTimeline",
                       {{L"AngularVelocity", &read.angularVelocity}, {L"Scale", &read.scale},
                        {L"ColorA", &read.alpha}});
}

void GHOHintParticlesNode::emit(f32 elapsedMs)
{
    // A burst that adds anything adds a particle: more bursts than places
    // add nothing more (and bursts of dead particles would run on and on).
    const u32 bursts = std::min(stepsDue(elapsedMs, settings.burstsPerSecond), particleCapacity);
    for (u32 i = 0; i < bursts && getParticleCount() < particleCapacity; ++i)
        burst();
}

void GHOHintParticlesNode::burst()
{
    const s32 density = saturatedToS32(drawInRange(settings.densityRange));
    if (density <= 0)
        return;
    // Cannot wrap below zero, because emit calls burst only while the count is below the capacity.
    const u32 room = particleCapacity - getParticleCount();
    const u32 count = static_cast<u32>(density) < room ? static_cast<u32>(density) : room;
    // A draw of 0 to 360 taken as radians: any start on the ring.
    const f64 start = CRandom::Instance().nextFloat() * 360.0;
    // Spaced by the count after the cut, so a shortened ring still closes: 20 particles stand 18
    // degrees apart, the last 5 places 72 degrees.
    const f64 spacing = 2.0 * core::PI64 / count;
    for (u32 i = 0; i < count; ++i) {
        // The last particle lands a full turn after the start, which is the start angle itself;
        // none doubles it, since the first is already one spacing on.
        const f64 angle = start + (i + 1) * spacing;
        const f32 rx = drawInRange(settings.radiusXRange);
        const f32 ry = drawInRange(settings.radiusYRange);
        SHintParticle p{};
        p.position.set(static_cast<f32>(rx * std::cos(angle)), static_cast<f32>(ry * std::sin(angle)));
        const f32 speed = drawInRange(settings.speedRange);
        // normalize leaves a particle at the centre without velocity.
        p.velocity = core::vector2df(p.position).normalize() * speed;
        p.ageRate = ageRateOf(settings.lifetimeRange);
        // A rate of 0 marks a lifetime that is not positive. Such a particle is left out and its
        // place on the ring stays empty.
        if (p.ageRate == 0.f)
            continue;
        p.angularVelocity = startTrack(settings.angularVelocity);
        p.scale = startTrack(settings.scale);
        p.alpha = startTrack(settings.alpha);
        particles.push_back(p);
    }
}

void GHOHintParticlesNode::moveParticle(SHintParticle& p, f32 seconds)
{
    p.position += p.velocity * seconds;
    // Turns by the speed reached in the step before; the tracks move on afterwards, all against
    // the same age.
    p.rotation += p.angularVelocity.value * seconds;
    advanceTrack(settings.angularVelocity, p.age, p.angularVelocity);
    advanceTrack(settings.scale, p.age, p.scale);
    advanceTrack(settings.alpha, p.age, p.alpha);
}

void GHOHintParticlesNode::writeQuads()
{
    const core::vector2df frame = frameSize();
    for (u32 i = 0; i < particles.size(); ++i) {
        const SHintParticle& p = particles[i];
        // writeQuad takes half extents: a scale of 1 shows the frame at its own size.
        const f32 half = p.scale.value * 0.5f;
        writeQuad(i, p.position, half * frame.X, half * frame.Y, p.rotation, p.alpha.value);
    }
}

} // namespace quorvane

/*
 * Spawns, moves and draws weather particles held in one array. emit fills free places with
 * particles whose heading is fixed at birth; moveParticle, called with the age already advanced,
 * carries each along that straight line; writeQuads adds the sideways sway to a copy of the
 * position, so it never builds up in the particle. The timelines are looked up in the current
 * settings, so replacing these also changes particles already flying.
 */
#include "game/nodes/GWeatherParticlesNode.h"

#include "engine/core/CRandom.h"
#include "engine/core/IXMLReader.h"
#include "game/nodes/GEffectNode.h"

#include <cmath>

namespace quorvane {

using namespace corvado;

GWeatherParticlesNode::GWeatherParticlesNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TParticlesNode(key, parentNode, manager, L"WeatherParticle")
{
}

bool GWeatherParticlesNode::readSetting(IXMLReader* reader, u32 depth, SWeatherSettings& read)
{
    return readElement(reader, depth,
                       {{L"EmitRectangleXSize", &read.emitXRange},
                        {L"EmitRectangleYSize", &read.emitYSize},
                        {L"CenterPoint", &read.centerPoint},
                        {L"ParticleVelRange", &read.speedRange},
                        {L"ParticleAccRange", &read.accelerationRange},
                        {L"ParticleAngularVelocityRange", &read.angularVelocityRange},
                        {L"ParticleNormalDeltaRange", &read.wobbleRange},
                        {L"ParticleNormalDeltaPeriodRange", &read.wobblePeriodRange},
                        {L"ParticleLifetimeRange", &read.lifetimeRange}},
                       L"PPS", read.particlesPerSecond, L"ParticleTimeline",
                       {{L"ScaleX", &read.scaleX}, {L"ScaleY", &read.scaleY}, {L"ColorA", &read.alpha}});
}

void GWeatherParticlesNode::emit(f32 elapsedMs)
{
    const u32 due = stepsDue(elapsedMs, settings.particlesPerSecond);
    // Keeps push_back within the reserved capacity: with 2040 alive and 20 due, 8 are born.
    const u32 room = particleCapacity - getParticleCount();
    const u32 count = due < room ? due : room;
    for (u32 i = 0; i < count; ++i) {
        const f32 ageRate = ageRateOf(settings.lifetimeRange);
        // A lifetime that gives no rate uses up its step without a birth.
        if (ageRate == 0.f)
            continue;
        SWeatherParticle p{};
        p.ageRate = ageRate;
        p.position.set(drawInRange(settings.emitXRange), drawInRange({-20.f, settings.emitYSize.X}));
        // Irrlicht's angle: 0 along +x, 90 toward -y, 270 toward +y. The
        // rotation turns (0, speed) onto the way to the centre point.
        const f64 toCentre = (settings.centerPoint - p.position).getAngle();
        // For a particle at the centre's x and a smaller y the angle is 270, so the rotation is 0
        // and the velocity (0, speed); at the same y and a smaller x it is 0, which gives 270 and
        // (speed, 0).
        p.rotation = static_cast<f32>(270.0 - toCentre);
        const f64 turn = p.rotation * core::DEGTORAD64;
        const f32 speed = drawInRange(settings.speedRange);
        p.velocity.set(static_cast<f32>(-speed * std::sin(turn)), static_cast<f32>(speed * std::cos(turn)));
        p.angularVelocity = drawInRange(settings.angularVelocityRange);
        p.normal.set(-p.velocity.Y, p.velocity.X);
        p.normal.normalize();
        p.amplitude = drawInRange(settings.wobbleRange);
        p.period = saturatedToS32(drawInRange(settings.wobblePeriodRange));
        // A random start within the period keeps particles from swaying in step.
        p.phase = p.period > 0 ? saturatedToS32(drawInRange({0.f, static_cast<f32>(p.period)})) : 0;
        p.scaleX = startKeyTrack(settings.scaleX);
        p.scaleY = startKeyTrack(settings.scaleY);
        p.alpha = startKeyTrack(settings.alpha);
        particles.push_back(p);
    }
}

void GWeatherParticlesNode::moveParticle(SWeatherParticle& p, f32 seconds)
{
    p.position += p.velocity * seconds;
    // Turns only the picture; the velocity keeps its direction.
    p.rotation += p.angularVelocity * seconds;
    if (p.period > 0) {
        p.phase = saturatedToS32(seconds * 1000.0 + p.phase);
        if (p.phase > p.period)
            p.phase = 0;
    }
    advanceKeyTrack(settings.scaleX, p.age, p.scaleX);
    advanceKeyTrack(settings.scaleY, p.age, p.scaleY);
    advanceKeyTrack(settings.alpha, p.age, p.alpha);
}

void GWeatherParticlesNode::writeQuads()
{
    const core::vector2df frame = frameSize();
    for (u32 i = 0; i < particles.size(); ++i) {
        const SWeatherParticle& p = particles[i];
        const f32 scaleX = scaleXOf(p);
        core::vector2df centre = p.position;
        if (p.period > 0) {
            // Widened to s64, as phase times 360 would overflow s32 from about 5.97 million ms.
            // The added 90 starts phase 0 at full swing: with a period of 1000, phase 250 gives
            // 180 degrees, back on the flight line.
            const s32 degrees = static_cast<s32>(static_cast<s64>(p.phase) * 360 / p.period) + 90;
            centre += p.normal * (scaleX * p.amplitude * sineOfDegrees(degrees));
        }
        writeQuad(i, centre, scaleX * 0.5f * frame.X, scaleYOf(p) * 0.5f * frame.Y, p.rotation, alphaOf(p));
    }
}

} // namespace quorvane

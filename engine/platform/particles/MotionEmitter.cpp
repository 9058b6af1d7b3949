#include "engine/platform/particles/MotionEmitter.h"

#include "engine/core/CRandom.h"
#include "engine/core/PropertyBinding.h"
#include "engine/platform/particles/CParticleArray.h"
#include "engine/platform/particles/EmitterProperties.h"

#include <cmath>

namespace corvado {

namespace {

const core::vector2df zeroRange(0.f, 0.f);
const core::vector2df defaultScaleRange(1.f, 1.f);
const video::SColor opaqueWhite(0xFFFFFFFFu);

// 1/255: an 8-bit colour channel as 0 to 1.
constexpr f32 channelScale = 0.003921569f;

f32 drawFrom(CRandom& random, const core::vector2df& range)
{
    return random.nextFloatRange(range.X, range.Y);
}

// A drawn lifetime truncated toward zero to whole milliseconds; a negative or
// undefined one is 0, one beyond the u32 range the largest.
u32 toLifeTime(f32 drawn)
{
    if (!(drawn > 0.f))
        return 0;
    if (drawn >= 4294967295.f)
        return 0xFFFFFFFFu;
    return static_cast<u32>(drawn);
}

} // namespace

MotionEmitter::MotionEmitter(const CContentKey& key)
    : BaseEmitter(key), velocityXRange(zeroRange), velocityYRange(zeroRange), accelerationXRange(zeroRange),
      accelerationYRange(zeroRange), angleRange(zeroRange), angVelocityRange(zeroRange), colorStart(opaqueWhite),
      colorEnd(opaqueWhite), colorVariation(0.f), scaleRange(defaultScaleRange), scaleVariation(0.f),
      accumulatedMs(0.f)
{
}

// 1. No target array: false, the manager drops the callback.
// 2. The elapsed time is added; the rate is drawn from PPSRange.
// 3. A rate of 0 or less (or none at all) emits nothing, and the time is not
//    kept: nothing is owed for a time in which nothing was to be emitted.
// 4. n = accumulated / (1000 / rate), truncated; the time of all n is used up,
//    also of those that do not fit into the array, which are dropped.
// 5. The new particles take the slots after the used ones, each initialised in
//    slot order (initParticle).
bool MotionEmitter::onTimer(u32 elapsedMs)
{
    CParticleArray* target = getParticles();
    if (!target)
        return false;
    accumulatedMs += static_cast<f32>(elapsedMs);

    CRandom& random = CRandom::Instance();
    const f32 rate = drawFrom(random, getPPSRange());
    if (!(rate > 0.f)) {
        accumulatedMs = 0.f;
        return true;
    }
    const f32 interval = 1000.f / rate;
    const f32 due = accumulatedMs / interval;
    u32 count;
    if (std::isfinite(due) && due < 4294967296.f) {
        const f32 whole = std::floor(due);
        if (whole < 1.f)
            return true;
        // Rounding may leave a hair below 0.
        accumulatedMs = std::fmax(0.f, accumulatedMs - interval * whole);
        count = static_cast<u32>(whole);
    } else {
        // An endless rate (interval 0): fill the array, nothing left over.
        accumulatedMs = 0.f;
        count = target->room();
    }

    const u32 first = target->size();
    const u32 added = target->append(count);
    for (u32 i = first; i < first + added; ++i)
        initParticle((*target)[i], random);
    return true;
}

// Draws in this order: the kind's offset, the lifetime, then velocity X and Y,
// acceleration X and Y, angle and angular velocity. Colour and scale run
// linearly from their start to their end over the lifetime; a lifetime of 0
// changes nothing per second (the particle system removes the particle at its
// next update).
void MotionEmitter::initParticle(Particle& particle, CRandom& random)
{
    const core::vector2df offset = drawOffset(random);
    particle.age = 0;
    particle.lifeTime = toLifeTime(drawFrom(random, getLifeTimeRange()));
    particle.x = getEmitPosition().X + offset.X;
    particle.y = getEmitPosition().Y + offset.Y;
    particle.vx = drawFrom(random, velocityXRange);
    particle.vy = drawFrom(random, velocityYRange);
    particle.ax = drawFrom(random, accelerationXRange);
    particle.ay = drawFrom(random, accelerationYRange);
    particle.angle = drawFrom(random, angleRange);
    particle.angularVelocity = drawFrom(random, angVelocityRange);
    particle.angularAcceleration = 0.f;

    particle.r = colorStart.getRed() * channelScale;
    particle.g = colorStart.getGreen() * channelScale;
    particle.b = colorStart.getBlue() * channelScale;
    particle.a = colorStart.getAlpha() * channelScale;
    particle.scale = scaleRange.X;
    if (particle.lifeTime == 0) {
        particle.dr = particle.dg = particle.db = particle.da = 0.f;
        particle.scaleVelocity = 0.f;
        return;
    }
    const f32 seconds = particle.lifeTime * 0.001f;
    particle.dr = (colorEnd.getRed() * channelScale - particle.r) / seconds;
    particle.dg = (colorEnd.getGreen() * channelScale - particle.g) / seconds;
    particle.db = (colorEnd.getBlue() * channelScale - particle.b) / seconds;
    particle.da = (colorEnd.getAlpha() * channelScale - particle.a) / seconds;
    particle.scaleVelocity = (scaleRange.Y - scaleRange.X) / seconds;
}

const CPropertyTable& MotionEmitter::motionPropertyEntries()
{
    using M = MotionEmitter;
    static const CPropertyTable& entries = makePropertyTable(emptyPropertyTable(), {
        bindField<&M::velocityXRange>("VelocityXRange"),
        bindField<&M::velocityYRange>("VelocityYRange"),
        bindField<&M::accelerationXRange>("AccelXRange"),
        bindField<&M::accelerationYRange>("AccelYRange"),
        bindField<&M::angleRange>("AngleRange"),
        bindField<&M::angVelocityRange>("AngVelocityRange"),
        bindField<&M::colorStart>("ColorStart"),
        bindField<&M::colorEnd>("ColorEnd"),
        bindField<&M::colorVariation>("ColorVariation"),
        bindField<&M::scaleRange>("ScaleRange"),
        bindField<&M::scaleVariation>("ScaleVariation"),
    });
    return entries;
}

void MotionEmitter::getMotionProperties(CProperties& bag) const
{
    using emitterprops::addUnlessDefault;
    addUnlessDefault(bag, "VelocityXRange", velocityXRange, zeroRange);
    addUnlessDefault(bag, "VelocityYRange", velocityYRange, zeroRange);
    addUnlessDefault(bag, "AccelerationXRange", accelerationXRange, zeroRange);
    addUnlessDefault(bag, "AccelerationYRange", accelerationYRange, zeroRange);
    addUnlessDefault(bag, "AngleRange", angleRange, zeroRange);
    addUnlessDefault(bag, "AngVelocityRange", angVelocityRange, zeroRange);
    addUnlessDefault(bag, "ColorStart", colorStart, opaqueWhite);
    addUnlessDefault(bag, "ColorEnd", colorEnd, opaqueWhite);
    addUnlessDefault(bag, "ColorVariation", colorVariation, 0.f);
    addUnlessDefault(bag, "ScaleRange", scaleRange, defaultScaleRange);
    addUnlessDefault(bag, "ScaleVariation", scaleVariation, 0.f);
}

void MotionEmitter::setMotionProperties(CProperties& bag)
{
    using emitterprops::readIfPresent;
    readIfPresent(bag, "VelocityXRange", velocityXRange);
    readIfPresent(bag, "VelocityYRange", velocityYRange);
    readIfPresent(bag, "AccelerationXRange", accelerationXRange);
    readIfPresent(bag, "AccelerationYRange", accelerationYRange);
    readIfPresent(bag, "AngleRange", angleRange);
    readIfPresent(bag, "AngVelocityRange", angVelocityRange);
    readIfPresent(bag, "ColorStart", colorStart);
    readIfPresent(bag, "ColorEnd", colorEnd);
    readIfPresent(bag, "ColorVariation", colorVariation);
    readIfPresent(bag, "ScaleRange", scaleRange);
    readIfPresent(bag, "ScaleVariation", scaleVariation);
}

void MotionEmitter::copyMotionFrom(const MotionEmitter& other)
{
    velocityXRange = other.velocityXRange;
    velocityYRange = other.velocityYRange;
    accelerationXRange = other.accelerationXRange;
    accelerationYRange = other.accelerationYRange;
    angleRange = other.angleRange;
    angVelocityRange = other.angVelocityRange;
    colorStart = other.colorStart;
    colorEnd = other.colorEnd;
    colorVariation = other.colorVariation;
    scaleRange = other.scaleRange;
    scaleVariation = other.scaleVariation;
}

} // namespace corvado

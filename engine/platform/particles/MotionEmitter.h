#pragma once
// What the emitting kinds (PointEmitter, RectangleEmitter) share: the ranges of
// motion, rotation, colour and size and the emission itself. A kind adds only
// where a new particle starts (drawOffset). Not made on its own; main thread only.
#include "engine/platform/particles/BaseEmitter.h"

namespace corvado {

class CRandom;
struct Particle;

class MotionEmitter : public BaseEmitter {
public:
    // Emits into the target array (see the .cpp for the steps): false without
    // an array, so the timers manager drops the callback; otherwise true.
    bool onTimer(u32 elapsedMs) override;

    // Pixels per second.
    const core::vector2df& getVelocityXRange() const { return velocityXRange; }
    void setVelocityXRange(const core::vector2df& range) { velocityXRange = range; }
    const core::vector2df& getVelocityYRange() const { return velocityYRange; }
    void setVelocityYRange(const core::vector2df& range) { velocityYRange = range; }
    // Pixels per second squared.
    const core::vector2df& getAccelerationXRange() const { return accelerationXRange; }
    void setAccelerationXRange(const core::vector2df& range) { accelerationXRange = range; }
    const core::vector2df& getAccelerationYRange() const { return accelerationYRange; }
    void setAccelerationYRange(const core::vector2df& range) { accelerationYRange = range; }
    // Degrees, and degrees per second.
    const core::vector2df& getAngleRange() const { return angleRange; }
    void setAngleRange(const core::vector2df& range) { angleRange = range; }
    const core::vector2df& getAngVelocityRange() const { return angVelocityRange; }
    void setAngVelocityRange(const core::vector2df& range) { angVelocityRange = range; }
    // A particle's colour runs from ColorStart at birth to ColorEnd at death.
    video::SColor getColorStart() const { return colorStart; }
    void setColorStart(video::SColor color) { colorStart = color; }
    video::SColor getColorEnd() const { return colorEnd; }
    void setColorEnd(video::SColor color) { colorEnd = color; }
    // Kept and saved; emission does not use it.
    f32 getColorVariation() const { return colorVariation; }
    void setColorVariation(f32 variation) { colorVariation = variation; }
    // Scale at birth (X) and at death (Y).
    const core::vector2df& getScaleRange() const { return scaleRange; }
    void setScaleRange(const core::vector2df& range) { scaleRange = range; }
    // Kept and saved; emission does not use it.
    f32 getScaleVariation() const { return scaleVariation; }
    void setScaleVariation(f32 variation) { scaleVariation = variation; }

    // Milliseconds not yet turned into particles.
    f32 getAccumulatedMs() const { return accumulatedMs; }

protected:
    // Every range (0, 0), colours 0xFFFFFFFF, ScaleRange (1, 1), variations 0.
    explicit MotionEmitter(const CContentKey& key);

    // The start of a new particle relative to the emit position. Called first
    // for each new particle, before the lifetime and motion draws.
    virtual core::vector2df drawOffset(CRandom& random) = 0;

    // The entries of the shared fields, which a kind's table takes after its own.
    static const CPropertyTable& motionPropertyEntries();
    // The shared fields in the bag, in the table's order, with the bag keys
    // "AccelerationXRange" and "AccelerationYRange" for the accelerations;
    // written when not default, read when present.
    void getMotionProperties(CProperties& bag) const;
    void setMotionProperties(CProperties& bag);
    // Every shared field; not the accumulated time.
    void copyMotionFrom(const MotionEmitter& other);

private:
    void initParticle(Particle& particle, CRandom& random);

    core::vector2df velocityXRange;
    core::vector2df velocityYRange;
    core::vector2df accelerationXRange;
    core::vector2df accelerationYRange;
    core::vector2df angleRange;
    core::vector2df angVelocityRange;
    video::SColor colorStart;
    video::SColor colorEnd;
    f32 colorVariation;
    core::vector2df scaleRange;
    f32 scaleVariation;
    f32 accumulatedMs;
};

} // namespace corvado

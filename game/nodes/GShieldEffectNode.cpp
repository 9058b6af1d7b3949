/*
 * Runs two timed effects whose random values are drawn in setUp and played out by tick. The first
 * flies from a ring around the origin to a point in a central rectangle, waits, fades and removes
 * itself, with flightPhase choosing the step and phaseTime restarting at each change. The second
 * flies along a fixed direction, changing speed in two windows of its life while it spins. Both
 * return false from tick straight after removeSelf.
 */
#include "game/nodes/GShieldEffectNode.h"

#include "engine/core/CRandom.h"
#include "engine/core/PropertyBinding.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace corvado;

GShieldEffectNode::GShieldEffectNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, 30), flightPhase(EFP_IDLE), phaseTime(0), velocityPower(1.f),
      movingTime(0), disappearWaitTime(0), disappearTime(0)
{
}

const CPropertyTable& GShieldEffectNode::getClassPropertyTable()
{
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        declareField<&GShieldEffectNode::area1Rect1Size>("Area1Rect1Size", {}),
        declareField<&GShieldEffectNode::area1Rect2Size>("Area1Rect2Size", {}),
        declareField<&GShieldEffectNode::area2RectSize>("Area2RectSize", {}),
        declareField<&GShieldEffectNode::velocityPower>("VelocityPower", 1.f),
        declareField<&GShieldEffectNode::movingTime>("MovingTime", 0),
        declareField<&GShieldEffectNode::disappearWaitTime>("DisappearWaitTime", 0),
        declareField<&GShieldEffectNode::disappearTime>("DisappearTime", 0),
    });
    return table;
}

void GShieldEffectNode::setUp()
{
    CRandom& random = CRandom::Instance();
    const f32 w1 = area1Rect1Size.X / 2.f;
    const f32 h1 = area1Rect1Size.Y / 2.f;
    const f32 w2 = area1Rect2Size.X / 2.f;
    const f32 h2 = area1Rect2Size.Y / 2.f;
    // The bands of the ring: left, top, right, bottom.
    const f32 bands[4][4] = {{-w1, -w2, -h1, h1}, {-w2, w2, -h1, -h2}, {w2, w1, -h1, h1}, {-w2, w2, h2, h1}};
    // Each band is equally likely whatever its area, so a small band is filled more densely than a
    // large one.
    const f32* band = bands[random.next() & 3u];
    startPosition.X = random.nextFloatRange(band[0], band[1]);
    startPosition.Y = random.nextFloatRange(band[2], band[3]);
    startPosition.Z = 0.f;
    targetPosition.X = random.nextFloatRange(-area2RectSize.X / 2.f, area2RectSize.X / 2.f);
    targetPosition.Y = random.nextFloatRange(-area2RectSize.Y / 2.f, area2RectSize.Y / 2.f);
    // The same formula as in the moving phase of tick, so the depth does not jump on arrival.
    targetPosition.Z = targetPosition.X + targetPosition.Y + 100.f;
    phaseTime = 0;
    flightPhase = EFP_MOVING;
    setPosition(startPosition);
    static const CStringId run("Run");
    setChildrenState(run, nullptr);
}

void GShieldEffectNode::afterJoining()
{
    refreshAbsoluteValues();
}

bool GShieldEffectNode::tick(u32 periodMs)
{
    phaseTime = saturatedToS32(static_cast<f64>(phaseTime) + periodMs);
    switch (flightPhase) {
    case EFP_MOVING:
        // A movingTime of 0 or less lands here on the first tick, which also keeps the division
        // below from dividing by zero.
        if (phaseTime >= movingTime) {
            setPosition(targetPosition);
            flightPhase = EFP_WAITING;
            phaseTime = 0;
        } else {
            // Powers above 1 start slowly and below 1 start fast: halfway through the time, a
            // power of 2 gives k = 0.25, so a quarter of the way is covered.
            const f32 k = std::pow(static_cast<f32>(phaseTime) / static_cast<f32>(movingTime), velocityPower);
            const f32 x = startPosition.X + (targetPosition.X - startPosition.X) * k;
            const f32 y = startPosition.Y + (targetPosition.Y - startPosition.Y) * k;
            setPosition(core::vector3df(x, y, x + y + 100.f));
        }
        break;
    case EFP_WAITING:
        if (phaseTime >= disappearWaitTime) {
            // The fade starts on the next tick, counted from zero; time beyond the wait is
            // dropped.
            flightPhase = EFP_DISAPPEARING;
            phaseTime = 0;
        }
        break;
    case EFP_DISAPPEARING:
        // Tested before the fade is computed, so disappearTime is above 0 wherever it divides.
        if (phaseTime >= disappearTime) {
            flightPhase = EFP_IDLE;
            phaseTime = 0;
            removeSelf();
            return false;
        }
        // Starting with 255.0 keeps the division in floating point, and adding 0.5 before floor
        // rounds to nearest. At 250 of 1000 ms, 63.75 becomes 64 and the alpha is 191.
        setTintAlpha(*this, 255u - static_cast<u32>(std::min(255.0, std::floor(255.0 * phaseTime / disappearTime + 0.5))));
        break;
    // An idle node only counts time until setUp starts a flight.
    default:
        break;
    }
    return true;
}

GShieldStarNode::GShieldStarNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, 30), starSpeed(0.f), accel1(0.f), accel2(0.f), accel1StartLife(0),
      accel1EndLife(0), accel2StartLife(0), accel2EndLife(0), spinAngle(0.f), spinVelocity(0.f), lifeLeft(0),
      lifeTime(0)
{
}

const CPropertyTable& GShieldStarNode::getClassPropertyTable()
{
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        declareField<&GShieldStarNode::accel1StartTimeRange>("Accel1StartTimeRange", {}),
        declareField<&GShieldStarNode::accel1EndTimeRange>("Accel1EndTimeRange", {}),
        declareField<&GShieldStarNode::accel2StartTimeRange>("Accel2StartTimeRange", {}),
        declareField<&GShieldStarNode::accel2EndTimeRange>("Accel2EndTimeRange", {}),
        declareField<&GShieldStarNode::velocityAngleRange>("VelocityAngleRange", {}),
        declareField<&GShieldStarNode::velocityRange>("VelocityRange", {}),
        declareField<&GShieldStarNode::accel1Range>("Accel1Range", {}),
        declareField<&GShieldStarNode::accel2Range>("Accel2Range", {}),
        declareField<&GShieldStarNode::angleRange>("AngleRange", {}),
        declareField<&GShieldStarNode::angularVelocityRange>("AngularVelocityRange", {}),
        declareField<&GShieldStarNode::lifeTime>("LifeTime", 0),
    });
    return table;
}

void GShieldStarNode::setUp()
{
    const f32 a = drawInRange(velocityAngleRange) * core::DEGTORAD;
    // A unit vector, so starSpeed alone sets the distance per second; an angle of 90 degrees
    // points along positive y.
    direction = core::vector3df(std::cos(a), std::sin(a), 0.f);
    starSpeed = drawInRange(velocityRange);
    accel1 = drawInRange(accel1Range);
    accel2 = drawInRange(accel2Range);
    spinAngle = drawInRange(angleRange);
    spinVelocity = drawInRange(angularVelocityRange);
    lifeLeft = lifeTime;
    // The four marks are compared with lifeLeft, which falls, so a window opens at its larger
    // start mark and closes at its smaller end mark.
    accel1StartLife = lifeLessDraw(lifeTime, accel1StartTimeRange);
    accel1EndLife = lifeLessDraw(lifeTime, accel1EndTimeRange);
    accel2StartLife = lifeLessDraw(lifeTime, accel2StartTimeRange);
    accel2EndLife = lifeLessDraw(lifeTime, accel2EndTimeRange);
}

bool GShieldStarNode::tick(u32 periodMs)
{
    lifeLeft = saturatedToS32(static_cast<f64>(lifeLeft) - periodMs);
    if (lifeLeft <= 0) {
        removeSelf();
        return false;
    }
    if (lifeLeft < 1000)
        setTintAlpha(*this, fadeAlpha(lifeLeft));
    const f32 t = periodMs / 1000.f;
    // With marks 2500 and 1500, a lifeLeft of 2000 accelerates while 2500 and 1500 themselves do
    // not. An end mark at or above the start mark leaves the window empty.
    if (accel1EndLife < lifeLeft && lifeLeft < accel1StartLife)
        starSpeed += accel1 * t;
    // Tested separately from the first window, so where the two overlap both accelerations add up.
    if (accel2EndLife < lifeLeft && lifeLeft < accel2StartLife)
        starSpeed += accel2 * t;
    // The speed was updated first, so this step already moves at the new speed; a negative speed
    // moves the star backwards along direction.
    setPosition(getPosition() + direction * (starSpeed * t));
    spinAngle += spinVelocity * t;
    setRotation(core::vector3df(0.f, 0.f, spinAngle));
    return true;
}

} // namespace quorvane

/*
 * Animates a picture from values drawn once in setUp and advanced by tick. lifeLeft counts down
 * and drives the fade, the end of the acceleration and the removal, while swayClock runs in a loop
 * of its own. The vertical motion gathers in basePosition, and the sway is added to a copy, so
 * sideways offsets never build up.
 */
#include "game/nodes/GPicEffectNode.h"

#include "engine/core/CRandom.h"
#include "engine/core/PropertyBinding.h"

namespace quorvane {

using namespace corvado;

namespace {

constexpr s32 defaultAnimTime = 1000;

} // namespace

GPicEffectNode::GPicEffectNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, 30), yVelocity(0.f), yAcceleration(0.f), swayWidth(0.f), swayClock(0),
      animTime(defaultAnimTime), accelerationStopLife(0), lifeLeft(0), lifeTime(0)
{
}

const CPropertyTable& GPicEffectNode::getClassPropertyTable()
{
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        declareField<&GPicEffectNode::animTime>("AnimTime", defaultAnimTime),
        declareField<&GPicEffectNode::widthRange>("WidthRange", {}),
        declareField<&GPicEffectNode::yVelocityRange>("YVelocityRange", {}),
        declareField<&GPicEffectNode::yAccelRange>("YAccelRange", {}),
        declareField<&GPicEffectNode::yAccelTimeRange>("YAccelTimeRange", {}),
        declareField<&GPicEffectNode::lifeTime>("LifeTime", 0),
    });
    return table;
}

void GPicEffectNode::setUp()
{
    swayWidth = drawInRange(widthRange);
    swayClock = 0;
    yVelocity = drawInRange(yVelocityRange);
    yAcceleration = drawInRange(yAccelRange);
    lifeLeft = lifeTime;
    accelerationStopLife = lifeLessDraw(lifeTime, yAccelTimeRange);
    basePosition = getPosition();
}

bool GPicEffectNode::tick(u32 periodMs)
{
    // Done in f64 because periodMs is unsigned: 20 - 30 must give -10, not a huge positive number.
    lifeLeft = saturatedToS32(static_cast<f64>(lifeLeft) - periodMs);
    if (lifeLeft <= 0) {
        removeSelf();
        return false;
    }
    if (lifeLeft < 1000)
        setTintAlpha(*this, fadeAlpha(lifeLeft));
    const f32 t = periodMs / 1000.f;
    // lifeLeft falls, so the acceleration acts early in the life and ends once this mark is
    // reached.
    if (lifeLeft > accelerationStopLife)
        yVelocity += yAcceleration * t;
    basePosition.Y += yVelocity * t;
    core::vector3df at = basePosition;
    if (animTime > 0) {
        swayClock = saturatedToS32(static_cast<f64>(swayClock) + periodMs);
        if (swayClock >= animTime)
            swayClock = 0;
        // The product is taken in 64 bits since a long period times 360 can overflow s32; 250 of
        // 1000 ms gives 90 degrees.
        const s32 phase = static_cast<s32>(static_cast<s64>(swayClock) * 360 / animTime);
        at.X = basePosition.X - sineOfDegrees(phase) * swayWidth;
        at.Z = basePosition.Y * 0.00001f;
        // At phase 180 and a base y of 200, z is 0.002 - 0.1 = -0.098.
        if (phase >= 91 && phase <= 269)
            at.Z -= 0.1f;
    }
    setPosition(at);
    return true;
}

} // namespace quorvane

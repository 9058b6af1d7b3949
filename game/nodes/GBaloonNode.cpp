#include "game/nodes/GBaloonNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/CRandom.h"
#include "engine/core/PropertyBinding.h"
#include "game/nodes/GPropertyEntries.h"

#include <cmath>

namespace quorvane {

using namespace corvado;

GBaloonNode::GBaloonNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, 30), lifeTime(0), xVelocity(0.f), yVelocity(0.f), yAccel(0.f),
      width(0.f), accelEndLifeMs(0), remainingLifeMs(0)
{
}

const CPropertyTable& GBaloonNode::getClassPropertyTable()
{
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        bindField<&GBaloonNode::widthRange>("WidthRange"),
        bindField<&GBaloonNode::xVelocityRange>("XVelocityRange"),
        bindField<&GBaloonNode::yVelocityRange>("YVelocityRange"),
        bindField<&GBaloonNode::yAccelRange>("YAccelRange"),
        bindField<&GBaloonNode::yAccelTimeRange>("YAccelTimeRange"),
        bindField<&GBaloonNode::lifeTime>("LifeTime"),
    });
    return table;
}

void GBaloonNode::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    BaseNode::getProperties(bag);
    addSetRanges(*bag, {{"WidthRange", widthRange},
                        {"XVelocityRange", xVelocityRange},
                        {"YVelocityRange", yVelocityRange},
                        {"YAccelRange", yAccelRange},
                        {"YAccelTimeRange", yAccelTimeRange}});
    if (lifeTime != 0)
        bag->addInt("LifeTime", lifeTime);
}

void GBaloonNode::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    BaseNode::setProperties(bag);
    applyPresentProperties(*this, *bag,
                           {"WidthRange", "XVelocityRange", "YVelocityRange", "YAccelRange", "YAccelTimeRange",
                            "LifeTime"});
}

void GBaloonNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    BaseNode::copyFrom(source, manager);
    const GBaloonNode* balloon = nodeCast<GBaloonNode>(source);
    if (!balloon || balloon == this)
        return;
    widthRange = balloon->widthRange;
    xVelocityRange = balloon->xVelocityRange;
    yVelocityRange = balloon->yVelocityRange;
    yAccelRange = balloon->yAccelRange;
    yAccelTimeRange = balloon->yAccelTimeRange;
    lifeTime = balloon->lifeTime;
}

void GBaloonNode::setUp()
{
    xVelocity = drawInRange(xVelocityRange);
    yVelocity = drawInRange(yVelocityRange);
    yAccel = drawInRange(yAccelRange);
    width = drawInRange(widthRange);
    remainingLifeMs = lifeTime;
    accelEndLifeMs = lifeLessDraw(lifeTime, yAccelTimeRange);
    startPosition = getPosition();
    // The low bit of the second carry word, which is the low bit of a draw.
    if ((CRandom::Instance().next() & 1u) == 0)
        xVelocity = -xVelocity;
}

bool GBaloonNode::tick(u32 periodMs)
{
    remainingLifeMs = saturatedToS32(static_cast<f64>(remainingLifeMs) - periodMs);
    if (remainingLifeMs <= 0) {
        removeSelf();
        return false;
    }
    if (remainingLifeMs < 1000)
        setTintAlpha(*this, fadeAlpha(remainingLifeMs));
    const f32 dt = periodMs * 0.001f;
    core::vector3df at = getPosition();
    if (std::fabs(at.X - startPosition.X) >= width)
        xVelocity = -xVelocity;
    if (remainingLifeMs > accelEndLifeMs)
        yVelocity += yAccel * dt;
    at.X += xVelocity * dt;
    at.Y += yVelocity * dt;
    at.Z = (at.X + at.Y) * 0.0001f + remainingLifeMs * 0.01f + yVelocity * 0.1f;
    setPosition(at);
    return true;
}

} // namespace quorvane

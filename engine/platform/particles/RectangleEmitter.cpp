/*
 * Places each new particle in one of four bands that together frame the emit position, picking the
 * band first and a point within it second. Copying and property access run from the base emitter's
 * values through the two ranges to the shared motion values.
 */
#include "engine/platform/particles/RectangleEmitter.h"

#include "engine/core/CRandom.h"
#include "engine/core/PropertyBinding.h"
#include "engine/platform/particles/EmitterProperties.h"

namespace corvado {

RectangleEmitter::RectangleEmitter(const CContentKey& key) : MotionEmitter(key), xRange(0.f, 0.f), yRange(0.f, 0.f)
{
}

const CPropertyTable& RectangleEmitter::getClassPropertyTable()
{
    static const CPropertyTable& table = makePropertyTable(BaseEmitter::getClassPropertyTable(), {
        bindField<&RectangleEmitter::xRange>("XRange"),
        bindField<&RectangleEmitter::yRange>("YRange"),
    }, motionPropertyEntries());
    return table;
}

IContent* RectangleEmitter::clone()
{
    RectangleEmitter* made = new RectangleEmitter(getContentKey());
    made->copyFrom(this);
    return made;
}

void RectangleEmitter::copyFrom(const BaseEmitter* other)
{
    BaseEmitter::copyFrom(other);
    // Other kinds of emitter, null and the object itself stop here, before the cast that needs a
    // RectangleEmitter.
    if (!other || other == this || !other->isKindOf(typeId))
        return;
    const RectangleEmitter& source = static_cast<const RectangleEmitter&>(*other);
    xRange = source.xRange;
    yRange = source.yRange;
    copyMotionFrom(source);
}

void RectangleEmitter::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    BaseEmitter::getProperties(bag);
    const core::vector2df zero(0.f, 0.f);
    emitterprops::addUnlessDefault(*bag, "XRange", xRange, zero);
    emitterprops::addUnlessDefault(*bag, "YRange", yRange, zero);
    getMotionProperties(*bag);
}

void RectangleEmitter::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    BaseEmitter::setProperties(bag);
    emitterprops::readIfPresent(*bag, "XRange", xRange);
    emitterprops::readIfPresent(*bag, "YRange", yRange);
    setMotionProperties(*bag);
}

core::vector2df RectangleEmitter::drawOffset(CRandom& random)
{
    const f32 inX = xRange.X;
    const f32 outX = xRange.Y;
    const f32 inY = yRange.X;
    const f32 outY = yRange.Y;
    // Each band's (x range, y range); the draws happen in this order, x first.
    const f32 bands[4][4] = {
        {-outX, outX, inY, outY},   // below
        {inX, outX, -outY, outY},   // right
        {-outX, outX, -inY, -outY}, // above
        {-inX, -outX, -outY, outY}, // left
    };
    // With XRange (10, 20) and YRange (5, 8), a draw of 6 picks band 2: x between -20 and 20, y
    // between -5 and -8. The bands overlap at the corners, and the pick takes no account of their
    // areas, so a short side is picked like a long one.
    const f32* band = bands[random.next() % 4u];
    // Drawn into locals because C++ leaves the evaluation order of function arguments open; two
    // draws inside the constructor call could swap x and y between compilers.
    const f32 x = random.nextFloatRange(band[0], band[1]);
    const f32 y = random.nextFloatRange(band[2], band[3]);
    return core::vector2df(x, y);
}

} // namespace corvado

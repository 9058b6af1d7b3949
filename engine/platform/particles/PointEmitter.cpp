/*
 * Places each new particle on a ring or disc around the emit position, drawing a distance and then
 * a direction. Copying and property access go in layers: the base emitter's part, this class's
 * radius range, then the motion values shared with other emitters.
 */
#include "engine/platform/particles/PointEmitter.h"

#include "engine/core/CRandom.h"
#include "engine/core/PropertyBinding.h"
#include "engine/platform/particles/EmitterProperties.h"

namespace corvado {

PointEmitter::PointEmitter(const CContentKey& key) : MotionEmitter(key), radiusRange(0.f, 0.f) {}

const CPropertyTable& PointEmitter::getClassPropertyTable()
{
    static const CPropertyTable& table = makePropertyTable(
        BaseEmitter::getClassPropertyTable(), {bindField<&PointEmitter::radiusRange>("RadiusRange")},
        motionPropertyEntries());
    return table;
}

IContent* PointEmitter::clone()
{
    PointEmitter* made = new PointEmitter(getContentKey());
    made->copyFrom(this);
    return made;
}

void PointEmitter::copyFrom(const BaseEmitter* other)
{
    BaseEmitter::copyFrom(other);
    // An emitter of another kind has passed on its base values by now and gives nothing more; the
    // check is also what makes the cast below valid.
    if (!other || other == this || !other->isKindOf(typeId))
        return;
    const PointEmitter& source = static_cast<const PointEmitter&>(*other);
    radiusRange = source.radiusRange;
    copyMotionFrom(source);
}

void PointEmitter::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    BaseEmitter::getProperties(bag);
    emitterprops::addUnlessDefault(*bag, "RadiusRange", radiusRange, core::vector2df(0.f, 0.f));
    getMotionProperties(*bag);
}

void PointEmitter::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    BaseEmitter::setProperties(bag);
    emitterprops::readIfPresent(*bag, "RadiusRange", radiusRange);
    setMotionProperties(*bag);
}

core::vector2df PointEmitter::drawOffset(CRandom& random)
{
    const f32 distance = random.nextFloatRange(radiusRange.X, radiusRange.Y);
    // Written as a negation so that a NaN distance ends here as well.
    if (!(distance > 0.f))
        return core::vector2df(0.f, 0.f);
    // A draw of 810 gives 90 degrees, which turns a distance of 10 into about (0, 10).
    const u32 degrees = random.next() % 360u;
    // (d, 0) turned by k degrees through the sine table: (d cos k, d sin k).
    core::vector2df offset(distance, 0.f);
    rotateByDegrees(offset, static_cast<s32>(degrees));
    return offset;
}

} // namespace corvado

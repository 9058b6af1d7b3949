#pragma once
// Helpers shared by the emitter classes' property bags: reads and writes of
// one field, converted as the property tables convert it. Used only by the
// emitter sources. Main thread only.
#include "engine/core/CProperties.h"
#include "engine/core/PropertyBinding.h"

namespace corvado {

class CContentKey;
class IContentResolver;

namespace emitterprops {

// The resolver of the content manager in key, which the emitters' bags read
// content names through; null without a manager.
IContentResolver* contentResolverOf(const CContentKey& key);

// Exact, unlike vector2d's operator== (which allows a rounding error): a
// range a hair away from its default is still written.
inline bool isSame(const core::vector2df& a, const core::vector2df& b) { return a.X == b.X && a.Y == b.Y; }
inline bool isSame(video::SColor a, video::SColor b) { return a.color == b.color; }
inline bool isSame(f32 a, f32 b) { return a == b; }

// Appends key when value differs from its default.
template <class T>
void addUnlessDefault(CProperties& bag, const core::stringc& key, const T& value, const T& defaultValue)
{
    if (!isSame(value, defaultValue))
        bag.add(key, SPropertyConversion<T>::make(value));
}

// Applies key when the bag holds a value for it; absent keys change nothing.
template <class T>
void readIfPresent(const CProperties& bag, const core::stringc& key, T& field)
{
    const CPropertyRef value = bag.get(key);
    if (value)
        field = SPropertyConversion<T>::read(value);
}

} // namespace emitterprops
} // namespace corvado

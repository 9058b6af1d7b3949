#pragma once
// Helpers shared by the emitter classes' property tables and property bags:
// descriptors made from a field pointer, and bag reads and writes of one field.
// Used only by the emitter sources. Main thread only.
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataColor.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataVector2d.h"
#include "engine/core/SPropertyDescriptor.h"

namespace corvado {

class CContentKey;
class IContentResolver;

namespace emitterprops {

// The resolver of the content manager in key, which the emitters' bags read
// content names through; null without a manager.
IContentResolver* contentResolverOf(const CContentKey& key);

// A value of the field's property type holding value.
inline CPropertyRef toValue(const core::vector2df& value) { return CPropertyDataVector2d::create(value); }
inline CPropertyRef toValue(video::SColor value) { return CPropertyDataColor::create(value); }
inline CPropertyRef toValue(f32 value) { return CPropertyDataFloat::create(value); }

// The value as the field's type; a value of another type gives zero.
inline void fromValue(const CPropertyRef& value, core::vector2df& field) { field = propertyAsVector2d(value); }
inline void fromValue(const CPropertyRef& value, video::SColor& field) { field = propertyAsColor(value); }
inline void fromValue(const CPropertyRef& value, f32& field) { field = propertyAsFloat(value); }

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
        bag.add(key, toValue(value));
}

// Applies key when the bag holds a value for it; absent keys change nothing.
template <class T>
void readIfPresent(const CProperties& bag, const core::stringc& key, T& field)
{
    const CPropertyRef value = bag.get(key);
    if (value)
        fromValue(value, field);
}

// A descriptor reading and writing field of the owner class Owner, which
// derives from IPropertyTableOwner. Named inside Owner's members, so private
// fields can be used.
template <class Owner, class T, T Owner::*Field>
void setField(IPropertyTableOwner& owner, const CPropertyRef& value)
{
    fromValue(value, static_cast<Owner&>(owner).*Field);
}

template <class Owner, class T, T Owner::*Field>
CPropertyRef getField(const IPropertyTableOwner& owner)
{
    return toValue(static_cast<const Owner&>(owner).*Field);
}

template <class Owner, class T, T Owner::*Field>
SPropertyDescriptor fieldDescriptor(const char* name)
{
    return SPropertyDescriptor{name, &setField<Owner, T, Field>, &getField<Owner, T, Field>};
}

} // namespace emitterprops
} // namespace corvado

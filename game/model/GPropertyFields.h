#pragma once
// Tables that bind property names to the fields of a configuration record, and
// the rules the game's readers copy them by: numbers and flags only from a
// value of their own class (any other class gives 0 or false), names and texts
// from any value's text. A name that is absent leaves its field unchanged.
// And the ranges a record's numbers are bounded to after reading. Header
// only; main thread.
#include "engine/core/CProperties.h"
#include "engine/core/TextUtils.h"

#include <irrlicht/vector2d.h>

#include <cstddef>

namespace quorvane {

template <class Target, class Field>
struct SPropertyField {
    const corvado::c8* property;
    Field Target::*field;
};

// Value is the property class whose getValue gives the field's type. A value
// of another class is also handed to mistyped (the property's name).
template <class Value, class Target, class Field, size_t Count, class Report>
void applyTypedFields(const corvado::CProperties& bag, Target& target,
    const SPropertyField<Target, Field> (&fields)[Count], Report mistyped)
{
    for (const SPropertyField<Target, Field>& binding : fields) {
        const corvado::CPropertyRef value = bag.get(binding.property);
        if (!value)
            continue;
        const Value* typed = corvado::propertyCast<Value>(value.get());
        target.*binding.field = typed ? typed->getValue() : Field();
        if (!typed)
            mistyped(binding.property);
    }
}

// The largest amount of money a level's data may give (its start money, a
// goal, a letter): money is a 32-bit float, which a day's income no longer
// changes far beyond it.
constexpr float maxLevelAmount = 1e9f;

// The range a number of a record may take.
template <class Target, class Value>
struct SFieldBound {
    const corvado::c8* property;
    Value Target::*field;
    Value low;
    Value high;
};

// value within [low, high]; not a number gives 0 when 0 is in range, else
// low. True when it changed.
inline bool boundValue(corvado::f32& value, corvado::f32 low, corvado::f32 high)
{
    const corvado::f32 was = value;
    if (!(value == value))
        value = low <= 0.f && 0.f <= high ? 0.f : low;
    value = value >= low ? (value <= high ? value : high) : low;
    return !(was == value);
}

inline bool boundValue(corvado::s32& value, corvado::s32 low, corvado::s32 high)
{
    const corvado::s32 was = value;
    value = value >= low ? (value <= high ? value : high) : low;
    return was != value;
}

// Each coordinate on its own.
inline bool boundValue(corvado::core::vector2df& value, const corvado::core::vector2df& low,
                       const corvado::core::vector2df& high)
{
    const bool x = boundValue(value.X, low.X, high.X);
    return boundValue(value.Y, low.Y, high.Y) || x;
}

// Bounds every field of the table; out (the property's name) for each that
// changed.
template <class Target, class Value, size_t Count, class Report>
void boundFields(Target& target, const SFieldBound<Target, Value> (&bounds)[Count], Report out)
{
    for (const SFieldBound<Target, Value>& bound : bounds) {
        if (boundValue(target.*bound.field, bound.low, bound.high))
            out(bound.property);
    }
}

template <class Target, size_t Count>
void applyNameFields(const corvado::CProperties& bag, Target& target,
    const SPropertyField<Target, corvado::CStringId> (&fields)[Count])
{
    for (const auto& binding : fields) {
        const corvado::CPropertyRef value = bag.get(binding.property);
        if (value)
            target.*binding.field = corvado::propertyToStringId(value);
    }
}

template <class Target, size_t Count>
void applyWideTextFields(const corvado::CProperties& bag, Target& target,
    const SPropertyField<Target, corvado::core::stringw> (&fields)[Count])
{
    for (const auto& binding : fields) {
        const corvado::CPropertyRef value = bag.get(binding.property);
        if (value)
            target.*binding.field = value->toStringW();
    }
}

// Each value's text split at ';', trimmed, empty pieces skipped, interned.
template <class Target, size_t Count>
void applyNameListFields(const corvado::CProperties& bag, Target& target,
    const SPropertyField<Target, corvado::core::array<corvado::CStringId>> (&fields)[Count])
{
    for (const auto& binding : fields) {
        const corvado::CPropertyRef value = bag.get(binding.property);
        if (value)
            target.*binding.field = corvado::splitNameIds(value->toString());
    }
}

} // namespace quorvane

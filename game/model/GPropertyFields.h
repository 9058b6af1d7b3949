#pragma once
// Tables that bind property names to the fields of a configuration record, and
// the rules the game's readers copy them by: numbers and flags only from a
// value of their own class (any other class gives 0 or false), names and texts
// from any value's text. A name that is absent leaves its field unchanged.
// Header only; main thread.
#include "engine/core/CProperties.h"
#include "engine/core/TextUtils.h"

#include <cstddef>

namespace quorvane {

template <class Target, class Field>
struct SPropertyField {
    const corvado::c8* property;
    Field Target::*field;
};

// Value is the property class whose getValue gives the field's type.
template <class Value, class Target, class Field, size_t Count>
void applyTypedFields(const corvado::CProperties& bag, Target& target,
    const SPropertyField<Target, Field> (&fields)[Count])
{
    for (const SPropertyField<Target, Field>& binding : fields) {
        const corvado::CPropertyRef value = bag.get(binding.property);
        if (!value)
            continue;
        const Value* typed = corvado::propertyCast<Value>(value.get());
        target.*binding.field = typed ? typed->getValue() : Field();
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

#pragma once
// A property value holding one plain value (a number, colour, vector, rectangle
// or text); Traits says which. Held through CSharedRef; main thread only.
//
// Traits supplies:
//   Value                              the held type
//   typeId, typeName, className        the type id and the shared names
//   initial()                          the value of a value made empty
//   write(Value) -> stringc            the text form
//   read(stringc) -> Value             reading text
//   interpolate(from, to, out, t)      writes out (which may be from or to), true
//                                      when out changed
// and, where the wide form is more than the narrow one converted:
//   writeWide(Value) -> stringw, readWide(stringw) -> Value
#include "engine/core/IPropertyData.h"
#include "engine/core/PropertyDataNames.h"

#include <irrlicht/SColor.h>
#include <irrlicht/rect.h>
#include <irrlicht/vector2d.h>
#include <irrlicht/vector3d.h>

#include <type_traits>

namespace corvado {

namespace propertyDataValue {

template <class Traits, class = void>
struct SReadsWide : std::false_type {};
template <class Traits>
struct SReadsWide<Traits, std::void_t<decltype(Traits::readWide(std::declval<const core::stringw&>()))>>
    : std::true_type {};

template <class Traits, class = void>
struct SWritesWide : std::false_type {};
template <class Traits>
struct SWritesWide<Traits, std::void_t<decltype(Traits::writeWide(std::declval<const typename Traits::Value&>()))>>
    : std::true_type {};

// Exact equality of the held values, component by component (the vectors'
// own == allows a rounding error).
template <class Value>
bool sameHeld(const Value& a, const Value& b)
{
    return a == b;
}
inline bool sameHeld(const core::vector2df& a, const core::vector2df& b) { return a.X == b.X && a.Y == b.Y; }
inline bool sameHeld(const core::vector3df& a, const core::vector3df& b)
{
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}
inline bool sameHeld(const core::rectf& a, const core::rectf& b)
{
    return sameHeld(a.UpperLeftCorner, b.UpperLeftCorner) && sameHeld(a.LowerRightCorner, b.LowerRightCorner);
}
inline bool sameHeld(const video::SColorf& a, const video::SColorf& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The rule of the texts: out takes to from t = 1 on; before that out stays
// and the result is false.
template <class Value>
bool takeAtEnd(const Value& to, Value& out, f32 t)
{
    if (!(t >= 1.f))
        return false;
    out = to;
    return true;
}

} // namespace propertyDataValue

template <class Traits>
class CPropertyDataValue : public IPropertyData {
public:
    using Value = typename Traits::Value;
    // Values of up to four bytes travel by value, the others by reference.
    using Passed = std::conditional_t<(sizeof(Value) <= 4), Value, const Value&>;

    static constexpr s32 typeId = Traits::typeId;

    static CSharedRef<CPropertyDataValue> create(Passed initial)
    {
        return CSharedRef<CPropertyDataValue>(new CPropertyDataValue(initial));
    }
    // For the narrow text value: the id's text.
    static CSharedRef<CPropertyDataValue> createFromStringId(CStringId id) { return create(id.getString()); }

    explicit CPropertyDataValue(Passed initial = Traits::initial()) : value(initial) {}

    Passed getValue() const { return value; }
    void setValue(Passed newValue) { value = newValue; }

    const core::stringw& getTypeName() const override { return propertyTypeName<Traits>(); }
    const core::stringw& getClassName() const override { return propertyClassName<Traits>(); }
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 type) const override { return type == typeId || type == EPT_NONE; }
    CPropertyRef clone() const override { return CPropertyRef(new CPropertyDataValue(value)); }

    core::stringc toString() const override { return Traits::write(value); }
    core::stringw toStringW() const override
    {
        if constexpr (propertyDataValue::SWritesWide<Traits>::value)
            return Traits::writeWide(value);
        else
            return IPropertyData::toStringW();
    }
    void fromString(const core::stringc& text) override { value = Traits::read(text); }
    void fromStringW(const core::stringw& text) override
    {
        if constexpr (propertyDataValue::SReadsWide<Traits>::value)
            value = Traits::readWide(text);
        else
            IPropertyData::fromStringW(text);
    }

    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override
    {
        const CPropertyDataValue* target = propertyCast<CPropertyDataValue>(to);
        CPropertyDataValue* result = propertyCast<CPropertyDataValue>(out);
        if (!target || !result)
            return false;
        return Traits::interpolate(value, target->value, result->value, t);
    }
    bool sameValue(const IPropertyData* other) const override
    {
        const CPropertyDataValue* same = propertyCast<CPropertyDataValue>(other);
        return same && propertyDataValue::sameHeld(value, same->value);
    }

private:
    Value value;
};

} // namespace corvado

#pragma once
// One-line entries for the classes' property tables. bindProperty<Set, Get>
// writes through Set and reads through Get, each a member function or a data
// member; bindField<Member> does both through one data member; a null Set makes
// the entry read-only. The value type follows what Get gives (by value or by
// reference); a Conversion says how it travels in a property value. Header
// only; main thread.
#include "engine/core/CPropertyDataBool.h"
#include "engine/core/CPropertyDataColor.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/core/CPropertyDataStringWArray.h"
#include "engine/core/CPropertyDataVector2d.h"
#include "engine/core/CPropertyDataVector3d.h"
#include "engine/core/IPropertyTableOwner.h"
#include "engine/core/SPropertyDescriptor.h"

#include <functional>
#include <type_traits>

namespace corvado {

// A Conversion has read (a value to the bound type, by the setters' rule:
// another type counts as zero) and make (the bound type to a new value).
template <auto Read, auto Make>
struct SPropertyConversionBy {
    static auto read(const CPropertyRef& value) { return Read(value); }
    template <class T>
    static CPropertyRef make(const T& value)
    {
        return Make(value);
    }
};

// The conversion of each type a getter may give.
template <class T>
struct SPropertyConversion;
template <>
struct SPropertyConversion<bool> : SPropertyConversionBy<&propertyAsBool, &CPropertyDataBool::create> {};
template <>
struct SPropertyConversion<s32> : SPropertyConversionBy<&propertyAsInt, &CPropertyDataInt::create> {};
template <>
struct SPropertyConversion<f32> : SPropertyConversionBy<&propertyAsFloat, &CPropertyDataFloat::create> {};
template <>
struct SPropertyConversion<video::SColor> : SPropertyConversionBy<&propertyAsColor, &CPropertyDataColor::create> {};
template <>
struct SPropertyConversion<core::vector2df>
    : SPropertyConversionBy<&propertyAsVector2d, &CPropertyDataVector2d::create> {};
template <>
struct SPropertyConversion<core::vector3df>
    : SPropertyConversionBy<&propertyAsVector3d, &CPropertyDataVector3d::create> {};
template <>
struct SPropertyConversion<core::stringc> : SPropertyConversionBy<&propertyAsText, &CPropertyDataString::create> {};
template <>
struct SPropertyConversion<core::stringw>
    : SPropertyConversionBy<&propertyAsWideText, &CPropertyDataStringW::create> {};
template <>
struct SPropertyConversion<core::array<core::stringw>>
    : SPropertyConversionBy<&propertyToStringWArray, &CPropertyDataStringWArray::create> {};
// A name travels as its text.
template <>
struct SPropertyConversion<CStringId>
    : SPropertyConversionBy<&propertyAsName, &CPropertyDataString::createFromStringId> {};

// Texts and names taken from any value's text, not only from a string value.
using SPropertyAnyText = SPropertyConversionBy<&propertyToString, &CPropertyDataString::create>;
using SPropertyAnyName = SPropertyConversionBy<&propertyToStringId, &CPropertyDataString::createFromStringId>;

namespace propertyBinding {

template <class Member>
struct SMemberClass;
// Matches data members and member functions alike.
template <class T, class Class>
struct SMemberClass<T Class::*> {
    using Type = Class;
};

template <auto Member>
using TClassOf = typename SMemberClass<decltype(Member)>::Type;

template <auto Get>
using TValueOf = std::decay_t<std::invoke_result_t<decltype(Get), const TClassOf<Get>&>>;

template <auto Set, class Conversion>
void set(IPropertyTableOwner& owner, const CPropertyRef& value)
{
    TClassOf<Set>& target = static_cast<TClassOf<Set>&>(owner);
    if constexpr (std::is_member_function_pointer_v<decltype(Set)>)
        (target.*Set)(Conversion::read(value));
    else
        target.*Set = Conversion::read(value);
}

template <auto Get, class Conversion>
CPropertyRef get(const IPropertyTableOwner& owner)
{
    return Conversion::make(std::invoke(Get, static_cast<const TClassOf<Get>&>(owner)));
}

} // namespace propertyBinding

template <auto Set, auto Get, class Conversion = SPropertyConversion<propertyBinding::TValueOf<Get>>>
SPropertyDescriptor bindProperty(const c8* name)
{
    SPropertyDescriptor::Setter setter = nullptr;
    if constexpr (!std::is_null_pointer_v<decltype(Set)>)
        setter = &propertyBinding::set<Set, Conversion>;
    return {name, setter, &propertyBinding::get<Get, Conversion>};
}

template <auto Member, class Conversion = SPropertyConversion<propertyBinding::TValueOf<Member>>>
SPropertyDescriptor bindField(const c8* name)
{
    return bindProperty<Member, Member, Conversion>(name);
}

} // namespace corvado

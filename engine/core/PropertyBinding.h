#pragma once
// One-line entries for the classes' property tables. bindProperty<Set, Get>
// writes through Set and reads through Get, each a member function or a data
// member; bindField<Member> does both through one data member; a null Set makes
// the entry read-only. The value type follows what Get gives (by value or by
// reference); a Conversion says how it travels in a property value.
// declareProperty and declareField make the same entries with a default: a
// document property, which needs no other line in its class. Header only;
// main thread.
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
#include <utility>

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
// A value saved whatever it is, its default too.
template <class Conversion>
struct SPropertyAlwaysSaved : Conversion {
    using Value = decltype(Conversion::read(std::declval<const CPropertyRef&>()));
    static bool same(const Value&, const Value&) { return false; }
    static constexpr bool alwaysSaved = true;
};
// A vector saved whenever it is not exactly its default, not within rounding.
struct SPropertyExactVector2d : SPropertyConversion<core::vector2df> {
    static bool same(const core::vector2df& a, const core::vector2df& b) { return a.X == b.X && a.Y == b.Y; }
};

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

namespace propertyBinding {

// The type id of a node class, for the copy's kind test; -1 for classes
// without one of their own (a base that node classes share only inherits
// one: TypeIdClass names another class).
template <class Class, class = void>
struct SOwnsTypeId : std::true_type {};
template <class Class>
struct SOwnsTypeId<Class, std::void_t<typename Class::TypeIdClass>>
    : std::is_same<typename Class::TypeIdClass, Class> {};
template <class Class, class = void>
struct STypeIdOf {
    static constexpr s32 value = -1;
};
template <class Class>
struct STypeIdOf<Class, std::void_t<decltype(Class::typeId)>> {
    static constexpr s32 value = SOwnsTypeId<Class>::value ? Class::typeId : -1;
};

template <class Conversion, class = void>
struct SIsAlwaysSaved : std::false_type {};
template <class Conversion>
struct SIsAlwaysSaved<Conversion, std::void_t<decltype(Conversion::alwaysSaved)>> : std::true_type {};

template <class Conversion, class = void>
struct SHasSame : std::false_type {};
template <class Conversion>
struct SHasSame<Conversion, std::void_t<decltype(&Conversion::same)>> : std::true_type {};

// A new value of the owner's one, or null while it equals fallback: by the
// Conversion's same where it has one, else by the type's own == (vectors
// within its rounding error, numbers exactly).
template <auto Get, class Conversion>
CPropertyRef changed(const IPropertyTableOwner& owner, const CPropertyRef& fallback)
{
    const auto& value = std::invoke(Get, static_cast<const TClassOf<Get>&>(owner));
    bool same = false;
    if constexpr (SHasSame<Conversion>::value)
        same = Conversion::same(value, Conversion::read(fallback));
    else
        same = value == Conversion::read(fallback);
    return same ? CPropertyRef() : Conversion::make(value);
}

// Read through a data member: the member is copied as it is; else through
// the setter.
template <auto Set, auto Get>
void copy(IPropertyTableOwner& target, const IPropertyTableOwner& source)
{
    const TClassOf<Get>& from = static_cast<const TClassOf<Get>&>(source);
    if constexpr (!std::is_member_function_pointer_v<decltype(Get)>) {
        static_cast<TClassOf<Get>&>(target).*Get = from.*Get;
    } else {
        TClassOf<Set>& to = static_cast<TClassOf<Set>&>(target);
        if constexpr (std::is_member_function_pointer_v<decltype(Set)>)
            (to.*Set)(std::invoke(Get, from));
        else
            to.*Set = std::invoke(Get, from);
    }
}

} // namespace propertyBinding

// A document property: what bindProperty gives animators, and besides read
// from documents, saved when it differs from fallback and copied from a
// template of the declaring class. Its class writes no other line for it.
// Documents are read through Read with ReadConversion, which a property
// documents give otherwise than animators may name.
template <auto Set, auto Get, class Conversion = SPropertyConversion<propertyBinding::TValueOf<Get>>, auto Read = Set,
          class ReadConversion = Conversion>
SPropertyDescriptor declareProperty(const c8* name, const propertyBinding::TValueOf<Get>& fallback)
{
    static_assert(!std::is_null_pointer_v<decltype(Set)>, "a document property is written by documents");
    SPropertyDescriptor entry = bindProperty<Set, Get, Conversion>(name);
    entry.reader = &propertyBinding::set<Read, ReadConversion>;
    entry.fallback = Conversion::make(fallback);
    entry.saver = &propertyBinding::changed<Get, Conversion>;
    entry.copier = &propertyBinding::copy<Set, Get>;
    entry.ownerType = propertyBinding::STypeIdOf<propertyBinding::TClassOf<Get>>::value;
    entry.alwaysSaved = propertyBinding::SIsAlwaysSaved<Conversion>::value;
    return entry;
}

// entry, a document property, under another key in documents than the name
// animators use.
inline SPropertyDescriptor keyedAs(const c8* documentName, SPropertyDescriptor entry)
{
    entry.documentName = documentName;
    return entry;
}

// entry, a document property, with animators reading Get instead: a value
// documents do not hold (a state the saved value asks for).
template <auto Get, class Conversion = SPropertyConversion<propertyBinding::TValueOf<Get>>>
SPropertyDescriptor animatedThrough(SPropertyDescriptor entry)
{
    entry.getter = &propertyBinding::get<Get, Conversion>;
    return entry;
}

template <auto Member, class Conversion = SPropertyConversion<propertyBinding::TValueOf<Member>>>
SPropertyDescriptor declareField(const c8* name, const propertyBinding::TValueOf<Member>& fallback)
{
    return declareProperty<Member, Member, Conversion>(name, fallback);
}

} // namespace corvado

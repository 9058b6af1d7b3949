#pragma once
// Property-table entries for a plain public member of a game node: the
// setter stores the value (another type counts as zero), the getter makes a
// new value from the member. Header only; main thread.
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataColor.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataVector2d.h"
#include "engine/core/IPropertyTableOwner.h"
#include "engine/core/SPropertyDescriptor.h"

#include <initializer_list>

namespace quorvane {

// The entry of a member of type Value, made into a Data value and read back
// with Read.
template <class Owner, class Value, class Data, Value (*Read)(const corvado::CPropertyRef&), Value Owner::*Member>
corvado::SPropertyDescriptor memberPropertyEntry(const corvado::c8* name)
{
    return {name,
            [](corvado::IPropertyTableOwner& owner, const corvado::CPropertyRef& value) {
                static_cast<Owner&>(owner).*Member = Read(value);
            },
            [](const corvado::IPropertyTableOwner& owner) -> corvado::CPropertyRef {
                return Data::create(static_cast<const Owner&>(owner).*Member);
            }};
}

template <class Owner, corvado::s32 Owner::*Member>
corvado::SPropertyDescriptor intPropertyEntry(const corvado::c8* name)
{
    return memberPropertyEntry<Owner, corvado::s32, corvado::CPropertyDataInt, &corvado::propertyAsInt, Member>(name);
}

template <class Owner, corvado::video::SColor Owner::*Member>
corvado::SPropertyDescriptor colorPropertyEntry(const corvado::c8* name)
{
    return memberPropertyEntry<Owner, corvado::video::SColor, corvado::CPropertyDataColor, &corvado::propertyAsColor,
                               Member>(name);
}

template <class Owner, corvado::core::vector2df Owner::*Member>
corvado::SPropertyDescriptor vector2dPropertyEntry(const corvado::c8* name)
{
    return memberPropertyEntry<Owner, corvado::core::vector2df, corvado::CPropertyDataVector2d,
                               &corvado::propertyAsVector2d, Member>(name);
}

} // namespace quorvane

namespace quorvane {

// owner.setProperty for every name the bag holds, in the order given.
inline void applyPresentProperties(corvado::IPropertyTableOwner& owner, const corvado::CProperties& bag,
                                   std::initializer_list<const corvado::c8*> names)
{
    for (const corvado::c8* name : names)
        if (bag.indexOf(name) >= 0)
            owner.setProperty(name, bag.get(name));
}

} // namespace quorvane

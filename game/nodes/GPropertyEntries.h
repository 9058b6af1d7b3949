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

template <class Owner, corvado::s32 Owner::*Member>
corvado::SPropertyDescriptor intPropertyEntry(const corvado::c8* name)
{
    return {name,
            [](corvado::IPropertyTableOwner& owner, const corvado::CPropertyRef& value) {
                static_cast<Owner&>(owner).*Member = corvado::propertyAsInt(value);
            },
            [](const corvado::IPropertyTableOwner& owner) -> corvado::CPropertyRef {
                return corvado::CPropertyDataInt::create(static_cast<const Owner&>(owner).*Member);
            }};
}

template <class Owner, corvado::video::SColor Owner::*Member>
corvado::SPropertyDescriptor colorPropertyEntry(const corvado::c8* name)
{
    return {name,
            [](corvado::IPropertyTableOwner& owner, const corvado::CPropertyRef& value) {
                static_cast<Owner&>(owner).*Member = corvado::propertyAsColor(value);
            },
            [](const corvado::IPropertyTableOwner& owner) -> corvado::CPropertyRef {
                return corvado::CPropertyDataColor::create(static_cast<const Owner&>(owner).*Member);
            }};
}

template <class Owner, corvado::core::vector2df Owner::*Member>
corvado::SPropertyDescriptor vector2dPropertyEntry(const corvado::c8* name)
{
    return {name,
            [](corvado::IPropertyTableOwner& owner, const corvado::CPropertyRef& value) {
                static_cast<Owner&>(owner).*Member = corvado::propertyAsVector2d(value);
            },
            [](const corvado::IPropertyTableOwner& owner) -> corvado::CPropertyRef {
                return corvado::CPropertyDataVector2d::create(static_cast<const Owner&>(owner).*Member);
            }};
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

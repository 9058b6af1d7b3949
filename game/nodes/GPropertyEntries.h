#pragma once
// Reading a game node's bag through its property table: only the names the
// bag holds are set. Header only; main thread.
#include "engine/core/CProperties.h"
#include "engine/core/IPropertyTableOwner.h"

#include <initializer_list>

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

#pragma once
// The shared names of a property value class whose traits give typeName and
// className: one string each, made on first use and kept until exit.
// Main thread only.
#include "engine/core/Types.h"

namespace corvado {

template <class Traits>
const core::stringw& propertyTypeName()
{
    static const core::stringw name(Traits::typeName);
    return name;
}

template <class Traits>
const core::stringw& propertyClassName()
{
    static const core::stringw name(Traits::className);
    return name;
}

} // namespace corvado

/*
 * Reaches an object's properties by name: each call looks the name up in the table of the object's
 * class and runs the entry's function on the object.
 */
#include "engine/core/IPropertyTableOwner.h"

namespace corvado {

bool IPropertyTableOwner::setProperty(const core::stringc& name, const CPropertyRef& value)
{
    const SPropertyDescriptor* entry = findPropertyDescriptor(getPropertyTable(), name);
    // An entry without a setter is refused like an unknown name.
    if (!entry || !entry->setter)
        return false;
    entry->setter(*this, value);
    return true;
}

CPropertyRef IPropertyTableOwner::getProperty(const core::stringc& name) const
{
    const SPropertyDescriptor* entry = findPropertyDescriptor(getPropertyTable(), name);
    if (!entry || !entry->getter)
        return CPropertyRef();
    return entry->getter(*this);
}

} // namespace corvado

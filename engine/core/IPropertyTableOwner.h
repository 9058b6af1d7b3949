#pragma once
// An object whose properties can be read and written by name through its
// class's descriptor table: nodes, states, animators and emitters. Main thread.
#include "engine/core/SPropertyDescriptor.h"

namespace corvado {

class IPropertyTableOwner {
public:
    virtual ~IPropertyTableOwner() = default;

    // The descriptor table of the object's class; emptyPropertyTable here.
    virtual const CPropertyTable& getPropertyTable() const { return emptyPropertyTable(); }

    // Calls the setter of the first entry named name; false (and nothing
    // changes) when the class has no such property.
    bool setProperty(const core::stringc& name, const CPropertyRef& value);
    // A new value from the getter of the first entry named name; null when the
    // class has no such property.
    CPropertyRef getProperty(const core::stringc& name) const;
};

} // namespace corvado

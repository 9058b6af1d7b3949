#pragma once
// One profile of the player store: a property bag with the player's name (empty
// for the global and common profiles and the two default bags) and the
// CProfileManager that made it, which saves it on request. Counted; the
// manager holds a reference. Main thread only.
#include "engine/core/CProperties.h"

namespace corvado {

class CProfileManager;

class CProfileProperties : public CProperties {
public:
    // owner is not counted; the manager clears it when it is destroyed.
    explicit CProfileProperties(CProfileManager* owner, const core::stringw& name = core::stringw());
    ~CProfileProperties() override;

    const core::stringw& getName() const { return name; }
    // For the manager, which renames a stored player whose name is taken.
    void setName(const core::stringw& newName) { name = newName; }
    CProfileManager* getOwner() const { return owner; }
    void setOwner(CProfileManager* manager) { owner = manager; }

    // Call after changing values: the owner saves this bag. True when it was
    // saved; false without an owner, for a default bag, or when the save failed.
    bool onChanged();
    // Adds, in order, every entry of other whose name this bag lacks, sharing
    // the value object itself.
    void fillMissingFrom(const CProperties& other);
    // Reads the bag from a "Parameters" element (the bag is replaced). The
    // reader may stand on that element or on the element that holds it
    // ("Profile", "CommonProfile", ...); an enclosing element without one
    // leaves the bag empty. False, the bag unchanged, for a null reader or a
    // "Parameters" element that cannot be read.
    bool readParameters(IXMLReader* reader);
    // Writes the bag as a "Parameters" element followed by a line break.
    bool writeParameters(IXMLWriter* writer) const;

private:
    core::stringw name;
    CProfileManager* owner;
};

} // namespace corvado

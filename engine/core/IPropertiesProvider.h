#pragma once
// Exchanges an object's settings with a property bag: scene documents, copies
// and the game save and load nodes through it. Main thread.
namespace corvado {

class CProperties;

class IPropertiesProvider {
public:
    virtual ~IPropertiesProvider() = default;

    // Appends the values that differ from the class's defaults; nothing for a
    // null bag. The base writes nothing.
    virtual void getProperties(CProperties* bag) const {}
    // Applies the keys present in bag; absent keys leave the object unchanged,
    // and a value of another type counts as zero. The base reads nothing.
    virtual void setProperties(CProperties* bag) {}
};

} // namespace corvado

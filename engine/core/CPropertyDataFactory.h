#pragma once
// Makes an empty property value from its type name ("int", "font", ...) while
// a bag is read. Process-wide singleton, not counted, deleted at exit. Main
// thread only.
#include "engine/core/CSingleton.h"
#include "engine/core/IPropertyData.h"

#include <map>

namespace corvado {

class IContentResolver;

class CPropertyDataFactory {
public:
    // An empty value of one class; manager is kept by the content references.
    using Creator = CPropertyRef (*)(IContentResolver* manager);

    static CPropertyDataFactory& Instance() { return CSingleton<CPropertyDataFactory>::Instance(); }

    // Registers the engine's fifteen value types.
    CPropertyDataFactory();
    virtual ~CPropertyDataFactory();
    CPropertyDataFactory(const CPropertyDataFactory&) = delete;
    CPropertyDataFactory& operator=(const CPropertyDataFactory&) = delete;

    // A new value, or null when no creator has that name.
    CPropertyRef create(const core::stringw& typeName, IContentResolver* manager) const;
    // A name that has a creator keeps it: false then.
    bool registerCreator(const core::stringw& typeName, Creator creator);

private:
    std::map<core::stringw, Creator> creators;
};

} // namespace corvado

#pragma once
// The building catalogue: every building type by name id, read from
// "levels/common/BuildingsConfiguration.xml". Owned by the application and
// replaced whole by the developer reload, so whoever keeps a record holds a
// reference to it. Main thread.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "game/model/GBuildingType.h"

#include <map>

namespace corvado {
class IXMLReader;
}

namespace quorvane {

class GBuildingsConfiguration : public virtual corvado::IReferenceCounted {
public:
    using TypeMap = std::map<corvado::CStringId, corvado::CSharedRef<GBuildingType>>;
    static constexpr const char* documentPath = "levels/common/BuildingsConfiguration.xml";

    GBuildingsConfiguration();
    ~GBuildingsConfiguration() override;
    GBuildingsConfiguration(const GBuildingsConfiguration&) = delete;
    GBuildingsConfiguration& operator=(const GBuildingsConfiguration&) = delete;

    // Replaces the whole catalogue with the types of a fresh reader's
    // "BuildingsConfiguration" document; the first "Building" of a name wins
    // (one without a Name is filed under the empty name). False, logged, with
    // the catalogue unchanged, for another root, a document that ends before
    // its closing tag or a property block that is refused; false without a
    // log line for a null reader.
    bool load(corvado::IXMLReader* reader);

    // Lent; null for an unknown name.
    const GBuildingType* findType(corvado::CStringId name) const;
    const TypeMap& getTypes() const { return types; }

private:
    TypeMap types;
};

} // namespace quorvane

#pragma once
// The upgrades catalogue: every shop upgrade by name id, read from
// "levels/common/UpgradesConfiguration.xml". Owned by the application and
// replaced whole by the developer reload, so whoever keeps a record or its
// modifier list holds a reference to it. Main thread.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "game/model/GUpgrade.h"

#include <map>

namespace corvado {
class IXMLReader;
}

namespace quorvane {

class GUpgradesConfiguration : public virtual corvado::IReferenceCounted {
public:
    using UpgradeMap = std::map<corvado::CStringId, corvado::CSharedRef<GUpgrade>>;
    static constexpr const char* documentPath = "levels/common/UpgradesConfiguration.xml";

    GUpgradesConfiguration();
    ~GUpgradesConfiguration() override;
    GUpgradesConfiguration(const GUpgradesConfiguration&) = delete;
    GUpgradesConfiguration& operator=(const GUpgradesConfiguration&) = delete;

    // Replaces the whole catalogue with the upgrades of a fresh reader's
    // "UpgradesConfiguration" document; the first "Upgrade" of a name wins.
    // False, logged, with the catalogue unchanged, for another root or a
    // document that ends before its closing tag; false without a log line for
    // a null reader.
    bool load(corvado::IXMLReader* reader);

    // Lent; null for an unknown name.
    GUpgrade* findUpgrade(corvado::CStringId name) const;
    // In name-id order.
    const UpgradeMap& getUpgrades() const { return upgrades; }

private:
    UpgradeMap upgrades;
};

} // namespace quorvane

/*
 * Parses the upgrades document into a map by name and answers lookups from it. load works on a
 * separate map and swaps it in only after the whole document was read, so a failure halfway leaves
 * the present catalogue as it was.
 */
#include "game/model/GUpgradesConfiguration.h"

#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "game/model/GXmlReading.h"

namespace quorvane {

using namespace corvado;

namespace {

constexpr const wchar_t* rootElement = L"UpgradesConfiguration";

bool readUpgrades(IXMLReader* reader, GUpgradesConfiguration::UpgradeMap& parsed)
{
    if (!moveToRootElement(reader, rootElement))
        return false;
    CXmlChildWalk children(reader);
    while (children.next()) {
        if (reader->getNodeName() != L"Upgrade") {
            if (!skipXmlElement(reader))
                return false;
            continue;
        }
        CSharedRef<GUpgrade> record(new GUpgrade());
        // read takes in the element up to its closing tag, so no skip follows as it does for other
        // elements.
        if (!record->read(reader))
            return false;
        // emplace keeps the record already filed under the name.
        parsed.emplace(record->name, record);
    }
    return !children.isTruncated();
}

} // namespace

GUpgradesConfiguration::GUpgradesConfiguration() = default;

GUpgradesConfiguration::~GUpgradesConfiguration() = default;

bool GUpgradesConfiguration::load(IXMLReader* reader)
{
    if (!reader)
        return false;
    UpgradeMap parsed;
    if (!readUpgrades(reader, parsed)) {
        logUnreadableDocument("Could not read the upgrades configuration; the catalogue is unchanged", rootElement);
        return false;
    }
    // The former records leave with parsed; one that somebody else still holds a reference to
    // lives on.
    upgrades.swap(parsed);
    return true;
}

GUpgrade* GUpgradesConfiguration::findUpgrade(CStringId name) const
{
    const auto found = upgrades.find(name);
    return found == upgrades.end() ? nullptr : found->second.get();
}

} // namespace quorvane

/*
 * Loads the building catalogue and looks types up by name. A load builds a complete new map beside
 * the present one and swaps it in only after the whole document was read, so a failed reload
 * leaves the old types in use. Pointers from findType are lent and can dangle after a successful
 * load unless the caller took a reference.
 */
#include "game/model/GBuildingsConfiguration.h"

#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "game/model/GXmlReading.h"

namespace quorvane {

using namespace corvado;

namespace {

constexpr const wchar_t* rootElement = L"BuildingsConfiguration";

bool readTypes(IXMLReader* reader, GBuildingsConfiguration::TypeMap& parsed)
{
    if (!moveToRootElement(reader, rootElement))
        return false;
    CXmlChildWalk children(reader);
    while (children.next()) {
        if (reader->getNodeName() != L"Building") {
            if (!skipXmlElement(reader))
                return false;
            continue;
        }
        CSharedRef<GBuildingType> record(new GBuildingType());
        // The record is filed after reading because its key, the name, is known only then.
        if (!record->read(reader))
            return false;
        // emplace keeps the record already filed under the name.
        parsed.emplace(record->name, record);
    }
    return !children.isTruncated();
}

} // namespace

GBuildingsConfiguration::GBuildingsConfiguration() = default;

GBuildingsConfiguration::~GBuildingsConfiguration() = default;

bool GBuildingsConfiguration::load(IXMLReader* reader)
{
    if (!reader)
        return false;
    TypeMap parsed;
    if (!readTypes(reader, parsed)) {
        logUnreadableDocument("Could not read the buildings configuration; the catalogue is unchanged", rootElement);
        return false;
    }
    // The old map moves into parsed and is released on return; records that others still hold
    // survive it.
    types.swap(parsed);
    return true;
}

const GBuildingType* GBuildingsConfiguration::findType(CStringId name) const
{
    const auto found = types.find(name);
    return found == types.end() ? nullptr : found->second.get();
}

} // namespace quorvane

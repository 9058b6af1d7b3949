/*
 * Fills one upgrade record from its XML element and then forces the numbers into range. read walks
 * the children once, in whatever order they come; repeated unlock elements add up, while a
 * repeated single value overwrites the earlier one. Only the two unlock arrays are emptied first,
 * so a number or text without an element keeps what it held.
 */
#include "game/model/GUpgrade.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "game/model/GPropertyFields.h"
#include "game/model/GXmlReading.h"

#include <limits>

namespace quorvane {

using namespace corvado;

namespace {

s32 intValue(const IXMLReader* reader) { return reader->getAttributeValueAsInt(core::stringw(L"Value"), 0); }

// The file counts features from 1. The lowest s32 stays itself, so a
// malformed index cannot wrap around to a large positive one.
s32 zeroBasedIndex(s32 fileIndex)
{
    // 1 becomes 0 and a missing index, read as 0, becomes -1; subtracting from the lowest value
    // would be signed overflow.
    return fileIndex == std::numeric_limits<s32>::min() ? fileIndex : fileIndex - 1;
}

template <class Value>
using SBound = SFieldBound<GUpgrade, Value>;

// The shop and the map compute with these (Level - 1, ObligatoryLevel - 1):
// bounded, so that no hostile value overflows there.
const SBound<s32> intBounds[] = {
    {"Price", &GUpgrade::price, 0, 2000000000},
    {"Level", &GUpgrade::level, 0, 1000000},
    // -1: none.
    {"ObligatoryLevel", &GUpgrade::obligatoryLevel, -1, 1000000},
};

} // namespace

GUpgrade::GUpgrade() : levelModifiers(new GLevelModifierList()) {}

GUpgrade::~GUpgrade() = default;

bool GUpgrade::read(IXMLReader* reader)
{
    if (!reader)
        return false;
    allowsBuilding.clear();
    allowsBuildingFeature.clear();
    CXmlChildWalk children(reader);
    while (children.next()) {
        const core::stringw& element = reader->getNodeName();
        if (element == L"LevelModifiers") {
            if (!levelModifiers->load(reader))
                return false;
            // The modifier list has read its own element, so the common skip below is left out for
            // it.
            continue;
        }
        if (element == L"Name") {
            name = readNameIdAttribute(reader, L"Value");
        } else if (element == L"Info") {
            info = reader->getAttributeValue(core::stringw(L"Value"));
        } else if (element == L"Price") {
            price = intValue(reader);
        } else if (element == L"Level") {
            level = intValue(reader);
        } else if (element == L"ObligatoryLevel") {
            obligatoryLevel = intValue(reader);
        } else if (element == L"AllowsBuilding") {
            allowsBuilding.push_back(readNameIdAttribute(reader, L"Value"));
        } else if (element == L"AllowsBuildingFeature") {
            allowsBuildingFeature.push_back(
                SUpgradeFeature{readNameIdAttribute(reader, L"Building"),
                                zeroBasedIndex(reader->getAttributeValueAsInt(core::stringw(L"FeatureIndex"), 0))});
        }
        if (!skipXmlElement(reader))
            return false;
    }
    // Done after the walk, because Level may come before Name and the warning quotes the name. A
    // return from inside the loop skips this step, so after a failed read the numbers may still be
    // out of range.
    boundFields(*this, intBounds, [this](const c8* key) {
        const core::stringc hint = core::stringc(key) + " of upgrade " + name.getString().c_str();
        CEngineLog::Instance().log("Upgrade value out of range, bounded", hint.c_str(), ELS_WARNING);
    });
    return !children.isTruncated();
}

} // namespace quorvane

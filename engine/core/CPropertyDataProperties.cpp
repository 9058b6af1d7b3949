/*
 * Implements a property value that wraps a whole property bag, so bags can nest. The real work is
 * passed to the bag: cloning, reading and writing its entries all call CProperties, while this
 * code adds the surrounding element and handles a missing bag. The depth argument is handed
 * through to the bag unchanged in both directions.
 */
#include "engine/core/CPropertyDataProperties.h"

#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyDataText.h"

namespace corvado {

namespace {

// One string serves as both the type name and the XML element name, so what writeXml puts out
// matches what readXml asks for.
const core::stringw& elementName()
{
    static const core::stringw name(L"properties");
    return name;
}

} // namespace

CSharedRef<CPropertyDataProperties> CPropertyDataProperties::create(CProperties* bag)
{
    return CSharedRef<CPropertyDataProperties>(new CPropertyDataProperties(bag));
}

// Shares the caller's bag rather than copying it, so changes made through either side are seen by
// both; clone is the way to get a separate one.
CPropertyDataProperties::CPropertyDataProperties(CProperties* bag) : properties(CSharedRef<CProperties>::share(bag)) {}

const core::stringw& CPropertyDataProperties::getTypeName() const { return elementName(); }

const core::stringw& CPropertyDataProperties::getClassName() const
{
    static const core::stringw name(L"CPropertyDataProperties");
    return name;
}

bool CPropertyDataProperties::isKindOf(s32 type) const { return type == typeId || type == EPT_NONE; }

CPropertyRef CPropertyDataProperties::clone() const
{
    CPropertyDataProperties* copy = new CPropertyDataProperties;
    // Without a bag the copy has none either.
    if (properties)
        copy->properties = properties->clone();
    return CPropertyRef(copy);
}

core::stringc CPropertyDataProperties::toString() const { return core::stringc(); }

void CPropertyDataProperties::fromString(const core::stringc&) {}

bool CPropertyDataProperties::interpolate(const IPropertyData*, IPropertyData*, f32) const { return false; }

bool CPropertyDataProperties::readXml(IXMLReader* reader, u32 depth)
{
    if (!reader)
        return false;
    // Content references inside a nested bag therefore read as empty.
    if (!properties)
        properties = CSharedRef<CProperties>(new CProperties(nullptr));
    return properties->readXml(reader, true, elementName(), depth);
}

bool CPropertyDataProperties::writeXml(IXMLWriter* writer, const core::stringc& name, u32 depth) const
{
    if (!writer)
        return false;
    // A missing bag counts as success, with no element written.
    if (!properties)
        return true;
    const core::stringw wideName = widenText(name);
    writer->writeElement(elementName().c_str(), false, L"Name", wideName.c_str());
    writer->writeLineBreak();
    const bool written = properties->writeXml(writer, false, elementName(), false, depth);
    // Written even when the bag reports failure, so the opened element is closed before the result
    // is returned.
    writer->writeClosingTag(elementName().c_str());
    return written;
}

} // namespace corvado

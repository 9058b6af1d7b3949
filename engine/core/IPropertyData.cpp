/*
 * Supplies the default behaviour of a typed value by routing everything through text. The wide
 * conversions wrap the virtual toString and fromString, and the XML methods go through the wide
 * pair, so a class that implements the narrow pair already has a document form. The free functions
 * at the end let callers convert a reference without testing it for null first.
 */
#include "engine/core/IPropertyData.h"

#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyDataText.h"

namespace corvado {

namespace {

const core::stringw& valueAttribute()
{
    static const core::stringw name(L"Value");
    return name;
}

} // namespace

const core::stringw& IPropertyData::getTypeName() const
{
    static const core::stringw name(L"none");
    return name;
}

const core::stringw& IPropertyData::getClassName() const
{
    static const core::stringw name(L"IPropertyData");
    return name;
}

s32 IPropertyData::getType() const { return EPT_NONE; }

bool IPropertyData::isKindOf(s32 type) const { return type == EPT_NONE; }

core::stringw IPropertyData::toStringW() const { return widenText(toString()); }

void IPropertyData::fromStringW(const core::stringw& text) { fromString(narrowText(text)); }

void IPropertyData::prepareInterpolation(const IPropertyData*) {}

bool IPropertyData::readXml(IXMLReader* reader, u32)
{
    if (!reader)
        return false;
    // A missing attribute comes back as an empty string, so the value is then parsed from empty
    // text and the result is still true.
    fromStringW(reader->getAttributeValue(valueAttribute()));
    return true;
}

bool IPropertyData::writeXml(IXMLWriter* writer, const core::stringc& name, u32) const
{
    if (!writer)
        return false;
    const core::stringw wideName = widenText(name);
    const core::stringw text = toStringW();
    // The element name comes from the virtual getTypeName, so an override there is enough to
    // change it.
    writer->writeElement(getTypeName().c_str(), true, L"Name", wideName.c_str(), L"Value", text.c_str());
    return true;
}

core::stringc propertyToString(const CPropertyRef& value) { return value ? value->toString() : core::stringc(); }

core::stringw propertyToStringW(const CPropertyRef& value) { return value ? value->toStringW() : core::stringw(); }

CStringId propertyToStringId(const CPropertyRef& value) { return value ? CStringId(value->toString()) : CStringId(); }

} // namespace corvado

/*
 * Implements a property value that holds a list of wide texts and stores it as XML, since the list
 * has no one-line text form. writeXml puts one child element per text inside a named parent, and
 * readXml walks such children to rebuild the list. Cloning and blending copy the whole list.
 */
#include "engine/core/CPropertyDataStringWArray.h"

#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyDataText.h"

namespace corvado {

CSharedRef<CPropertyDataStringWArray> CPropertyDataStringWArray::create(const core::array<core::stringw>& initial)
{
    return CSharedRef<CPropertyDataStringWArray>(new CPropertyDataStringWArray(initial));
}

CPropertyDataStringWArray::CPropertyDataStringWArray(const core::array<core::stringw>& initial) : value(initial) {}

const core::stringw& CPropertyDataStringWArray::getTypeName() const
{
    static const core::stringw name(L"stringwArray");
    return name;
}

const core::stringw& CPropertyDataStringWArray::getClassName() const
{
    static const core::stringw name(L"CPropertyDataStringWArray");
    return name;
}

bool CPropertyDataStringWArray::isKindOf(s32 type) const { return type == typeId || type == EPT_NONE; }

CPropertyRef CPropertyDataStringWArray::clone() const { return CPropertyRef(new CPropertyDataStringWArray(value)); }

core::stringc CPropertyDataStringWArray::toString() const { return core::stringc(); }

void CPropertyDataStringWArray::fromString(const core::stringc&) {}

bool CPropertyDataStringWArray::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    const CPropertyDataStringWArray* target = propertyCast<CPropertyDataStringWArray>(to);
    CPropertyDataStringWArray* result = propertyCast<CPropertyDataStringWArray>(out);
    // The negated test also turns away a NaN t, and out keeps its list.
    if (!target || !result || !(t >= 1.f))
        return false;
    result->value = target->value;
    return true;
}

bool CPropertyDataStringWArray::readXml(IXMLReader* reader, u32 depth)
{
    if (!reader)
        return false;
    // Reading replaces the list instead of adding to it; a null reader returns earlier and leaves
    // the old texts in place.
    value.clear();
    static const core::stringw itemName(L"stringw");
    CXmlChildWalk items(reader, depth, getTypeName().c_str());
    while (items.next()) {
        // Children with another name are skipped. The text is taken from the first attribute by
        // position, whatever its name, so a writer must keep Value first.
        if (reader->getNodeName() == itemName)
            value.push_back(reader->getAttributeValue(0));
    }
    return true;
}

bool CPropertyDataStringWArray::writeXml(IXMLWriter* writer, const core::stringc& name, u32) const
{
    if (!writer)
        return false;
    const core::stringw wideName = widenText(name);
    writer->writeElement(getTypeName().c_str(), false, L"Name", wideName.c_str());
    writer->writeLineBreak();
    // An empty list skips the loop and still gets its opening and closing tags, so it reads back
    // as an empty list.
    for (u32 i = 0; i < value.size(); ++i) {
        writer->writeElement(L"stringw", true, L"Value", value[i].c_str());
        writer->writeLineBreak();
    }
    writer->writeClosingTag(getTypeName().c_str());
    return true;
}

// Returns a copy, so the caller may change the result without touching the value.
core::array<core::stringw> propertyToStringWArray(const CPropertyRef& value)
{
    const CPropertyDataStringWArray* list = propertyCast<CPropertyDataStringWArray>(value);
    return list ? list->getValue() : core::array<core::stringw>();
}

} // namespace corvado

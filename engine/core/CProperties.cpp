#include "engine/core/CProperties.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CPropertyDataAtlasTexture.h"
#include "engine/core/CPropertyDataBool.h"
#include "engine/core/CPropertyDataColor.h"
#include "engine/core/CPropertyDataFactory.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataProperties.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/CPropertyDataStringWArray.h"
#include "engine/core/CPropertyDataVector2d.h"
#include "engine/core/CPropertyDataVector3d.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/TextUtils.h"

namespace corvado {

namespace {

const core::stringw& defaultElementName()
{
    static const core::stringw name(L"Properties");
    return name;
}

const core::stringw& nameAttribute()
{
    static const core::stringw name(L"Name");
    return name;
}

void logTooDeep(const core::stringw& elementName)
{
    CEngineLog::Instance().log("Properties nested too deeply", narrowText(elementName).c_str(), 2);
}

// Most bags (a node's, a player's) hold a few dozen entries at most: a search
// over them costs less than the index's two allocations an entry.
const size_t indexedFrom = 32;

} // namespace

void CProperties::SContent::add(const SEntry& entry)
{
    entries.push_back(entry);
    if (entries.size() <= indexedFrom)
        return;
    if (index.empty()) {
        for (size_t i = 0; i < entries.size(); ++i)
            index[*entries[i].name] = static_cast<s32>(i);
    } else {
        index[*entry.name] = static_cast<s32>(entries.size() - 1);
    }
}

s32 CProperties::SContent::find(const core::stringc& name) const
{
    if (entries.size() > indexedFrom) {
        const auto found = index.find(name);
        return found == index.end() ? -1 : found->second;
    }
    for (size_t i = entries.size(); i-- > 0;)
        if (*entries[i].name == name)
            return static_cast<s32>(i);
    return -1;
}

CProperties::CProperties(IContentResolver* owner) : manager(owner) {}

CProperties::~CProperties() = default;

void CProperties::add(const core::stringc& name, const CPropertyRef& value)
{
    content.add(SEntry{std::make_shared<const core::stringc>(name), value});
}

void CProperties::addShared(const CProperties& source, u32 index)
{
    if (index < source.content.entries.size())
        content.add(source.content.entries[index]);
}

void CProperties::set(const core::stringc& name, const CPropertyRef& value)
{
    const s32 at = indexOf(name);
    if (at < 0)
        add(name, value);
    else
        content.entries[static_cast<size_t>(at)].value = value;
}

s32 CProperties::indexOf(const core::stringc& name) const
{
    return content.find(name);
}

CPropertyRef CProperties::get(const core::stringc& name) const
{
    const s32 at = indexOf(name);
    return at < 0 ? CPropertyRef() : content.entries[static_cast<size_t>(at)].value;
}

CPropertyRef CProperties::getAt(u32 at) const
{
    return at < content.entries.size() ? content.entries[at].value : CPropertyRef();
}

const core::stringc& CProperties::getNameAt(u32 at) const
{
    return at < content.entries.size() ? *content.entries[at].name : emptyStringc();
}

void CProperties::setAt(u32 at, const CPropertyRef& value)
{
    if (at < content.entries.size())
        content.entries[at].value = value;
}

CSharedRef<CProperties> CProperties::clone() const
{
    CSharedRef<CProperties> copy(new CProperties(manager));
    copy->content.entries.reserve(content.entries.size());
    for (const SEntry& entry : content.entries)
        copy->content.entries.push_back(SEntry{entry.name, entry.value ? entry.value->clone() : CPropertyRef()});
    copy->content.index = content.index;
    return copy;
}

void CProperties::clear()
{
    // Move out first: a value's destructor may reach this bag again.
    SContent old;
    std::swap(old, content);
}

bool CProperties::readProperty(IXMLReader* reader, SContent& target, u32 depth) const
{
    const core::stringw typeName = reader->getNodeName();
    const core::stringw name = reader->getAttributeValue(nameAttribute());
    CPropertyRef value = CPropertyDataFactory::Instance().create(typeName, manager);
    if (value && !value->readXml(reader, depth + 1))
        return false;
    if (!name.empty())
        target.add(SEntry{std::make_shared<const core::stringc>(narrowText(name)), value});
    return true;
}

bool CProperties::readXml(IXMLReader* reader, bool checkName, const core::stringw& elementName, u32 depth)
{
    if (!reader)
        return false;
    const core::stringw& element = elementName.empty() ? defaultElementName() : elementName;
    if (depth > maxPropertiesDepth) {
        logTooDeep(element);
        return false;
    }
    if (checkName && reader->getNodeName() != element)
        return false;

    SContent parsed;
    CXmlChildWalk children(reader, depth, element.c_str());
    while (children.next()) {
        if (!readProperty(reader, parsed, depth))
            return false;
    }
    if (children.isTooDeep()) {
        logTooDeep(element);
        return false;
    }
    // A document that ends early keeps what it held so far.
    std::swap(parsed, content);
    return true;
}

bool CProperties::writeXml(IXMLWriter* writer, bool writeHeader, const core::stringw& elementName, bool enclose,
                           u32 depth) const
{
    if (!writer)
        return false;
    const core::stringw& element = elementName.empty() ? defaultElementName() : elementName;
    if (depth > maxPropertiesDepth) {
        logTooDeep(element);
        return false;
    }
    if (writeHeader)
        writer->writeXMLHeader();
    if (enclose) {
        writer->writeElement(element.c_str(), false);
        writer->writeLineBreak();
    }
    for (const SEntry& entry : content.entries) {
        if (!entry.value)
            continue;
        if (!entry.value->writeXml(writer, *entry.name, depth + 1))
            return false;
        writer->writeLineBreak();
    }
    if (enclose) {
        writer->writeClosingTag(element.c_str());
        writer->writeLineBreak();
    }
    return writer->isOk();
}

void CProperties::addInt(const core::stringc& name, s32 value) { add(name, CPropertyDataInt::create(value)); }
void CProperties::addBool(const core::stringc& name, bool value) { add(name, CPropertyDataBool::create(value)); }
void CProperties::addFloat(const core::stringc& name, f32 value) { add(name, CPropertyDataFloat::create(value)); }

void CProperties::addColor(const core::stringc& name, video::SColor value)
{
    add(name, CPropertyDataColor::create(value));
}

void CProperties::addVector2d(const core::stringc& name, const core::vector2df& value)
{
    add(name, CPropertyDataVector2d::create(value));
}

void CProperties::addVector3d(const core::stringc& name, const core::vector3df& value)
{
    add(name, CPropertyDataVector3d::create(value));
}

void CProperties::addString(const core::stringc& name, const core::stringc& value)
{
    add(name, CPropertyDataString::create(value));
}

void CProperties::addAtlasTexture(const core::stringc& name, AtlasTexture* texture, IContentResolver* owner)
{
    add(name, CPropertyDataAtlasTexture::create(texture, owner));
}

void CProperties::addStringWArray(const core::stringc& name, const core::array<core::stringw>& value)
{
    add(name, CPropertyDataStringWArray::create(value));
}

void CProperties::addNestedProperties(const core::stringc& name, CProperties* bag)
{
    add(name, CPropertyDataProperties::create(bag));
}

void CProperties::setInt(const core::stringc& name, s32 value) { set(name, CPropertyDataInt::create(value)); }
void CProperties::setBool(const core::stringc& name, bool value) { set(name, CPropertyDataBool::create(value)); }
void CProperties::setFloat(const core::stringc& name, f32 value) { set(name, CPropertyDataFloat::create(value)); }

void CProperties::setString(const core::stringc& name, const core::stringc& value)
{
    set(name, CPropertyDataString::create(value));
}

s32 CProperties::getInt(const core::stringc& name) const
{
    const CPropertyRef value = get(name);
    const CPropertyDataInt* number = propertyCast<CPropertyDataInt>(value);
    return number ? number->getValue() : 0;
}

bool CProperties::getBool(const core::stringc& name) const
{
    const CPropertyRef value = get(name);
    const CPropertyDataBool* flag = propertyCast<CPropertyDataBool>(value);
    return flag && flag->getValue();
}

core::stringc CProperties::getString(const core::stringc& name) const { return propertyToString(get(name)); }

} // namespace corvado

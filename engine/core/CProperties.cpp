/*
 * Holds named values in order and can borrow more from a fallback bag. Reads see the bag's own
 * entries first, then the fallback's entries whose names it lacks, with positions running on from
 * one to the other. Calls that change single entries first copy the borrowed ones in, while clear
 * and a successful readXml drop the fallback. Only the fallback's own entries are borrowed, not
 * those of a fallback it may have itself. The typed calls at the end wrap add, set and get.
 */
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
    CEngineLog::Instance().log("Properties nested too deeply", narrowText(elementName).c_str(), ELS_ERROR);
}

// Most bags (a node's, a player's) hold a few dozen entries at most: a search
// over them costs less than the index's two allocations an entry.
const size_t indexedFrom = 32;

// The name of an entry read from a document, null for an empty one. The short
// names read last are kept, per thread, and handed out again: a document of
// many bags with the same keys (a store of many players) holds each key once.
std::shared_ptr<const core::stringc> readEntryName(const core::stringw& name)
{
    struct SRecent {
        core::stringw wide;
        std::shared_ptr<const core::stringc> shared;
    };
    static thread_local SRecent recent[16];
    static thread_local u32 next = 0;
    if (name.empty())
        return nullptr;
    // A long name (a hostile document's) is not kept beyond its bag.
    if (name.size() > 64)
        return std::make_shared<const core::stringc>(narrowText(name));
    for (const SRecent& entry : recent) {
        if (entry.shared && entry.wide == name)
            return entry.shared;
    }
    // The slots are reused in turn, whatever was read last from them: the 17th new name takes the
    // first slot again. Bags that hold the replaced name keep it through their own shared pointer.
    SRecent& slot = recent[next];
    next = (next + 1) % 16;
    slot.wide = name;
    slot.shared = std::make_shared<const core::stringc>(narrowText(name));
    return slot.shared;
}

} // namespace

void CProperties::SContent::add(const SEntry& entry)
{
    entries.push_back(entry);
    if (entries.size() <= indexedFrom)
        return;
    // The 33rd entry builds the index for all entries at once; later ones add only themselves. A
    // repeated name overwrites its position, so the index leads to its last entry. find relies on
    // the index being complete above the same limit, so entries must be appended through add.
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
    // Searched from the back, so that a repeated name gives its last entry, just as the index
    // does.
    for (size_t i = entries.size(); i-- > 0;)
        if (*entries[i].name == name)
            return static_cast<s32>(i);
    return -1;
}

CProperties::CProperties(IContentResolver* owner) : manager(owner) {}

CProperties::~CProperties() = default;

void CProperties::setFallback(CProperties* bag)
{
    // A bag is not made its own fallback: it would have nothing to add and would hold a reference
    // to itself.
    fallback = bag == this ? CSharedRef<CProperties>() : CSharedRef<CProperties>::share(bag);
}

// Tells whether the fallback's entry at index shows through: its name must be missing here and
// must not occur earlier in the fallback. Needs a fallback and an index within its entries.
bool CProperties::readsFallbackAt(size_t index) const
{
    const std::vector<SEntry>& entries = fallback->content.entries;
    const core::stringc& name = *entries[index].name;
    if (content.find(name) >= 0)
        return false;
    for (size_t i = 0; i < index; ++i)
        if (*entries[i].name == name)
            return false;
    return true;
}

s32 CProperties::fallbackIndexAt(u32 at) const
{
    if (!fallback || at < content.entries.size())
        return -1;
    // Counts down over the visible entries only, as wanted is not touched for hidden ones. With
    // own entries a, b and a fallback of b, c, d, position 3 gives wanted 1: b is hidden, c brings
    // it to 0, and d is returned as index 2.
    size_t wanted = at - content.entries.size();
    const size_t count = fallback->content.entries.size();
    for (size_t i = 0; i < count; ++i)
        if (readsFallbackAt(i) && wanted-- == 0)
            return static_cast<s32>(i);
    return -1;
}

s32 CProperties::fallbackIndexOf(const core::stringc& name) const
{
    if (!fallback || content.find(name) >= 0)
        return -1;
    // Searched from the front, to agree with readsFallbackAt, which shows the first of a repeated
    // name.
    const std::vector<SEntry>& entries = fallback->content.entries;
    for (size_t i = 0; i < entries.size(); ++i)
        if (*entries[i].name == name)
            return static_cast<s32>(i);
    return -1;
}

void CProperties::takeFallback()
{
    if (!fallback)
        return;
    // The local reference keeps the other bag alive until its entries are copied.
    const CSharedRef<CProperties> from = std::move(fallback);
    content.entries.reserve(content.entries.size() + from->content.entries.size());
    // In order, the first of each name this bag lacks: as it reads them.
    for (const SEntry& entry : from->content.entries)
        if (content.find(*entry.name) < 0)
            content.add(entry);
}

void CProperties::add(const core::stringc& name, const CPropertyRef& value)
{
    // Done before the new entry is appended, so the borrowed entries keep their positions and the
    // new one comes last.
    takeFallback();
    content.add(SEntry{std::make_shared<const core::stringc>(name), value});
}

void CProperties::addShared(const CProperties& source, u32 index)
{
    // getCount includes the visible borrowed entries, so past this check a borrowed index of -1
    // can only mean one of the source's own entries.
    if (index >= source.getCount())
        return;
    const s32 borrowed = source.fallbackIndexAt(index);
    const SEntry& entry =
        borrowed < 0 ? source.content.entries[index] : source.fallback->content.entries[static_cast<size_t>(borrowed)];
    // Copied first: entry may be this bag's own or its fallback's.
    const SEntry shared = entry;
    takeFallback();
    content.add(shared);
}

void CProperties::set(const core::stringc& name, const CPropertyRef& value)
{
    // Afterwards a borrowed name is an own entry, so its value is replaced at the position it had,
    // and the fallback's entry keeps its value.
    takeFallback();
    const s32 at = content.find(name);
    if (at < 0)
        add(name, value);
    else
        content.entries[static_cast<size_t>(at)].value = value;
}

s32 CProperties::indexOf(const core::stringc& name) const
{
    const s32 own = content.find(name);
    const s32 borrowed = own < 0 ? fallbackIndexOf(name) : -1;
    if (borrowed < 0)
        return own;
    // The reverse of fallbackIndexAt: the own entries, plus the visible borrowed ones before the
    // match. With own a, b and a fallback of b, c, d, the name d is borrowed index 2; b is hidden
    // and c counts, so the result is 2 + 1 = 3.
    s32 at = static_cast<s32>(content.entries.size());
    for (s32 i = 0; i < borrowed; ++i)
        if (readsFallbackAt(static_cast<size_t>(i)))
            ++at;
    return at;
}

CPropertyRef CProperties::get(const core::stringc& name) const
{
    const s32 own = content.find(name);
    if (own >= 0)
        return content.entries[static_cast<size_t>(own)].value;
    const s32 borrowed = fallbackIndexOf(name);
    return borrowed < 0 ? CPropertyRef() : fallback->content.entries[static_cast<size_t>(borrowed)].value;
}

u32 CProperties::getCount() const
{
    // With a fallback this compares names for each of its entries on each call, so loops should
    // keep the count rather than ask again.
    u32 count = static_cast<u32>(content.entries.size());
    if (fallback)
        for (size_t i = 0; i < fallback->content.entries.size(); ++i)
            if (readsFallbackAt(i))
                ++count;
    return count;
}

CPropertyRef CProperties::getAt(u32 at) const
{
    if (at < content.entries.size())
        return content.entries[at].value;
    const s32 borrowed = fallbackIndexAt(at);
    return borrowed < 0 ? CPropertyRef() : fallback->content.entries[static_cast<size_t>(borrowed)].value;
}

const core::stringc& CProperties::getNameAt(u32 at) const
{
    if (at < content.entries.size())
        return *content.entries[at].name;
    const s32 borrowed = fallbackIndexAt(at);
    return borrowed < 0 ? emptyStringc() : *fallback->content.entries[static_cast<size_t>(borrowed)].name;
}

void CProperties::setAt(u32 at, const CPropertyRef& value)
{
    // Borrowed entries are appended in the order they were read, so at still means the same entry
    // afterwards. A position past the end changes no value, but the fallback has been taken over
    // by then.
    takeFallback();
    if (at < content.entries.size())
        content.entries[at].value = value;
}

CSharedRef<CProperties> CProperties::clone() const
{
    // The copy gets own and borrowed entries alike as its own and has no fallback, so later
    // changes to the fallback bag do not reach it.
    CSharedRef<CProperties> copy(new CProperties(manager));
    const u32 count = getCount();
    copy->content.entries.reserve(count);
    for (u32 i = 0; i < count; ++i) {
        const s32 borrowed = fallbackIndexAt(i);
        const SEntry& entry =
            borrowed < 0 ? content.entries[i] : fallback->content.entries[static_cast<size_t>(borrowed)];
        // The name's text is shared between both bags, while the value is cloned; an entry without
        // a value stays one.
        copy->content.add(SEntry{entry.name, entry.value ? entry.value->clone() : CPropertyRef()});
    }
    return copy;
}

void CProperties::clear()
{
    // Move out first: a value's destructor may reach this bag again.
    SContent old;
    std::swap(old, content);
    // The old entries are destroyed only on return, when the bag is already empty and without a
    // fallback.
    fallback.reset();
}

bool CProperties::readProperty(IXMLReader* reader, SContent& target, u32 depth) const
{
    // Both taken before the value's read moves the reader on.
    std::shared_ptr<const core::stringc> name = readEntryName(reader->getAttributeValue(nameAttribute()));
    CPropertyRef value = CPropertyDataFactory::Instance().create(reader->getNodeName(), manager);
    // When the factory gives no value for the element, the entry is still added, with a null value
    // that writeXml later leaves out. A value that fails to read fails the whole bag.
    if (value && !value->readXml(reader, depth + 1))
        return false;
    // An unnamed element is read and then discarded. No entry may have a null name, since the
    // lookups dereference it unchecked.
    if (name)
        target.add(SEntry{std::move(name), value});
    return true;
}

bool CProperties::readXml(IXMLReader* reader, bool checkName, const core::stringw& elementName, u32 depth)
{
    if (!reader)
        return false;
    const core::stringw& element = elementName.empty() ? defaultElementName() : elementName;
    // Values are read and written at depth + 1, so a bag nested in them meets this limit when the
    // depth is handed on, and its failure passes up through the bags around it.
    if (depth > maxPropertiesDepth) {
        logTooDeep(element);
        return false;
    }
    if (checkName && reader->getNodeName() != element)
        return false;

    // Read into a separate content, so that a failure at any child leaves this bag's entries and
    // fallback as they were.
    SContent parsed;
    CXmlChildWalk children(reader, depth, element.c_str());
    while (children.next()) {
        if (!readProperty(reader, parsed, depth))
            return false;
    }
    // The walk also ends when it gets too deep, so the loop's end alone does not mean success.
    if (children.isTooDeep()) {
        logTooDeep(element);
        return false;
    }
    // A document that ends early keeps what it held so far.
    std::swap(parsed, content);
    // From here on the bag shows the document's entries alone; a name missing from it is no longer
    // answered by the fallback.
    fallback.reset();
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
    // One index runs over both lists: with 2 own entries, i = 3 is the fallback's entry 1. Hidden
    // borrowed entries are passed over, so each is written under the same rule by which it is
    // read, and reading the result back needs no fallback.
    const size_t borrowed = fallback ? fallback->content.entries.size() : 0;
    for (size_t i = 0; i < content.entries.size() + borrowed; ++i) {
        const bool own = i < content.entries.size();
        if (!own && !readsFallbackAt(i - content.entries.size()))
            continue;
        const SEntry& entry = own ? content.entries[i] : fallback->content.entries[i - content.entries.size()];
        if (!entry.value)
            continue;
        // Returns at once, so the writer keeps what it was given up to here, without the closing
        // tag.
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

// These append even when the name exists: after adding "a" as 1 and then as 2, the bag holds two
// entries and get finds the 2.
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

// These replace instead: setting "a" to 1 and then to 2 leaves one entry, in its first position.
void CProperties::setInt(const core::stringc& name, s32 value) { set(name, CPropertyDataInt::create(value)); }
void CProperties::setBool(const core::stringc& name, bool value) { set(name, CPropertyDataBool::create(value)); }
void CProperties::setFloat(const core::stringc& name, f32 value) { set(name, CPropertyDataFloat::create(value)); }

void CProperties::setString(const core::stringc& name, const core::stringc& value)
{
    set(name, CPropertyDataString::create(value));
}

s32 CProperties::getInt(const core::stringc& name) const
{
    // The reference is held in a local while the pointer from the cast is used. A null cast gives
    // 0, which the caller cannot tell from a stored 0; getBool gives false in the same way.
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

/*
 * Writes a stored bag of named values into a node through the node's property table. Bag entries
 * are matched to table positions by name, and the index list is kept beside the names it was built
 * from, so later applies reuse it until those names differ. setTarget, readXml and setPropertyBag
 * throw this cache away and rebuild it, while setTime checks it again before it applies anything.
 * The target is a plain pointer, held only while setTime works.
 */
#include "engine/core/SetProps.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CProperties.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/SPropertyDescriptor.h"

namespace corvado {

SetProps::SetProps() : target(nullptr), properties(new CProperties())
{
    setPeriodMs(1);
}

SetProps::~SetProps() = default;

void SetProps::setTarget(BaseNode* node)
{
    target = node;
    mappedNames.clear();
    propertyIndex.clear();
    refreshMapping();
}

void SetProps::refreshMapping()
{
    const u32 count = properties ? properties->getCount() : 0;
    // Only names and their order count: a changed value keeps the indices valid. Without a target
    // the mapping is always rebuilt.
    bool same = target && mappedNames.size() == count;
    for (u32 n = 0; same && n < count; ++n)
        same = mappedNames[n] == properties->getNameAt(n);
    if (same)
        return;
    mapBagToTarget(properties.get(), target, propertyIndex);
    mappedNames.clear();
    for (u32 n = 0; n < propertyIndex.size(); ++n)
        mappedNames.push_back(properties->getNameAt(n));
}

void SetProps::setTime(s32 ms, bool apply)
{
    if (!apply || !target || !properties)
        return;
    refreshMapping();
    // Held: a setter may run code that replaces the bag or the target.
    const CSharedRef<CProperties> bag = properties;
    BaseNode* node = target;
    const CKeepAlive heldNode(node);
    // The picture changes only where a value read back after its setter
    // differs from the one read before (or cannot be read).
    bool changed = false;
    // Copied because a setter may lead to setTarget or setPropertyBag, which clear propertyIndex
    // under the loop.
    const std::vector<s32> index = propertyIndex;
    u32 n = 0;
    for (; n < index.size() && n < bag->getCount() && target == node; ++n) {
        if (index[n] < 0)
            continue;
        const CPropertyTable& table = node->getPropertyTable();
        const SPropertyDescriptor::Getter getter =
            static_cast<u32>(index[n]) < table.size() ? table[static_cast<u32>(index[n])].getter : nullptr;
        // Once a change is known, the reads are skipped but the remaining values are still
        // applied.
        const CPropertyRef before = getter && !changed ? getter(*node) : CPropertyRef();
        applyToTarget(node, index[n], bag->getAt(n));
        if (changed)
            continue;
        const CPropertyRef after = getter ? getter(*node) : CPropertyRef();
        changed = !before || !after || !after->sameValue(before.get());
    }
    // An early exit leaves the comparison incomplete, so the node is marked anyway. With three
    // mapped entries and a target replaced by the first setter, n stops at 1, below 3.
    if (changed || n < index.size())
        node->markChanged();
}

bool SetProps::readXml(IXMLReader* reader, IContentResolver* contentManager, const core::stringw& elementName)
{
    if (!reader)
        return false;
    // Parsed into a fresh bag, so a failed read leaves the old values and their mapping in place.
    CSharedRef<CProperties> bag(new CProperties(contentManager));
    if (!bag->readXml(reader, true, elementName)) {
        CEngineLog::Instance().log("Could not read the values of a SetProps", narrowText(elementName).c_str(), ELS_ERROR);
        return false;
    }
    properties = bag;
    mappedNames.clear();
    propertyIndex.clear();
    refreshMapping();
    return true;
}

bool SetProps::writeXml(IXMLWriter* writer, const core::stringw& elementName) const
{
    if (!writer)
        return false;
    writeOpeningElement(writer, elementName);
    if (properties && properties->getCount() > 0 && !properties->writeXml(writer, false, elementName, false))
        return false;
    writer->writeClosingTag(elementName.c_str());
    writer->writeLineBreak();
    return writer->isOk();
}

Base* SetProps::clone(BaseNode* target, SceneManager* manager) const
{
    SetProps* copy = new SetProps();
    copyBaseTo(*copy);
    if (properties)
        copy->properties = properties->clone();
    return copy;
}

void SetProps::setPropertyBag(CProperties* bag)
{
    properties = bag ? CSharedRef<CProperties>::share(bag) : CSharedRef<CProperties>(new CProperties());
    mappedNames.clear();
    propertyIndex.clear();
    refreshMapping();
}

} // namespace corvado

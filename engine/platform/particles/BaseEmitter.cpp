/*
 * Holds an emitter's name and its two ranges, and moves them to and from XML by way of a
 * CProperties bag. Reading ends in setProperties and writing starts from getProperties, while
 * clone goes through copyFrom. The timer side is only attached and detached here: onTimer does no
 * work of its own.
 */
#include "engine/platform/particles/BaseEmitter.h"

#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyBinding.h"
#include "engine/platform/particles/EmitterProperties.h"

#include <vector>

namespace corvado {

namespace {

// Shared by the constructor and getProperties, so a new emitter and the saving code agree on what
// counts as default. A change here affects both.
const core::vector2df defaultPPSRange(10.f, 10.f);
const core::vector2df defaultLifeTimeRange(2000.f, 3000.f);

const wchar_t* const emitterElement = L"ParticleEmitter";
const wchar_t* const propertiesElement = L"Properties";

} // namespace

BaseEmitter::BaseEmitter(const CContentKey& key)
    : IContent(key), ppsRange(defaultPPSRange), lifeTimeRange(defaultLifeTimeRange), emitPosition(0.f, 0.f),
      particles(nullptr)
{
    // Sets the period only; the callback gets its manager later, from setTimersManager.
    setPeriodMs(30);
}

// The callback leaves its manager in ~CTimerCallback.
BaseEmitter::~BaseEmitter() = default;

// The table is built on the first call and reused afterwards. Its names match those in
// getProperties and setProperties and have to be kept in step with them.
const CPropertyTable& BaseEmitter::getClassPropertyTable()
{
    static const CPropertyTable& table = makePropertyTable(emptyPropertyTable(), {
        bindField<&BaseEmitter::name>("Name"),
        bindField<&BaseEmitter::ppsRange>("PPSRange"),
        bindField<&BaseEmitter::lifeTimeRange>("LifeTimeRange"),
    });
    return table;
}

const wchar_t* BaseEmitter::getTypeName() const
{
    return staticClassName();
}

const wchar_t* BaseEmitter::getClassName() const
{
    return staticClassName();
}

s32 BaseEmitter::getType() const
{
    return typeId;
}

bool BaseEmitter::isKindOf(s32 id) const
{
    return id == typeId;
}

// The copy shares the content key but starts with no particles and its emit position at the
// origin, since copyFrom takes over just the name and the ranges.
IContent* BaseEmitter::clone()
{
    BaseEmitter* made = new BaseEmitter(getContentKey());
    made->copyFrom(this);
    return made;
}

bool BaseEmitter::setTimersManager(CTimersManager* manager)
{
    setManager(manager);
    return true;
}

void BaseEmitter::stopEmitting()
{
    setManager(nullptr);
}

bool BaseEmitter::onTimer(u32)
{
    return true;
}

void BaseEmitter::copyFrom(const BaseEmitter* other)
{
    if (!other || other == this)
        return;
    name = other->name;
    ppsRange = other->ppsRange;
    lifeTimeRange = other->lifeTimeRange;
}

void BaseEmitter::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    // An empty name is left out of the bag, and setProperties then keeps whatever name the target
    // already has.
    if (!name.empty())
        bag->addString("Name", name);
    emitterprops::addUnlessDefault(*bag, "PPSRange", ppsRange, defaultPPSRange);
    emitterprops::addUnlessDefault(*bag, "LifeTimeRange", lifeTimeRange, defaultLifeTimeRange);
}

void BaseEmitter::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    const CPropertyRef nameValue = bag->get("Name");
    if (nameValue)
        name = propertyToString(nameValue);
    emitterprops::readIfPresent(*bag, "PPSRange", ppsRange);
    emitterprops::readIfPresent(*bag, "LifeTimeRange", lifeTimeRange);
}

// Bags are collected first and applied only once the whole element has been read, so a failure
// part way leaves the emitter unchanged. Several property elements are applied in document order,
// so the last name given wins. Other child elements are skipped.
bool BaseEmitter::readXml(IXMLReader* reader, u32 depth)
{
    if (!reader)
        return false;
    std::vector<CSharedRef<CProperties>> bags;
    CXmlChildWalk children(reader, depth);
    while (children.next()) {
        if (reader->getNodeName() != propertiesElement)
            continue;
        CSharedRef<CProperties> bag(new CProperties(emitterprops::contentResolverOf(getContentKey())));
        if (!bag->readXml(reader, true))
            return false;
        bags.push_back(bag);
    }
    // The reader stands on the element's end, or on the element itself when
    // it closes itself: either way it must bear the emitter's name.
    if (!children.isComplete() || reader->getNodeName() != emitterElement)
        return false;
    for (const CSharedRef<CProperties>& bag : bags)
        setProperties(bag.get());
    return true;
}

bool BaseEmitter::writeXml(IXMLWriter* writer) const
{
    if (!writer)
        return false;
    writer->writeElement(emitterElement, false, L"Type", getTypeName());
    writer->writeLineBreak();
    CSharedRef<CProperties> bag(new CProperties(emitterprops::contentResolverOf(getContentKey())));
    getProperties(bag.get());
    if (!bag->writeXml(writer))
        return false;
    writer->writeClosingTag(emitterElement);
    writer->writeLineBreak();
    // The single check of the writer's state, standing in for tests after each write above.
    return writer->isOk();
}

} // namespace corvado

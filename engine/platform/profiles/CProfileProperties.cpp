/*
 * Keeps one profile's values in a property bag and moves them to and from XML for the manager.
 * Reading replaces the bag from a "Parameters" element, whether the reader stands on it or on its
 * parent. Filling adds only entries whose names are missing, so existing values win, and saving
 * goes back through the owner.
 */
#include "engine/platform/profiles/CProfileProperties.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/platform/profiles/CProfileManager.h"

namespace corvado {

namespace {

const core::stringw& parametersName()
{
    static const core::stringw name(L"Parameters");
    return name;
}

} // namespace

CProfileProperties::CProfileProperties(CProfileManager* manager, const core::stringw& profileName)
    : name(profileName), owner(manager)
{
}

CProfileProperties::~CProfileProperties() = default;

bool CProfileProperties::onChanged()
{
    return owner && owner->saveProfile(this);
}

void CProfileProperties::fillMissingFrom(const CProperties& other)
{
    // The sum is an upper bound: 3 entries here and 5 there reserve 8, though shared names may
    // leave fewer.
    reserve(getCount() + other.getCount());
    for (u32 i = 0; i < other.getCount(); ++i) {
        const core::stringc& key = other.getNameAt(i);
        if (indexOf(key) < 0)
            addShared(other, i);
    }
}

bool CProfileProperties::readParameters(IXMLReader* reader)
{
    if (!reader || reader->getNodeType() != EXN_ELEMENT)
        return false;
    if (reader->getNodeName() == parametersName())
        return readXml(reader, true, parametersName());

    // On the enclosing element: its own "Parameters" child, read to the
    // enclosing element's end so that the caller's walk goes on after it.
    CXmlChildWalk children(reader, 1);
    bool found = false;
    while (children.next()) {
        // The first "Parameters" child wins; later ones are passed over while the loop goes on to
        // the enclosing element's end.
        if (found || reader->getNodeName() != parametersName())
            continue;
        if (!readXml(reader, true, parametersName()))
            return false;
        found = true;
    }
    if (children.isTooDeep()) {
        CEngineLog::Instance().log("Profile nested too deeply", ELS_ERROR);
        return false;
    }
    // Cut short after its parameters: the caller's walk finds the end missing.
    if (!children.isComplete())
        return found;
    // Reached only after a complete walk, so an element cut short does not empty the bag.
    if (!found)
        clear();
    return true;
}

bool CProfileProperties::writeParameters(IXMLWriter* writer) const
{
    return writer && writeXml(writer, false, parametersName(), true);
}

} // namespace corvado

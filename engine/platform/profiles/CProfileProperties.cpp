#include "engine/platform/profiles/CProfileProperties.h"

#include "engine/core/CEngineLog.h"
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

    // On the enclosing element: its own "Parameters" child, skipping the
    // indentation and anything else it holds.
    if (!reader->isEmptyElement()) {
        u32 depth = 0;
        bool closed = false;
        while (!closed && reader->read()) {
            const EXMLNodeType type = reader->getNodeType();
            if (type == EXN_ELEMENT) {
                if (depth == 0 && reader->getNodeName() == parametersName())
                    return readXml(reader, true, parametersName());
                if (!reader->isEmptyElement() && ++depth > maxPropertiesDepth) {
                    CEngineLog::Instance().log("Profile nested too deeply", 2);
                    return false;
                }
            } else if (type == EXN_ELEMENT_END) {
                if (depth == 0)
                    closed = true;
                else
                    --depth;
            }
        }
        if (!closed)
            return false;
    }
    clear();
    return true;
}

bool CProfileProperties::writeParameters(IXMLWriter* writer) const
{
    return writer && writeXml(writer, false, parametersName(), true);
}

} // namespace corvado

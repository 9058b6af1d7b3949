#include "game/model/GBuildingFeature.h"

#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "game/model/GXmlReading.h"

namespace quorvane {

using namespace corvado;

bool GBuildingFeature::read(IXMLReader* reader)
{
    if (!reader)
        return false;
    buttonName = readNameIdAttribute(reader, L"ButtonName");
    durationTime = reader->getAttributeValueAsInt(core::stringw(L"DurationTime"), 15000);
    rechargeTime = reader->getAttributeValueAsInt(core::stringw(L"RechargeTime"), durationTime);
    moneyCost = reader->getAttributeValueAsFloat(core::stringw(L"MoneyCost"), 0.f);
    name = reader->getAttributeValue(core::stringw(L"Name"));
    infoText = reader->getAttributeValue(core::stringw(L"InfoText"));
    buttonInfoText = reader->getAttributeValue(core::stringw(L"ButtonInfoText"));

    CXmlChildWalk children(reader);
    while (children.next()) {
        const core::stringw& element = reader->getNodeName();
        if (element == L"LevelModifiers") {
            CSharedRef<GLevelModifierList> list(new GLevelModifierList());
            if (!list->load(reader))
                return false;
            levelModifiers = list;
            continue;
        }
        if (element == L"Feature")
            featureTypes.push_back(readNameIdAttribute(reader, L"Type"));
        if (!skipXmlElement(reader))
            return false;
    }
    return !children.isTruncated();
}

} // namespace quorvane

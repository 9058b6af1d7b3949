/*
 * Reads one active feature from XML: first the attributes, whose numbers are then bounded, then
 * the child elements up to the closing tag. A false answer means the input broke off, and the
 * record may then be partly filled.
 */
#include "game/model/GBuildingFeature.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "game/model/GPropertyFields.h"
#include "game/model/GXmlReading.h"

namespace quorvane {

using namespace corvado;

namespace {

template <class Value>
using SBound = SFieldBound<GBuildingFeature, Value>;

// In milliseconds; the upper limit is a little under 28 hours.
const SBound<s32> timeBounds[] = {
    {"DurationTime", &GBuildingFeature::durationTime, 0, 100000000},
    {"RechargeTime", &GBuildingFeature::rechargeTime, 0, 100000000},
};

const SBound<f32> costBounds[] = {
    {"MoneyCost", &GBuildingFeature::moneyCost, 0.f, 1e12f},
};

// The warning names the feature by its button, so buttonName must be read before this is called.
void boundFeatureValues(GBuildingFeature& feature)
{
    const auto warn = [&feature](const c8* key) {
        const core::stringc hint = core::stringc(key) + " of feature " + feature.buttonName.getString().c_str();
        CEngineLog::Instance().log("Feature value out of range, bounded", hint.c_str(), ELS_WARNING);
    };
    boundFields(feature, timeBounds, warn);
    boundFields(feature, costBounds, warn);
}

} // namespace

bool GBuildingFeature::read(IXMLReader* reader)
{
    if (!reader)
        return false;
    buttonName = readNameIdAttribute(reader, L"ButtonName");
    durationTime = reader->getAttributeValueAsInt(core::stringw(L"DurationTime"), 15000);
    // Falls back on the duration as read, before any bounding: a DurationTime of 20000 alone gives
    // a recharge of 20000 as well.
    rechargeTime = reader->getAttributeValueAsInt(core::stringw(L"RechargeTime"), durationTime);
    moneyCost = reader->getAttributeValueAsFloat(core::stringw(L"MoneyCost"), 0.f);
    boundFeatureValues(*this);
    name = reader->getAttributeValue(core::stringw(L"Name"));
    infoText = reader->getAttributeValue(core::stringw(L"InfoText"));
    buttonInfoText = reader->getAttributeValue(core::stringw(L"ButtonInfoText"));

    CXmlChildWalk children(reader);
    while (children.next()) {
        const core::stringw& element = reader->getNodeName();
        if (element == L"LevelModifiers") {
            // Loaded into a new list first, so a failed load leaves levelModifiers as it was.
            CSharedRef<GLevelModifierList> list(new GLevelModifierList());
            if (!list->load(reader))
                return false;
            levelModifiers = list;
            continue;
        }
        // Reading the attribute does not move past the element, so a "Feature" goes on to the skip
        // below like an unknown element does.
        if (element == L"Feature")
            featureTypes.push_back(readNameIdAttribute(reader, L"Type"));
        if (!skipXmlElement(reader))
            return false;
    }
    return !children.isTruncated();
}

} // namespace quorvane

/*
 * Fills a building record from XML and answers what it costs and yields on a given level. The
 * tables pair each property name with a member, and read passes every "Properties" block to
 * applyProperties, which runs the tables over the record and then bounds the numbers. Modifiers
 * and features are read by their own classes and attached here. The getters leave the stored
 * values untouched and work out the level's figure at each call, so a changed configuration shows
 * at the next call.
 */
#include "game/model/GBuildingType.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataVector2d.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GNumbers.h"
#include "game/model/GPropertyFields.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

using namespace corvado;

namespace {

template <class Field>
using SFieldBinding = SPropertyField<GBuildingType, Field>;

// A new whole-number property needs a row here and, if its range matters, one in intBounds.
// ProvidedService has no row there because read reduces it to 4, 5 or 0 itself.
const SFieldBinding<s32> intFields[] = {
    {"Level", &GBuildingType::level},
    {"Type", &GBuildingType::type},
    {"ProvidedService", &GBuildingType::providedService},
    {"BuildWorkersCost", &GBuildingType::buildWorkersCost},
    {"RepairWorkersCost", &GBuildingType::repairWorkersCost},
    {"DestroyWorkersCost", &GBuildingType::destroyWorkersCost},
    {"GuestsCount", &GBuildingType::guestsCount},
};

const SFieldBinding<f32> floatFields[] = {
    {"PreviewScale", &GBuildingType::previewScale},
    {"BuildTime", &GBuildingType::buildTime},
    {"RepairTime", &GBuildingType::repairTime},
    {"DestroyTime", &GBuildingType::destroyTime},
    {"ServeAreaIncomeBonus", &GBuildingType::serveAreaIncomeBonus},
    {"ServeTime", &GBuildingType::serveTime},
    {"ServeIncome", &GBuildingType::serveIncome},
    {"ServeBoostedIncome", &GBuildingType::serveBoostedIncome},
    {"Income", &GBuildingType::income},
    {"SellPrice", &GBuildingType::sellPrice},
    {"Cost", &GBuildingType::cost},
    {"BrokenServeAreaIncomeBonus", &GBuildingType::brokenServeAreaIncomeBonus},
    {"BuildMaterialsCost", &GBuildingType::buildMaterialsCost},
    {"RepairMaterialsCost", &GBuildingType::repairMaterialsCost},
};

const SFieldBinding<core::vector2df> vectorFields[] = {
    {"ServeArea", &GBuildingType::serveArea},
    {"BoostedServeArea", &GBuildingType::boostedServeArea},
};

// These become ids rather than text. Name is among them, and applyProperties depends on it being
// set before any warning is written.
const SFieldBinding<CStringId> nameFields[] = {
    {"BuiltSoundCueName", &GBuildingType::builtSoundCue},
    {"SelectedSoundCueName", &GBuildingType::selectedSoundCue},
    {"Name", &GBuildingType::name},
    {"NextLevelName", &GBuildingType::nextLevelName},
    {"ButtonTemplate", &GBuildingType::buttonTemplate},
};

const SFieldBinding<core::stringw> wideTextFields[] = {
    {"Description", &GBuildingType::description},
    {"FullDescription", &GBuildingType::fullDescription},
};

template <class Value>
using SBound = SFieldBound<GBuildingType, Value>;

// What a catalogue record may hold; beyond, or not a number, a value is
// bounded with a warning naming the field and the type.
const SBound<s32> intBounds[] = {
    {"Level", &GBuildingType::level, 0, 1000},
    {"Type", &GBuildingType::type, 0, 1000},
    {"BuildWorkersCost", &GBuildingType::buildWorkersCost, 0, 1000000},
    {"RepairWorkersCost", &GBuildingType::repairWorkersCost, 0, 1000000},
    {"DestroyWorkersCost", &GBuildingType::destroyWorkersCost, 0, 1000000},
    {"GuestsCount", &GBuildingType::guestsCount, 0, 1000000},
};

// Each row gives the lowest and highest value kept: a PreviewScale of 250 becomes 100 and a
// BuildTime of -5 becomes 0. Incomes and bonuses may be negative, while prices, costs and times
// start at 0.
const SBound<f32> floatBounds[] = {
    {"PreviewScale", &GBuildingType::previewScale, 0.f, 100.f},
    {"BuildTime", &GBuildingType::buildTime, 0.f, 1e8f},
    {"RepairTime", &GBuildingType::repairTime, 0.f, 1e8f},
    {"DestroyTime", &GBuildingType::destroyTime, 0.f, 1e8f},
    {"ServeAreaIncomeBonus", &GBuildingType::serveAreaIncomeBonus, -1e6f, 1e6f},
    {"ServeTime", &GBuildingType::serveTime, 0.f, 1e8f},
    {"ServeIncome", &GBuildingType::serveIncome, -1e9f, 1e9f},
    {"ServeBoostedIncome", &GBuildingType::serveBoostedIncome, -1e9f, 1e9f},
    {"Income", &GBuildingType::income, -1e9f, 1e9f},
    {"SellPrice", &GBuildingType::sellPrice, 0.f, 1e12f},
    {"Cost", &GBuildingType::cost, 0.f, 1e12f},
    {"BrokenServeAreaIncomeBonus", &GBuildingType::brokenServeAreaIncomeBonus, -1e6f, 1e6f},
    {"BuildMaterialsCost", &GBuildingType::buildMaterialsCost, 0.f, 1e9f},
    {"RepairMaterialsCost", &GBuildingType::repairMaterialsCost, 0.f, 1e9f},
};

// Width and height have their own limits, the first pair being the lowest and the second the
// highest.
const SBound<core::vector2df> vectorBounds[] = {
    {"ServeArea", &GBuildingType::serveArea, {0.f, 0.f}, {1e5f, 1e5f}},
    {"BoostedServeArea", &GBuildingType::boostedServeArea, {0.f, 0.f}, {1e5f, 1e5f}},
};

// One warning a field, naming it and the building type.
class GFieldWarning {
public:
    // Keeps the text pointer and a reference to the record without copying either, so the object
    // must not outlive them; applyProperties uses it only as a local.
    GFieldWarning(const c8* text, const GBuildingType& record) : what(text), type(record) {}
    void operator()(const c8* key) const
    {
        // The type's name is read when the warning is written, not when the object is made.
        CEngineLog::Instance().log(
            what, (core::stringc(key) + " of building " + type.name.getString().c_str()).c_str(), ELS_WARNING);
    }

private:
    const c8* what;
    const GBuildingType& type;
};

// A workers cost less the level's WorkersCostA: at least 1 worker.
s32 lessWorkersCostA(s32 cost, const GLevelConfiguration* configuration)
{
    if (!configuration)
        return cost;
    // A cost of 5 less 1.5 is 3.5 and gives 3; a cost of 2 less 4 is -2 and gives 1. A stored cost
    // of 0 also becomes 1 here, but stays 0 without a configuration.
    return std::max(1, truncatedToS32(static_cast<f32>(cost) - configuration->modifierValues.workersCostA));
}

} // namespace

f32 GBuildingType::getBuildMaterialsCost(const GLevelConfiguration*) const
{
    return buildMaterialsCost;
}

s32 GBuildingType::getBuildWorkersCost(const GLevelConfiguration* configuration) const
{
    return lessWorkersCostA(buildWorkersCost, configuration);
}

f32 GBuildingType::getRepairMaterialsCost(const GLevelConfiguration*) const
{
    return repairMaterialsCost;
}

s32 GBuildingType::getRepairWorkersCost(const GLevelConfiguration*) const
{
    return repairWorkersCost;
}

s32 GBuildingType::getDestroyWorkersCost(const GLevelConfiguration* configuration) const
{
    return lessWorkersCostA(destroyWorkersCost, configuration);
}

s32 GBuildingType::getGuestsCount(const GLevelConfiguration* configuration) const
{
    if (!configuration || type != EBK_HOTEL)
        return guestsCount;
    // Adding 0.5 before floor rounds to the nearest whole number: 5 guests times 1.5 is 7.5, then
    // 8.0, and gives 8, while 5 times 1.25 is 6.25, then 6.75, and gives 6.
    return truncatedToS32(std::floor(static_cast<f32>(guestsCount) * configuration->modifierValues.guestsCountM + 0.5f));
}

f32 GBuildingType::getServeAreaIncomeBonus(const GBuildingNode* building) const
{
    // The operation is tested before the condition, so a broken building under repair gives 0 and
    // not its broken bonus. A null building gives 0 too.
    if (!building || building->getOperationState() != EBO_NONE)
        return 0.f;
    return building->getCondition() != EBC_NONE ? brokenServeAreaIncomeBonus : serveAreaIncomeBonus;
}

void GBuildingType::applyProperties(const CProperties& bag)
{
    // The name first: the warnings name the type.
    applyNameFields(bag, *this, nameFields);
    const GFieldWarning mistyped("Building value of another type, read as 0", *this);
    applyTypedFields<CPropertyDataInt>(bag, *this, intFields, mistyped);
    applyTypedFields<CPropertyDataFloat>(bag, *this, floatFields, mistyped);
    applyTypedFields<CPropertyDataVector2d>(bag, *this, vectorFields, mistyped);
    const GFieldWarning bounded("Building value out of range, bounded", *this);
    // Bounding takes no bag: it goes over the listed members of the whole record, after all
    // numbers are in, so values kept from an earlier block are checked again.
    boundFields(*this, intBounds, bounded);
    boundFields(*this, floatBounds, bounded);
    boundFields(*this, vectorBounds, bounded);
    applyWideTextFields(bag, *this, wideTextFields);
    // displayName is a narrow string, which neither the name table nor the wide text table can
    // hold, so it is taken by hand.
    const CPropertyRef shownName = bag.get("DisplayName");
    if (shownName)
        displayName = shownName->toString();
}

bool GBuildingType::read(IXMLReader* reader)
{
    if (!reader)
        return false;
    // The children may come in any order and may repeat. Later "Properties" blocks overwrite the
    // fields they name, a later "LevelModifiers" replaces the list, and each "ActiveFeature" is
    // added at the end. A false return leaves the record partly filled, so the caller has to
    // discard it.
    CXmlChildWalk children(reader);
    while (children.next()) {
        const core::stringw& element = reader->getNodeName();
        if (element == L"Properties") {
            CSharedRef<CProperties> bag(new CProperties());
            if (!bag->readXml(reader))
                return false;
            applyProperties(*bag);
        } else if (element == L"LevelModifiers") {
            // Loaded into a local first, so levelModifiers never points to a list whose reading
            // failed.
            CSharedRef<GLevelModifierList> list(new GLevelModifierList());
            if (!list->load(reader))
                return false;
            levelModifiers = list;
        } else if (element == L"ActiveFeature") {
            GBuildingFeature feature;
            if (!feature.read(reader))
                return false;
            activeFeatures.push_back(feature);
        } else if (!skipXmlElement(reader)) {
            return false;
        }
    }
    // The loop also ends when the input stops early, and only this test tells that from a proper
    // closing tag.
    if (children.isTruncated())
        return false;
    // These two corrections wait until all children are read, because a later "Properties" block
    // could still change the fields.
    if (providedService != 4 && providedService != 5)
        providedService = 0;
    // Both sides must be 0: with a ServeArea of 300 by 200, a boosted area of (0, 0) becomes 300
    // by 200, but (0, 50) is kept as given.
    if (boostedServeArea.X == 0.f && boostedServeArea.Y == 0.f)
        boostedServeArea = serveArea;
    return true;
}

} // namespace quorvane

#include "game/model/GObjective.h"

#include "engine/core/IXMLReader.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/IDevice.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GNumbers.h"
#include "game/model/GXmlReading.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvane {

using namespace corvado;

namespace {

// MinIncomeBonus when the element gives none.
constexpr f32 noMinIncomeBonus = -10000.f;

f32 readFloat(const IXMLReader* reader, const wchar_t* name, f32 fallback)
{
    return reader->getAttributeValueAsFloat(core::stringw(name), fallback);
}

// Read as a number and truncated.
s32 readInt(const IXMLReader* reader, const wchar_t* name)
{
    return truncatedToS32(readFloat(reader, name, 0.f));
}

core::stringw readText(const IXMLReader* reader, const wchar_t* name)
{
    return reader->getAttributeValue(core::stringw(name));
}

core::array<CStringId> readNames(const IXMLReader* reader, const wchar_t* name)
{
    return splitNameIds(readNarrowAttribute(reader, name));
}

s32 rounded(f32 value)
{
    return truncatedToS32(std::floor(static_cast<f64>(value) + 0.5));
}

// The dictionary's key with value grouped by ','.
core::stringw formatCount(const c8* key, s32 value)
{
    const core::stringw digits = formatIntWithSeparator(value, L',');
    CDictionary* dictionary = IDevice::Instance().getDictionary();
    return dictionary ? dictionary->format(key, digits, L"", L"", L"") : digits;
}

core::stringw progressLine(s32 count, s32 target)
{
    return core::stringw(count) + L"/" + core::stringw(target);
}

core::stringw moneyLine(f32 amount, f32 target)
{
    return formatMoneyText(rounded(amount)) + L"/" + formatMoneyText(truncatedToS32(target));
}

bool listMatches(const core::array<CStringId>& list, CStringId name)
{
    return list.empty() || list.linear_search(name) >= 0;
}

// The type a building counts with: the previous one during a construction
// or upgrade, none during a demolition, nor one of Level 0.
const GBuildingType* countingType(const GBuildingNode& building)
{
    const s32 state = building.getOperationState();
    if (state == EBO_DEMOLITION)
        return nullptr;
    const GBuildingType* type = state == EBO_CONSTRUCTION ? building.getPreviousType() : building.getBuildingType();
    return type && type->level != 0 ? type : nullptr;
}

// MustOwn: the player's, not for sale, not in work, no condition.
bool isOwnedAndSound(const GBuildingNode& building)
{
    return building.isOwnedByThePlayer() && !building.isForSale() && building.getOperationState() != EBO_WORK &&
           building.getCondition() == EBC_NONE;
}

class GMoneyObjective : public GObjective {
public:
    bool isComplete(const GGameLevelScene& level) override { return level.money >= value; }
    core::stringw getInfoText(bool) const override { return infoText; }
    core::stringw fillPanelLine(const GGameLevelScene& level) const override { return moneyLine(level.money, value); }
    core::stringw getCompletionHint() const override { return L"%GamePlay_CompleteHintMoney%"; }
    void read(IXMLReader* reader) override
    {
        value = readFloat(reader, L"Value", 0.f);
        infoText = readText(reader, L"InfoStr");
    }

private:
    f32 value = 0.f;
    core::stringw infoText;
};

class GIncomeObjective : public GObjective {
public:
    bool isComplete(const GGameLevelScene& level) override { return level.dailyIncome >= value; }
    core::stringw getInfoText(bool full) const override
    {
        return formatCount(full ? "Obj_IncomeFull" : "Obj_Income", truncatedToS32(value));
    }
    core::stringw fillPanelLine(const GGameLevelScene& level) const override
    {
        return moneyLine(level.dailyIncome, value);
    }
    core::stringw getCompletionHint() const override { return L"%GamePlay_CompleteHintIncome%"; }
    void read(IXMLReader* reader) override { value = readFloat(reader, L"Value", 0.f); }

private:
    f32 value = 0.f;
};

class GWorkersObjective : public GObjective {
public:
    bool isComplete(const GGameLevelScene& level) override { return level.totalWorkers >= value; }
    core::stringw getInfoText(bool) const override { return formatCount("Obj_Workers", value); }
    core::stringw fillPanelLine(const GGameLevelScene& level) const override
    {
        return progressLine(level.totalWorkers, value);
    }
    core::stringw getCompletionHint() const override { return L"%GamePlay_CompleteHintWorkers%"; }
    void read(IXMLReader* reader) override { value = readInt(reader, L"Value"); }

private:
    s32 value = 0;
};

class GGuestsCountObjective : public GObjective {
public:
    bool isComplete(const GGameLevelScene& level) override { return level.guests >= value; }
    core::stringw getInfoText(bool) const override { return formatCount("Obj_HaveGuests", value); }
    core::stringw fillPanelLine(const GGameLevelScene& level) const override
    {
        return progressLine(level.guests, value);
    }
    core::stringw getCompletionHint() const override { return L"%GamePlay_CompleteHintGuests%"; }
    void read(IXMLReader* reader) override { value = readInt(reader, L"Value"); }

private:
    s32 value = 0;
};

// The kinds that count something against a target, with their own goal text.
class GCountingObjective : public GObjective {
public:
    bool isComplete(const GGameLevelScene& level) override { return count(level) >= target(); }
    core::stringw getInfoText(bool) const override { return infoText; }
    core::stringw fillPanelLine(const GGameLevelScene& level) const override
    {
        return progressLine(count(level), target());
    }

protected:
    virtual s32 count(const GGameLevelScene& level) const = 0;
    virtual s32 target() const { return value; }
    void readCommon(IXMLReader* reader)
    {
        infoText = readText(reader, L"InfoStr");
        value = readInt(reader, L"Value");
        buildingTypes = readNames(reader, L"BuildingTypes");
    }

    core::stringw infoText;
    s32 value = 0;
    core::array<CStringId> buildingTypes;
};

class GHaveTypedBuildingsCountObjective : public GCountingObjective {
public:
    void read(IXMLReader* reader) override
    {
        readCommon(reader);
        placeNames = readNames(reader, L"PlaceNames");
        minIncomeBonus = readFloat(reader, L"MinIncomeBonus", noMinIncomeBonus);
        minServedGuests = readInt(reader, L"MinServedGuests");
        mustOwn = readText(reader, L"MustOwn") == L"true";
    }

protected:
    s32 count(const GGameLevelScene& level) const override
    {
        const bool bonusGiven = minIncomeBonus != noMinIncomeBonus;
        s32 counted = 0;
        for (u32 i = 0; i < level.getBuildingCount(); ++i) {
            const GBuildingNode* building = level.getBuilding(i);
            if (!building || (mustOwn && !isOwnedAndSound(*building)))
                continue;
            if (bonusGiven) {
                if (building->incomeBonusPercent < minIncomeBonus)
                    continue;
            } else if (minServedGuests > 0 &&
                       building->getServedGuests(building->getBuildingType()) < minServedGuests) {
                continue;
            }
            // A bonus alone counts every building, whatever its Level or work.
            const GBuildingType* type =
                !bonusGiven || !buildingTypes.empty() ? countingType(*building) : building->getBuildingType();
            if (type && listMatches(buildingTypes, type->name) && listMatches(placeNames, building->getName()))
                ++counted;
        }
        return counted;
    }

private:
    core::array<CStringId> placeNames;
    f32 minIncomeBonus = noMinIncomeBonus;
    s32 minServedGuests = 0;
    bool mustOwn = false;
};

class GHaveEachTypeBuildingsCountObjective : public GCountingObjective {
public:
    void read(IXMLReader* reader) override
    {
        readCommon(reader);
        mustOwn = readText(reader, L"MustOwn") == L"true";
    }

protected:
    s32 count(const GGameLevelScene& level) const override
    {
        std::vector<s32> counters(buildingTypes.size(), 0);
        for (u32 i = 0; i < level.getBuildingCount() && !counters.empty(); ++i) {
            const GBuildingNode* building = level.getBuilding(i);
            if (!building || (mustOwn && !isOwnedAndSound(*building)))
                continue;
            const GBuildingType* type = countingType(*building);
            const s32 entry = type ? buildingTypes.linear_search(type->name) : -1;
            if (entry >= 0 && counters[static_cast<u32>(entry)] < value)
                ++counters[static_cast<u32>(entry)];
        }
        s64 sum = 0;
        for (s32 counter : counters)
            sum += counter;
        return truncatedToS32(static_cast<f64>(sum));
    }
    s32 target() const override
    {
        return truncatedToS32(static_cast<f64>(buildingTypes.size()) * static_cast<f64>(value));
    }

private:
    bool mustOwn = false;
};

class GTypedHistoryActionsCountObjective : public GCountingObjective {
public:
    void read(IXMLReader* reader) override
    {
        readCommon(reader);
        placeNames = readNames(reader, L"PlaceNames");
        action = readInt(reader, L"Action");
    }

protected:
    s32 count(const GGameLevelScene& level) const override
    {
        const core::array<SDealHistoryEntry>& history = level.getDealHistory();
        s32 counted = 0;
        for (u32 i = 0; i < history.size(); ++i) {
            const SDealHistoryEntry& entry = history[i];
            if (entry.action == action && listMatches(buildingTypes, entry.buildingType) &&
                listMatches(placeNames, entry.place))
                ++counted;
        }
        return counted;
    }

private:
    core::array<CStringId> placeNames;
    s32 action = 0;
};

class GHaveConcurrentFeaturesObjective : public GCountingObjective {
public:
    void reset() override { latched = false; }
    bool isComplete(const GGameLevelScene& level) override
    {
        if (!latched && count(level) >= target())
            latched = true;
        return latched;
    }
    void read(IXMLReader* reader) override
    {
        infoText = readText(reader, L"InfoStr");
        buildingTypes = readNames(reader, L"BuildingTypes");
        featureIndices = parseIntList(readNarrowAttribute(reader, L"FeatureIndices"));
        const u32 pairs = std::min(buildingTypes.size(), featureIndices.size());
        buildingTypes.set_used(pairs);
        featureIndices.set_used(pairs);
    }

protected:
    s32 count(const GGameLevelScene& level) const override
    {
        std::vector<bool> taken(level.getBuildingCount(), false);
        s32 counted = 0;
        for (u32 pair = 0; pair < buildingTypes.size(); ++pair) {
            for (u32 i = 0; i < level.getBuildingCount(); ++i) {
                const GBuildingNode* building = level.getBuilding(i);
                if (taken[i] || !building || !isRunning(*building, buildingTypes[pair], featureIndices[pair]))
                    continue;
                taken[i] = true;
                ++counted;
                break;
            }
        }
        return counted;
    }
    s32 target() const override { return static_cast<s32>(buildingTypes.size()); }

private:
    static bool isRunning(const GBuildingNode& building, CStringId typeName, s32 featureIndex)
    {
        const s32 state = building.getOperationState();
        const GBuildingType* type = countingType(building);
        return building.isOwnedByThePlayer() && !building.isForSale() && state != EBO_WORK &&
               state != EBO_DEMOLITION && building.getCondition() == EBC_NONE && type && type->name == typeName &&
               featureIndex >= 0 && building.getFeatureState(static_cast<u32>(featureIndex)) == 1;
    }

    core::array<s32> featureIndices;
    bool latched = false;
};

} // namespace

GObjective* GObjective::create(const core::stringw& type)
{
    if (type == L"Money")
        return new GMoneyObjective();
    if (type == L"Income")
        return new GIncomeObjective();
    if (type == L"Workers")
        return new GWorkersObjective();
    if (type == L"GuestsCount")
        return new GGuestsCountObjective();
    if (type == L"HaveTypedBuildingsCount")
        return new GHaveTypedBuildingsCountObjective();
    if (type == L"HaveEachTypeBuildingsCount")
        return new GHaveEachTypeBuildingsCountObjective();
    if (type == L"TypedHistoryActionsCount")
        return new GTypedHistoryActionsCountObjective();
    if (type == L"HaveConcurrentFeatures")
        return new GHaveConcurrentFeaturesObjective();
    return nullptr;
}

} // namespace quorvane

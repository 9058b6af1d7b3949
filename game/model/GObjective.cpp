/*
 * Creates a level's goals from XML and judges them against the level's state. GObjective::create
 * picks the class by the Type text, read fills it from the element, and from then on isComplete
 * and fillPanelLine compare the level's current numbers with the target. Money, income, workers
 * and guests goals read one level field through a member pointer; the counting kinds walk the
 * buildings or the deal history at each call. The concurrent features goal alone remembers that it
 * was once met, until reset.
 */
#include "game/model/GObjective.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/TextUtils.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelValueSource.h"
#include "game/model/GNumbers.h"
#include "game/model/GPropertyFields.h"
#include "game/model/GXmlReading.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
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

// Goals a level can be won by: a count from 0 to a million, an amount of
// money as large as a level's money may be.
constexpr f32 maxGoalCount = 1e6f;
constexpr f32 maxGoalAmount = maxLevelAmount;

// The goal's Value within [low, high]; one out of it, or written as an
// infinity or not a number, is bounded with a warning naming the goal, the
// level and its file, and sets bounded.
f32 readBoundedValue(const IXMLReader* reader, f32 low, f32 high, const GLevelValueSource& source, bool& bounded)
{
    static const core::stringw valueKey(L"Value");
    f32 value = reader->getAttributeValueAsFloat(valueKey, 0.f);
    f32 nonFinite = 0.f;
    // The attribute's text is looked at too, so that a written infinity or NaN replaces the parsed
    // number and boundValue gets to see it.
    if (readNonFiniteText(reader->getAttributeValue(valueKey), nonFinite))
        value = nonFinite;
    if (boundValue(value, low, high)) {
        source.warn("Goal value out of range, bounded", readNarrowAttribute(reader, L"Type") + " Value");
        // Left alone when the value fits, so a flag set earlier stays set.
        bounded = true;
    }
    return value;
}

} // namespace

// Bounds first and truncates after: 2.9 becomes 2, and 3000000 becomes 1000000 with a warning and
// targetBounded set.
s32 GObjective::readGoalCount(const IXMLReader* reader, const GLevelValueSource& source)
{
    return truncatedToS32(readBoundedValue(reader, 0.f, maxGoalCount, source, targetBounded));
}

// Unlike a count, an amount keeps its fraction and may be negative, down to -maxGoalAmount.
f32 GObjective::readGoalAmount(const IXMLReader* reader, const GLevelValueSource& source)
{
    return readBoundedValue(reader, -maxGoalAmount, maxGoalAmount, source, targetBounded);
}

namespace {

core::stringw readText(const IXMLReader* reader, const wchar_t* name)
{
    return reader->getAttributeValue(core::stringw(name));
}

core::array<CStringId> readNames(const IXMLReader* reader, const wchar_t* name)
{
    return splitNameIds(readNarrowAttribute(reader, name));
}

// Halves go up: 2.5 gives floor(3.0) = 3 and -2.5 gives floor(-2.0) = -2. The sum is made in f64,
// because a large f32 would lose the added 0.5.
s32 rounded(f32 value)
{
    return truncatedToS32(std::floor(static_cast<f64>(value) + 0.5));
}

// Irrlicht's number constructor negates its value: not for the lowest s32.
core::stringw progressLine(s32 count, s32 target)
{
    // Two s32 of up to 11 characters, the slash and the terminator need 24 places at most.
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof text[0], L"%d/%d", count, target);
    return core::stringw(text);
}

core::stringw moneyLine(f32 amount, f32 target)
{
    return formatMoneyText(rounded(amount)) + L"/" + formatMoneyText(truncatedToS32(target));
}

// An empty list sets no restriction and matches every name.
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
    // The previous type may be null, and then the building does not count until the construction
    // ends.
    const GBuildingType* type = state == EBO_CONSTRUCTION ? building.getPreviousType() : building.getBuildingType();
    return type && type->level != 0 ? type : nullptr;
}

// MustOwn: the player's, not for sale, not in work, no condition.
bool isOwnedAndSound(const GBuildingNode& building)
{
    return building.isOwnedByThePlayer() && !building.isForSale() && building.getOperationState() != EBO_WORK &&
           building.getCondition() == EBC_NONE;
}

// Money or income against a Value, shown as money.
class GMoneyValueObjective : public GObjective {
public:
    // Compares the unrounded field, so 999.6 does not meet a value of 1000; rounding belongs to
    // the panel text alone.
    bool isComplete(const GGameLevelScene& level) override { return level.*field >= value; }
    core::stringw fillPanelLine(const GGameLevelScene& level) const override { return moneyLine(level.*field, value); }
    core::stringw getCompletionHint() const override { return hint; }

protected:
    GMoneyValueObjective(f32 GGameLevelScene::*levelField, const wchar_t* hintKey) : field(levelField), hint(hintKey) {}

    // Which f32 of the level is judged; the derived class picks it, so money and daily income
    // share this code.
    f32 GGameLevelScene::*field;
    // Kept as a pointer and not copied, so it must outlive the goal; the derived classes pass
    // literals.
    const wchar_t* hint;
    f32 value = 0.f;
};

// The level's money against Value. Its goal text is the element's InfoStr, whereas the income goal
// composes one from the value.
class GMoneyObjective : public GMoneyValueObjective {
public:
    GMoneyObjective() : GMoneyValueObjective(&GGameLevelScene::money, L"%GamePlay_CompleteHintMoney%") {}
    core::stringw getInfoText(bool) const override { return infoText; }
    void read(IXMLReader* reader, const GLevelValueSource& source) override
    {
        value = readGoalAmount(reader, source);
        infoText = readText(reader, L"InfoStr");
    }

private:
    core::stringw infoText;
};

class GIncomeObjective : public GMoneyValueObjective {
public:
    GIncomeObjective() : GMoneyValueObjective(&GGameLevelScene::dailyIncome, L"%GamePlay_CompleteHintIncome%") {}
    core::stringw getInfoText(bool full) const override
    {
        // full picks the dictionary key only; both texts show the same truncated value.
        return formatCountText(full ? "Obj_IncomeFull" : "Obj_Income", truncatedToS32(value));
    }
    void read(IXMLReader* reader, const GLevelValueSource& source) override { value = readGoalAmount(reader, source); }
};

// A whole number of the level (workers, guests) against a Value.
class GLevelCountObjective : public GObjective {
public:
    // Reached at equality: 5 workers meet a value of 5.
    bool isComplete(const GGameLevelScene& level) override { return level.*field >= value; }
    core::stringw getInfoText(bool) const override { return formatCountText(infoKey, value); }
    core::stringw fillPanelLine(const GGameLevelScene& level) const override
    {
        return progressLine(level.*field, value);
    }
    core::stringw getCompletionHint() const override { return hint; }
    void read(IXMLReader* reader, const GLevelValueSource& source) override { value = readGoalCount(reader, source); }

protected:
    GLevelCountObjective(s32 GGameLevelScene::*levelField, const c8* textKey, const wchar_t* hintKey)
        : field(levelField), infoKey(textKey), hint(hintKey)
    {
    }

private:
    // An s32 member of the level, which is why these goals cannot share GMoneyValueObjective with
    // its f32 field.
    s32 GGameLevelScene::*field;
    const c8* infoKey;
    const wchar_t* hint;
    s32 value = 0;
};

class GWorkersObjective : public GLevelCountObjective {
public:
    GWorkersObjective()
        : GLevelCountObjective(&GGameLevelScene::totalWorkers, "Obj_Workers", L"%GamePlay_CompleteHintWorkers%")
    {
    }
};

class GGuestsCountObjective : public GLevelCountObjective {
public:
    GGuestsCountObjective()
        : GLevelCountObjective(&GGameLevelScene::guests, "Obj_HaveGuests", L"%GamePlay_CompleteHintGuests%")
    {
    }
};

// The kinds that count something against a target, with their own goal text.
class GCountingObjective : public GObjective {
public:
    // Both sides are virtual: a derived kind supplies count and, where the plain Value is not the
    // goal, its own target. fillPanelLine uses the same two, so the line shows the numbers that
    // are compared.
    bool isComplete(const GGameLevelScene& level) override { return count(level) >= target(); }
    core::stringw getInfoText(bool) const override { return infoText; }
    core::stringw fillPanelLine(const GGameLevelScene& level) const override
    {
        return progressLine(count(level), target());
    }

protected:
    // Called anew for each check and each panel line, with nothing cached, so its cost grows with
    // the buildings or history walked.
    virtual s32 count(const GGameLevelScene& level) const = 0;
    virtual s32 target() const { return value; }
    // For the read of a derived kind, which adds its own attributes afterwards.
    void readCommon(IXMLReader* reader, const GLevelValueSource& source)
    {
        infoText = readText(reader, L"InfoStr");
        value = readGoalCount(reader, source);
        buildingTypes = readNames(reader, L"BuildingTypes");
    }

    core::stringw infoText;
    s32 value = 0;
    // What an empty list means depends on the kind: any type where listMatches tests it, nothing
    // to count where the list itself is walked.
    core::array<CStringId> buildingTypes;
};

// Counts buildings that pass all given filters: ownership, type, name, and either an income bonus
// or a number of served guests.
class GHaveTypedBuildingsCountObjective : public GCountingObjective {
public:
    void read(IXMLReader* reader, const GLevelValueSource& source) override
    {
        readCommon(reader, source);
        placeNames = readNames(reader, L"PlaceNames");
        minIncomeBonus = readFloat(reader, L"MinIncomeBonus", noMinIncomeBonus);
        // Missing reads as 0, which turns the guests test off.
        minServedGuests = readInt(reader, L"MinServedGuests");
        // Exactly "true"; other text, or none, leaves the ownership test off.
        mustOwn = readText(reader, L"MustOwn") == L"true";
    }

protected:
    s32 count(const GGameLevelScene& level) const override
    {
        // The default marks a missing attribute, so an element that writes -10000 itself is
        // treated as giving no bonus. The exact comparison holds because the default is stored
        // unchanged.
        const bool bonusGiven = minIncomeBonus != noMinIncomeBonus;
        s32 counted = 0;
        for (u32 i = 0; i < level.getBuildingCount(); ++i) {
            const GBuildingNode* building = level.getBuilding(i);
            if (!building || (mustOwn && !isOwnedAndSound(*building)))
                continue;
            // A given bonus takes precedence: MinServedGuests is then not looked at. With
            // MinIncomeBonus 20 a building at 15 is passed over and one at 20 goes on to the type
            // and name tests.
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
            // A building without a type to count with is dropped even when both lists are empty.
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

// Wants Value buildings of each listed type, a surplus of one type not making up for another. With
// types A and B and Value 2 the target is 4; five of A and one of B count 2 + 1 = 3, so the goal
// stays open.
class GHaveEachTypeBuildingsCountObjective : public GCountingObjective {
public:
    void read(IXMLReader* reader, const GLevelValueSource& source) override
    {
        readCommon(reader, source);
        mustOwn = readText(reader, L"MustOwn") == L"true";
    }

protected:
    s32 count(const GGameLevelScene& level) const override
    {
        // One counter for each listed type, at the same index as in buildingTypes.
        std::vector<s32> counters(buildingTypes.size(), 0);
        // Without listed types there is nothing to count, and the walk ends before its first
        // building.
        for (u32 i = 0; i < level.getBuildingCount() && !counters.empty(); ++i) {
            const GBuildingNode* building = level.getBuilding(i);
            if (!building || (mustOwn && !isOwnedAndSound(*building)))
                continue;
            const GBuildingType* type = countingType(*building);
            const s32 entry = type ? buildingTypes.linear_search(type->name) : -1;
            // The cap at value keeps extra buildings of one type out of the sum.
            if (entry >= 0 && counters[static_cast<u32>(entry)] < value)
                ++counters[static_cast<u32>(entry)];
        }
        // Summed in 64 bits and then saturated just as target() is, so full counters still equal
        // the target when their product exceeds the s32 range.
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

// Counts entries of the level's deal history by action, building type and place. It looks at past
// deals and not at the buildings as they stand now.
class GTypedHistoryActionsCountObjective : public GCountingObjective {
public:
    void read(IXMLReader* reader, const GLevelValueSource& source) override
    {
        readCommon(reader, source);
        placeNames = readNames(reader, L"PlaceNames");
        // Compared as a number with each entry's action; a missing attribute selects action 0.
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

// Wants several features running at the same moment, each pair of type and feature index in a
// building of its own. Once seen together they stay achieved, even if a feature stops later.
class GHaveConcurrentFeaturesObjective : public GCountingObjective {
public:
    // Without this a goal met in an earlier run would count as complete at once.
    void reset() override { latched = false; }
    bool isComplete(const GGameLevelScene& level) override
    {
        // Counts only until the first success. The panel line still counts afresh, so it can fall
        // below the target after the goal was met.
        if (!latched && count(level) >= target())
            latched = true;
        return latched;
    }
    // Skips readCommon because there is no Value here: the number of pairs is the target.
    void read(IXMLReader* reader, const GLevelValueSource&) override
    {
        infoText = readText(reader, L"InfoStr");
        buildingTypes = readNames(reader, L"BuildingTypes");
        featureIndices = parseIntList(readNarrowAttribute(reader, L"FeatureIndices"));
        // Entry i of one list belongs to entry i of the other, so the longer list is cut: three
        // types with two indices leave two pairs, and the target is 2.
        const u32 pairs = std::min(buildingTypes.size(), featureIndices.size());
        buildingTypes.set_used(pairs);
        featureIndices.set_used(pairs);
    }

protected:
    s32 count(const GGameLevelScene& level) const override
    {
        // Marks buildings already used by a pair, so that the same pair listed twice needs two
        // buildings.
        std::vector<bool> taken(level.getBuildingCount(), false);
        s32 counted = 0;
        for (u32 pair = 0; pair < buildingTypes.size(); ++pair) {
            for (u32 i = 0; i < level.getBuildingCount(); ++i) {
                const GBuildingNode* building = level.getBuilding(i);
                // taken is tested first, which spares the fuller test for a building already used.
                if (taken[i] || !building || !isRunning(*building, buildingTypes[pair], featureIndices[pair]))
                    continue;
                taken[i] = true;
                ++counted;
                // A pair takes the first free match in the level's order and adds at most one to
                // the count.
                break;
            }
        }
        return counted;
    }
    s32 target() const override { return static_cast<s32>(buildingTypes.size()); }

private:
    // The building must be the player's, not for sale, not in work or demolition and without a
    // condition, and must count as the wanted type. During a construction that is its previous
    // type, as countingType tells.
    static bool isRunning(const GBuildingNode& building, CStringId typeName, s32 featureIndex)
    {
        const s32 state = building.getOperationState();
        const GBuildingType* type = countingType(building);
        // featureIndex is checked for a negative value before the cast to unsigned; the order of
        // the && terms keeps such an index from getFeatureState.
        return building.isOwnedByThePlayer() && !building.isForSale() && state != EBO_WORK &&
               state != EBO_DEMOLITION && building.getCondition() == EBC_NONE && type && type->name == typeName &&
               featureIndex >= 0 && building.getFeatureState(static_cast<u32>(featureIndex)) == 1;
    }

    // As long as buildingTypes after read, which count relies on when it indexes both with pair.
    core::array<s32> featureIndices;
    bool latched = false;
};

// Gives each kind a plain function the table below can point to, as a constructor's address cannot
// be taken. The new object goes to the caller.
template <class Kind>
GObjective* makeObjective()
{
    return new Kind();
}

// The kinds by their exact Type.
const struct {
    const wchar_t* type;
    GObjective* (*make)();
} objectiveKinds[] = {
    {L"Money", &makeObjective<GMoneyObjective>},
    {L"Income", &makeObjective<GIncomeObjective>},
    {L"Workers", &makeObjective<GWorkersObjective>},
    {L"GuestsCount", &makeObjective<GGuestsCountObjective>},
    {L"HaveTypedBuildingsCount", &makeObjective<GHaveTypedBuildingsCountObjective>},
    {L"HaveEachTypeBuildingsCount", &makeObjective<GHaveEachTypeBuildingsCountObjective>},
    {L"TypedHistoryActionsCount", &makeObjective<GTypedHistoryActionsCountObjective>},
    {L"HaveConcurrentFeatures", &makeObjective<GHaveConcurrentFeaturesObjective>},
};

} // namespace

// The comparison is exact, case included, and an unknown type gives null, which the caller must
// expect. Call read on the result before judging it: a fresh counting goal has value 0, which a
// count of 0 already meets.
GObjective* GObjective::create(const core::stringw& type)
{
    for (const auto& kind : objectiveKinds)
        if (type == kind.type)
            return kind.make();
    return nullptr;
}

} // namespace quorvane

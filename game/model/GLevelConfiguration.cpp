/*
 * Fills a level's configuration from an XML reader. load and loadWhole share read, which finds the
 * root, hands its children to readChildren and logs why a load failed. A Properties block goes
 * first into a bag, while a recorder keeps its texts as written; applyProperties then copies the
 * bag into the members through tables pairing property names with member pointers. Bounding comes
 * last, so values recovered from the recorded texts are bounded too. Objectives and RandomEvents
 * load straight into their own lists.
 */
#include "game/model/GLevelConfiguration.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataBool.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataVector2d.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/TextUtils.h"
#include "game/model/GLevelValueSource.h"
#include "game/model/GPropertyFields.h"
#include "game/model/GXmlReading.h"

#include <limits>

namespace quorvane {

using namespace corvado;

namespace {

constexpr const wchar_t* rootElement = L"Level";

// Pairs a property name with a member pointer, so that one loop can serve every field of a type.
template <class Field>
using SField = SPropertyField<GLevelConfiguration, Field>;

// A row here makes a property readable; its range, if it needs one, is a separate row in
// intBounds.
const SField<s32> intFields[] = {
    {"SettingIndex", &GLevelConfiguration::settingIndex},
    {"LevelTime", &GLevelConfiguration::levelTime},
    {"Score", &GLevelConfiguration::score},
    {"ExpertScore", &GLevelConfiguration::expertScore},
    {"DayLength", &GLevelConfiguration::dayLength},
    {"InitWorkersCount", &GLevelConfiguration::initialWorkers},
};

const SField<f32> floatFields[] = {
    {"InitMoney", &GLevelConfiguration::initialMoney},
    {"InitRating", &GLevelConfiguration::initialRating},
    {"InitMaterialsCount", &GLevelConfiguration::initialMaterials},
    {"IncomeBonus1", &GLevelConfiguration::incomeBonus1},
    {"IncomeBonus2", &GLevelConfiguration::incomeBonus2},
    {"StationIncomeBonus1", &GLevelConfiguration::stationBonus1},
    {"StationIncomeBonus2", &GLevelConfiguration::stationBonus2},
};

const SField<core::vector2df> rangeFields[] = {
    {"BuildingsSellTime", &GLevelConfiguration::sellTime},
    {"BuildingsBuyRequestTime", &GLevelConfiguration::buyRequestTime},
    {"BuildingsBuyRequestTimeWaiting", &GLevelConfiguration::buyRequestWaiting},
    {"BuildingsBuyRequestPriceMultiplier", &GLevelConfiguration::buyRequestPriceMultiplier},
};

const SField<bool> flagFields[] = {
    {"IsRatingOn", &GLevelConfiguration::isRatingOn},
    {"IsClockOn", &GLevelConfiguration::isClockOn},
    {"IsBuildingLevelOn", &GLevelConfiguration::isBuildingLevelOn},
    {"IsBuildingPlaceLuckinessOn", &GLevelConfiguration::isBuildingPlaceLuckinessOn},
    {"IsSellOn", &GLevelConfiguration::isSellOn},
    {"IsNotOwnedDecorationsDirty", &GLevelConfiguration::isNotOwnedDecorationsDirty},
};

const SField<core::stringw> textFields[] = {
    {"Name", &GLevelConfiguration::name},
    {"Description", &GLevelConfiguration::description},
};

const SField<core::array<CStringId>> nameListFields[] = {
    {"AvailableBuildingsForBuild", &GLevelConfiguration::buildingsForBuild},
    {"PyramidIncomeBonusPlaces", &GLevelConfiguration::pyramidPlaces},
    {"StationIncomeBonus1BuildingTypes", &GLevelConfiguration::stationTypes1},
    {"StationIncomeBonus2BuildingTypes", &GLevelConfiguration::stationTypes2},
};

// The constructor arguments of one GPurchaseOffer, in their order.
struct SOffer {
    f32 amount;
    f32 price;
    f32 deliveryMs;
};

// The price is for the whole lot, and a unit gets cheaper as lots grow: 12500 / 125 is 100 each,
// 250000 / 5000 is 50 each.
const SOffer materialsOfferTable[] = {
    {125.f, 12500.f, 5000.f},  {250.f, 22500.f, 6000.f},   {500.f, 40000.f, 7000.f},
    {1000.f, 75000.f, 9000.f}, {2500.f, 150000.f, 10000.f}, {5000.f, 250000.f, 12000.f},
};

// Here too the price covers the whole offer: one worker costs 50000, four cost 150000, or 37500
// each.
const SOffer workersOfferTable[] = {
    {1.f, 50000.f, 5000.f},
    {2.f, 90000.f, 7000.f},
    {3.f, 125000.f, 10000.f},
    {4.f, 150000.f, 12000.f},
};

// Count is deduced from the array, so a row added to a table needs no change here.
template <size_t Count>
std::vector<CSharedRef<GPurchaseOffer>> makeOffers(const SOffer (&table)[Count])
{
    std::vector<CSharedRef<GPurchaseOffer>> offers;
    for (const SOffer& offer : table)
        offers.push_back(CSharedRef<GPurchaseOffer>(new GPurchaseOffer(offer.amount, offer.price, offer.deliveryMs)));
    return offers;
}

// The range a value of a level document may take; a value outside it (or
// not a number) is bounded, with a warning naming the field.
template <class Value>
using SBound = SFieldBound<GLevelConfiguration, Value>;

const SBound<s32> intBounds[] = {
    // -1: no time limit.
    {"LevelTime", &GLevelConfiguration::levelTime, -1, 100000000},
    {"Score", &GLevelConfiguration::score, 0, 2000000000},
    {"ExpertScore", &GLevelConfiguration::expertScore, 0, 2000000000},
    // An hour at most: a longer day never ends within a level. Below a second
    // the level takes its default day.
    {"DayLength", &GLevelConfiguration::dayLength, std::numeric_limits<s32>::min(), 3600},
    {"InitWorkersCount", &GLevelConfiguration::initialWorkers, 0, 1000000},
};

const SBound<f32> floatBounds[] = {
    // Money is a float: beyond about 10^9 a day's income no longer changes it.
    {"InitMoney", &GLevelConfiguration::initialMoney, -maxLevelAmount, maxLevelAmount},
    {"InitRating", &GLevelConfiguration::initialRating, 0.f, 1e9f},
    {"InitMaterialsCount", &GLevelConfiguration::initialMaterials, 0.f, 1e9f},
    {"IncomeBonus1", &GLevelConfiguration::incomeBonus1, -1e6f, 1e6f},
    {"IncomeBonus2", &GLevelConfiguration::incomeBonus2, -1e6f, 1e6f},
    {"StationIncomeBonus1", &GLevelConfiguration::stationBonus1, -1e6f, 1e6f},
    {"StationIncomeBonus2", &GLevelConfiguration::stationBonus2, -1e6f, 1e6f},
};

// Both ends of each range.
const SBound<core::vector2df> rangeBounds[] = {
    {"BuildingsSellTime", &GLevelConfiguration::sellTime, {0.f, 0.f}, {1e9f, 1e9f}},
    {"BuildingsBuyRequestTime", &GLevelConfiguration::buyRequestTime, {0.f, 0.f}, {1e9f, 1e9f}},
    {"BuildingsBuyRequestTimeWaiting", &GLevelConfiguration::buyRequestWaiting, {0.f, 0.f}, {1e9f, 1e9f}},
    {"BuildingsBuyRequestPriceMultiplier", &GLevelConfiguration::buyRequestPriceMultiplier, {0.f, 0.f},
     {1000.f, 1000.f}},
};

// One warning a field, naming it, the level and its document.
class GFieldWarning {
public:
    // Only the pointer to text is kept, so the text must outlive this object; the callers here
    // pass string literals.
    GFieldWarning(const c8* text, const core::stringw& level, const c8* document)
        : what(text), source(level, document)
    {
    }
    // The field helpers call this back with the name of the field at fault.
    void operator()(const c8* key) const { source.warn(what, key); }

private:
    const c8* what;
    GLevelValueSource source;
};

// Needs level.name already set, since the warnings carry it.
void boundValues(GLevelConfiguration& level, const c8* documentName)
{
    const GFieldWarning warn("Level value out of range, bounded", level.name, documentName);
    boundFields(level, intBounds, warn);
    boundFields(level, floatBounds, warn);
    boundFields(level, rangeBounds, warn);
}

// True when the root ended; hasProperties tells whether a Properties block
// was read.
bool readChildren(IXMLReader* reader, GLevelConfiguration& target, bool& hasProperties, const c8* documentName)
{
    // Cleared first, so that the caller gets a definite answer even when the walk fails at once.
    hasProperties = false;
    CXmlChildWalk children(reader);
    while (children.next()) {
        const core::stringw& element = reader->getNodeName();
        bool read = true;
        if (element == L"Properties") {
            // Each block gets a fresh bag, so a second Properties block overrides only the values
            // it names, apart from the offers, which are rebuilt, and keeps the rest of the first.
            CSharedRef<CProperties> bag(new CProperties());
            // The bag reads through the recorder instead of the reader itself; otherwise the
            // original texts would be gone by the time applyProperties looks for them.
            CSharedRef<GValueTextRecorder> written(new GValueTextRecorder(reader));
            read = bag->readXml(written.get());
            // A block cut short is dropped whole, so none of its values reach the level.
            if (read)
                target.applyProperties(*bag, written.get(), documentName);
            hasProperties = hasProperties || read;
        } else if (element == L"Objectives") {
            // The name is the one known at this point: an Objectives element placed before
            // Properties is reported under the name the level had until then.
            read = target.objectives.load(reader, GLevelValueSource(target.name, documentName));
        } else if (element == L"RandomEvents") {
            read = target.randomEvents.load(reader, GLevelValueSource(target.name, documentName));
        } else {
            CEngineLog::Instance().log("Unknown element in the level configuration, skipped",
                                       toUtf8(element).c_str(), ELS_WARNING);
            // Skips the element with its content, so that nested elements are not taken for
            // children of the root.
            read = skipXmlElement(reader);
        }
        if (!read)
            return false;
    }
    // The walk also stops when the input runs out, so the end of the loop alone does not prove
    // that the closing tag was reached.
    return !children.isTruncated();
}

} // namespace

GLevelConfiguration::GLevelConfiguration()
{
    // Loading leaves these two thresholds alone; index 0 gives 0 and index 1 gives 50.
    ratingThresholds.push_back(0);
    ratingThresholds.push_back(50);
}

GLevelConfiguration::~GLevelConfiguration() = default;

// Still returns true without a Properties block or with a goal target out of range; only loadWhole
// refuses those.
bool GLevelConfiguration::load(IXMLReader* reader, const c8* documentName)
{
    return read(reader, documentName, false);
}

bool GLevelConfiguration::loadWhole(IXMLReader* reader, const c8* documentName)
{
    return read(reader, documentName, true);
}

// needsProperties selects the stricter rules of loadWhole and the wording of the error. Members
// already filled are not rolled back on failure.
bool GLevelConfiguration::read(IXMLReader* reader, const c8* documentName, bool needsProperties)
{
    // The one failure that logs nothing here.
    if (!reader)
        return false;
    bool hasProperties = false;
    // A reader already standing on the root must not be moved, so moveToRootElement is called only
    // when this is false.
    const bool onRoot = reader->getNodeType() == EXN_ELEMENT && reader->getNodeName() == rootElement;
    const bool ended = (onRoot || moveToRootElement(reader, rootElement)) &&
                       readChildren(reader, *this, hasProperties, documentName);
    // A level without Properties has no money, no name and no day: played, it
    // would be won before it began.
    // A level start refuses either (loadWhole); a plain load keeps what it read.
    const c8* text = nullptr;
    // The checks run from the broadest cause to the narrowest, and the first match supplies the
    // text. A document cut before its Properties is thus reported as unreadable, not as lacking
    // them.
    if (!ended)
        text = needsProperties ? "Could not read the level configuration whole; the level is not started"
                               : "Could not read the level configuration whole; what was read is kept";
    else if (needsProperties && !hasProperties)
        text = "The level configuration holds no Properties; the level is not started";
    else if (needsProperties && objectives.hasBoundedTarget())
        text = "A goal's target is out of range; the level is not started";
    if (!text)
        return true;
    // Without a document name the message can only be identified by the root element.
    if (documentName)
        CEngineLog::Instance().log(text, documentName, ELS_ERROR);
    else
        logUnreadableDocument(text, rootElement);
    return false;
}

void GLevelConfiguration::applyProperties(const CProperties& bag, const GValueTextRecorder* written,
                                          const c8* documentName)
{
    // Texts come first: the level number is derived from the name, and the warnings below quote
    // it.
    applyWideTextFields(bag, *this, textFields);
    // A name such as "12 Harbour" gives 12. This runs for each block, even one without a Name, and
    // then repeats the result from the name already held.
    levelNumber = strtol10(name.c_str());
    // An absent property keeps the earlier list, while a present one replaces it: "3;;7" gives
    // three pieces, the middle one empty.
    const CPropertyRef unlocked = bag.get("UnlockLevels");
    if (unlocked)
        unlockLevels = splitString(unlocked->toString(), ';');
    applyNameListFields(bag, *this, nameListFields);
    const GFieldWarning mistyped("Level value of another type, read as 0", name, documentName);
    applyTypedFields<CPropertyDataInt>(bag, *this, intFields, mistyped);
    applyTypedFields<CPropertyDataFloat>(bag, *this, floatFields, mistyped);
    // A number written as text ("lots") reads 0 as the engine reads it: said.
    const GFieldWarning noNumber("Level value is no number, read as 0", name, documentName);
    // Warns only about values of the right type whose text is not a number. A value of another
    // type was already reported by applyTypedFields, and for floats a text naming an infinity or a
    // NaN is handled by the loop further down.
    const auto warnNoNumber = [&](const c8* property, bool typed) {
        // Null without a recorder or when the recorder has no text for the property; the check is
        // then skipped, as the bag's 0 could also be a real 0.
        const core::stringw* text = written ? written->findValueText(property) : nullptr;
        f32 nonFinite = 0.f;
        if (typed && text && !startsWithNumber(*text) && !readNonFiniteText(*text, nonFinite))
            noNumber(property);
    };
    for (const SField<s32>& binding : intFields)
        warnNoNumber(binding.property, propertyCast<CPropertyDataInt>(bag.get(binding.property).get()) != nullptr);
    for (const SField<f32>& binding : floatFields)
        warnNoNumber(binding.property, propertyCast<CPropertyDataFloat>(bag.get(binding.property).get()) != nullptr);
    // Read as 0 by the bag; bounded below as what they are.
    for (const SField<f32>& binding : floatFields) {
        const CPropertyRef value = bag.get(binding.property);
        const core::stringw* text = written ? written->findValueText(binding.property) : nullptr;
        f32 nonFinite = 0.f;
        // An InitRating written as an infinity sits in the bag as 0; here the member takes the
        // infinity, which boundValues then brings down to 1e9. Without this step it would stay 0
        // with no warning.
        if (value && propertyCast<CPropertyDataFloat>(value.get()) && text && readNonFiniteText(*text, nonFinite))
            this->*binding.field = nonFinite;
    }
    applyTypedFields<CPropertyDataVector2d>(bag, *this, rangeFields, mistyped);
    // Not in the file. Set, not appended: a second block must not double them.
    materialsOffers = makeOffers(materialsOfferTable);
    workersOffers = makeOffers(workersOfferTable);
    applyTypedFields<CPropertyDataBool>(bag, *this, flagFields, mistyped);
    // Has to follow every numeric assignment above, in particular the one that can store an
    // infinity or a NaN.
    boundValues(*this, documentName);
}

s32 GLevelConfiguration::getRatingThreshold(u32 index) const
{
    // Checked first because size() - 1 on an empty list would not be a valid index.
    if (ratingThresholds.empty())
        return 0;
    // With the two default thresholds, index 5 gives the last one, 50.
    return ratingThresholds[index < ratingThresholds.size() ? index : ratingThresholds.size() - 1];
}

} // namespace quorvane

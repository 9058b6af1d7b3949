// The level scene's construction, teardown, loading and set-up, its queries,
// and its entering and leaving.
#include "game/model/GGameLevelScene.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/sound/CSoundManager.h"
#include "game/model/GCloudsOperation.h"
#include "game/model/GGameLevelSceneDetail.h"
#include "game/model/GNumbers.h"
#include "game/model/GRequest.h"

#include <cmath>
#include <limits>

namespace quorvane {

using namespace corvado;
using namespace levelscenedetail;

namespace {

// The sound group of the level's own sounds.
constexpr s32 levelSoundGroup = 2;

// A node position as whole units, kept far from the s32 limits so that the
// place's extent can be added.
s32 toCoordinate(f32 value)
{
    constexpr f64 limit = 1e9;
    const f64 v = std::isnan(value) ? 0. : static_cast<f64>(value);
    return static_cast<s32>(v < -limit ? -limit : (v > limit ? limit : v));
}

bool listMatches(const core::array<CStringId>& list, CStringId name)
{
    return list.empty() || list.linear_search(name) >= 0;
}

} // namespace

GGameLevelScene::GGameLevelScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), levelArea(0, 0, 1024, 768), completed(false), levelTime(0.f),
      score(0.f), dayTimer(0.f), rating(0.f), money(0.f), dailyIncome(0.f), possibleIncome(0.f), guests(0),
      possibleGuests(0), materials(0.f), freeWorkers(0), totalWorkers(0), materialsDeliveryLength(0.f),
      materialsDeliveryCountdown(-1.f), materialsInDelivery(0.f), workersDeliveryLength(0.f),
      workersDeliveryCountdown(-1.f), workersInDelivery(0), weatherTime(0), paused(false), watchingBuildings(false)
{
    setPeriodMs(clockPeriodMs);
}

GGameLevelScene::~GGameLevelScene()
{
    teardown();
}

void GGameLevelScene::teardown()
{
    setManager(nullptr);
    // A copy of the level may share the configuration: only this level's requests stop.
    if (configuration)
        configuration->randomEvents.stopFor(this);
    // The operations detach their nodes while the tree is still whole.
    while (!operations.empty())
        releaseOperation(operations[0].get());
    if (carTraffic) {
        carTraffic->detachLevel();
        carTraffic.reset();
    }
    if (buildingsNode && watchingBuildings)
        buildingsNode->removePostHandler(this);
    watchingBuildings = false;
    for (const CSharedRef<GBuildingNode>& building : buildings) {
        if (building->getLevel() == this)
            building->setLevel(nullptr);
    }
    moneyLetters.clear();
    selectedBuilding.reset();
    previousSelection.reset();
    weatherNode.reset();
    buildings.clear();
    buildingsNode.reset();
    cargosNode.reset();
    configuration.reset();
    catalogue.reset();
    upgradeEffects.reset();
    levelPaths.reset();
    if (CSoundManager* sounds = IDevice::Instance().getSoundManager())
        sounds->stopGroup(levelSoundGroup);
}

void GGameLevelScene::copyFrom(const BaseNode* source, SceneManager* manager)
{
    SceneNode::copyFrom(source, manager);
    if (const GGameLevelScene* level = nodeCast<GGameLevelScene>(source))
        configuration = level->configuration;
}

void GGameLevelScene::onLoaded()
{
    SceneNode::onLoaded();
    bindBuildings();
    cargosNode = CSharedRef<BaseNode>::share(findChild(names().cargosNode, 1));
    if (BaseNode* pedestrians = findChild(names().pedestrians, 1))
        pedestrians->setVisible(false);
}

void GGameLevelScene::bindBuildings()
{
    if (buildingsNode && watchingBuildings)
        buildingsNode->removePostHandler(this);
    watchingBuildings = false;
    buildings.clear();
    buildingsNode = CSharedRef<ControlNode>::share(nodeCast<ControlNode>(findChild(names().buildings, 1)));
    core::recti area(areaStartX, areaStartY, areaStartX, areaStartY);
    if (buildingsNode) {
        // Clicks, hovers and focus the buildings node lets through reach the level.
        buildingsNode->addPostHandler(this);
        watchingBuildings = true;
        for (u32 i = 0; i < buildingsNode->getChildCount(); ++i) {
            GBuildingNode* building = nodeCast<GBuildingNode>(buildingsNode->getChild(i));
            if (!building)
                continue;
            buildings.push_back(CSharedRef<GBuildingNode>::share(building));
            const s32 x = toCoordinate(building->getPosition().X);
            const s32 y = toCoordinate(building->getPosition().Y);
            area.addInternalPoint(x, y);
            area.addInternalPoint(x + placeWidth, y + placeHeight);
        }
    }
    levelArea = core::recti(area.UpperLeftCorner.X, area.UpperLeftCorner.Y - areaMarginY, area.LowerRightCorner.X,
                            area.LowerRightCorner.Y + areaMarginY);
}

const c8* GGameLevelScene::getPlacesFault() const
{
    // No place, no building and no goal that a building meets: such a level
    // could never be won.
    if (!buildingsNode)
        return "The level document has no Buildings node; the level is not started";
    if (buildings.empty())
        return "The level document holds no building place; the level is not started";
    return nullptr;
}

void GGameLevelScene::setBuildingsConfiguration(GBuildingsConfiguration* newCatalogue)
{
    catalogue = CSharedRef<GBuildingsConfiguration>::share(newCatalogue);
}

void GGameLevelScene::setLevelConfiguration(GLevelConfiguration* newConfiguration)
{
    // The requests of the configuration let go must not call this level any more.
    if (configuration && configuration.get() != newConfiguration)
        configuration->randomEvents.stopFor(this);
    configuration = CSharedRef<GLevelConfiguration>::share(newConfiguration);
    if (!configuration)
        return;
    if (configuration->dayLength < 1) {
        // A day of less than a second would end on every clock step.
        CEngineLog::Instance().log("Level DayLength below 1 second, taking 60",
                                   core::stringc(configuration->name).c_str(), ELS_WARNING);
        configuration->dayLength = defaultDayLength;
    }
    dayTimer = 0.f;
    money = configuration->initialMoney;
    rating = configuration->initialRating;
    materials = configuration->initialMaterials;
    freeWorkers = totalWorkers = configuration->initialWorkers;
    for (const CSharedRef<GBuildingNode>& building : buildings) {
        building->setLevel(this);
        building->setLevelConfiguration(configuration.get());
        if (catalogue)
            bindBuildingType(building.get());
    }
    warnUnknownNames();
    startRequests();
    configuration->objectives.reset();
}

void GGameLevelScene::bindBuildingType(GBuildingNode* building)
{
    const CStringId templateName = building->getTemplateName();
    const GBuildingType* type = catalogue->findType(templateName);
    if (!type) {
        const core::stringc hint = nameOf(building) + " (TemplateName \"" + templateName.getString() + "\")";
        CEngineLog::Instance().log("Unknown building type of a building place", hint.c_str(), ELS_WARNING);
        return;
    }
    building->setBuildingType(type, false);
}

// A name the configuration gives that neither the catalogue (building types)
// nor the level (places) knows is logged with its field; it matches nothing.
void GGameLevelScene::warnUnknownNames() const
{
    auto check = [](const core::array<CStringId>& names, const c8* field, const c8* text, auto known) {
        for (u32 i = 0; i < names.size(); ++i)
            if (!known(names[i]))
                CEngineLog::Instance().log(
                    text, (core::stringc("\"") + names[i].getString() + "\" (" + field + ")").c_str(), ELS_WARNING);
    };
    const auto typeKnown = [this](CStringId name) { return catalogue->findType(name) != nullptr; };
    const auto placeKnown = [this](CStringId name) {
        for (const CSharedRef<GBuildingNode>& building : buildings)
            if (building->getName() == name)
                return true;
        return false;
    };
    const c8* const unknownType = "Unknown building type in the level configuration";
    const c8* const unknownPlace = "Unknown building place in the level configuration";
    // Without a catalogue or a buildings node there is nothing to compare with.
    if (catalogue) {
        check(configuration->buildingsForBuild, "AvailableBuildingsForBuild", unknownType, typeKnown);
        check(configuration->stationTypes1, "StationIncomeBonus1BuildingTypes", unknownType, typeKnown);
        check(configuration->stationTypes2, "StationIncomeBonus2BuildingTypes", unknownType, typeKnown);
    }
    if (buildingsNode)
        check(configuration->pyramidPlaces, "PyramidIncomeBonusPlaces", unknownPlace, placeKnown);
    for (u32 i = 0; i < configuration->randomEvents.getCount(); ++i) {
        const GRequest* request = configuration->randomEvents.getRequest(i);
        if (catalogue)
            check(request->getBuildingTypes(), "Event BuildingTypes", unknownType, typeKnown);
        if (buildingsNode)
            check(request->getPlaceNames(), "Event PlaceNames", unknownPlace, placeKnown);
    }
}

void GGameLevelScene::startRequests()
{
    configuration->randomEvents.start(this, getTimersManager());
}

void GGameLevelScene::setUpgradeEffects(GLevelUpgradeEffects* effects)
{
    upgradeEffects = CSharedRef<GLevelUpgradeEffects>::share(effects);
    recalculate();
}

void GGameLevelScene::setLevelPaths(GLevelPaths* paths)
{
    levelPaths = CSharedRef<GLevelPaths>::share(paths);
    // Walkers may still drive in the old traffic: it is only let go.
    if (carTraffic)
        carTraffic->detachLevel();
    carTraffic = CSharedRef<GCarTraffic>(new GCarTraffic(this, cargosNode.get()));
}

bool GGameLevelScene::setUp(GBuildingsConfiguration* newCatalogue, GLevelConfiguration* newConfiguration,
                            GLevelUpgradeEffects* effects, GLevelPaths* paths, SceneManager* manager)
{
    setBuildingsConfiguration(newCatalogue);
    setLevelConfiguration(newConfiguration);
    setUpgradeEffects(effects);
    setLevelPaths(paths);
    setPaused(false);
    return manager && manager->setScene(this);
}

GBuildingNode* GGameLevelScene::getBuilding(u32 index) const
{
    return index < buildings.size() ? buildings[index].get() : nullptr;
}

GBuildingNode* GGameLevelScene::getSelectedBuilding() const
{
    ControlNode* focused = buildingsNode ? buildingsNode->getFocusedChild() : nullptr;
    return focused && focused->isFocused() ? nodeCast<GBuildingNode>(focused) : nullptr;
}

s32 GGameLevelScene::countBuildingsOfType(CStringId typeName) const
{
    s32 count = 0;
    for (const CSharedRef<GBuildingNode>& building : buildings) {
        if (building->isOwnedByThePlayer() && building->getBuildingType()->name == typeName)
            ++count;
        const GBuildingType* previous = building->getPreviousType();
        if (building->getOperationState() == EBO_DEMOLITION && previous && previous->name == typeName)
            ++count;
    }
    return count;
}

s32 GGameLevelScene::getRatingLevel() const
{
    if (!configuration)
        return 0;
    // The listed thresholds one by one, as far as the rating reaches.
    f32 left = rating;
    s32 passed = 0;
    const u32 listed = configuration->ratingThresholds.size();
    for (u32 i = 1; i < listed; ++i) {
        if (!(left >= 0.f))
            return passed - 1;
        left -= static_cast<f32>(configuration->getRatingThreshold(i));
        ++passed;
    }
    if (!(left >= 0.f))
        return passed - 1;
    // Past the list the last threshold repeats: it is passed once more, and
    // then as many times as it fits into what is left.
    const f64 last = configuration->getRatingThreshold(listed);
    if (last <= 0.)
        return std::numeric_limits<s32>::max();
    return truncatedToS32(static_cast<f64>(passed) + std::floor(static_cast<f64>(left) / last));
}

bool GGameLevelScene::matchesRequest(const GBuildingNode* building, const core::array<CStringId>& types,
                                     const core::array<CStringId>& places) const
{
    return building && listMatches(types, building->getBuildingType()->name) &&
           listMatches(places, building->getName());
}

bool GGameLevelScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    if (msg->from == this) {
        setManager(nullptr);
        return false;
    }
    if (msg->to != this)
        return false;
    // setManager leaves the old clock and joins the new one.
    setManager(getTimersManager());
    recalculate();
    if (configuration) {
        if (GBuildingOperation* clouds = createCloudsOperation()) {
            addOperation(clouds);
            clouds->drop();
        }
        startRequests();
    }
    if (!weatherNode)
        createWeatherNode();
    return true;
}

GBuildingOperation* GGameLevelScene::createCloudsOperation()
{
    // The clouds fly under the cargos node: without one there is nothing to make.
    return cargosNode ? new GCloudsOperation(cargosNode.get(), templatesOf(this)) : nullptr;
}

} // namespace quorvane

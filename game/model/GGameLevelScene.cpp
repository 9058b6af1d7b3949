#include "game/model/GGameLevelScene.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/CRandom.h"
#include "engine/core/IContentResolver.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GCloudsOperation.h"
#include "game/model/GConstructionOperation.h"
#include "game/model/GCue.h"
#include "game/model/GGameLevelSceneDetail.h"
#include "game/model/GGameMessages.h"
#include "game/model/GNumbers.h"
#include "game/model/GRequest.h"
#include "game/model/GServeOperation.h"
#include "game/model/GSoundCueNames.h"
#include "game/model/GWorkersOperation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

using namespace corvado;
using namespace levelscenedetail;

namespace {

// The sound group of the level's own sounds.
constexpr s32 levelSoundGroup = 2;
constexpr s32 snowSetting = 4;

void logEvent(const c8* text, const BaseNode* node)
{
    CEngineLog::Instance().log(text, nameOf(node).c_str(), ELS_INFORMATION);
}

// A node position as whole units, kept far from the s32 limits so that the
// place's extent can be added.
s32 toCoordinate(f32 value)
{
    constexpr f64 limit = 1e9;
    const f64 v = std::isnan(value) ? 0. : static_cast<f64>(value);
    return static_cast<s32>(v < -limit ? -limit : (v > limit ? limit : v));
}

// min when max is not above it; else min + next() mod (max - min).
s32 drawRange(s32 min, s32 max)
{
    if (max <= min)
        return min;
    const u32 span = static_cast<u32>(max) - static_cast<u32>(min);
    return static_cast<s32>(static_cast<u32>(min) + CRandom::Instance().nextRange(0, span));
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

// ---- Set-up -------------------------------------------------------------------------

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

// ---- Accessors and queries ----------------------------------------------------------

GBuildingNode* GGameLevelScene::getBuilding(u32 index) const
{
    return index < buildings.size() ? buildings[index].get() : nullptr;
}

GMoneyLetter* GGameLevelScene::findMoneyLetter(const GBuildingNode* building) const
{
    for (u32 i = 0; i < moneyLetters.size(); ++i) {
        if (moneyLetters[i].letter->building == building)
            return moneyLetters[i].letter.get();
    }
    return nullptr;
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

// ---- Operations ---------------------------------------------------------------------

void GGameLevelScene::addOperation(GBuildingOperation* operation)
{
    if (operation)
        operations.add(CSharedRef<GBuildingOperation>::share(operation));
}

void GGameLevelScene::forgetOperation(const GBuildingOperation* operation)
{
    // The buildings record it without a reference.
    for (const CSharedRef<GBuildingNode>& building : buildings)
        building->forgetOperation(operation);
}

bool GGameLevelScene::releaseOperation(GBuildingOperation* operation)
{
    const CSharedRef<GBuildingOperation> held = CSharedRef<GBuildingOperation>::share(operation);
    forgetOperation(operation);
    return operations.removeFirst([&](const CSharedRef<GBuildingOperation>& entry) { return entry.get() == operation; });
}

// ---- Messages -------------------------------------------------------------------------

const CMessageMap& GGameLevelScene::getMessageMap()
{
    static const CMessageMap& map = CMessageMap::derive(SceneNode::getMessageMap())
                                        .on<&GGameLevelScene::onTransitionStart>()
                                        // The controls post the notifying forms of their messages.
                                        .on<&GGameLevelScene::onControlClick>()
                                        .on<&GGameLevelScene::onControlClicked>()
                                        .on<&GGameLevelScene::onControlHoverOn>()
                                        .on<&GGameLevelScene::onControlHoverOff>()
                                        .on<&GGameLevelScene::onControlFocusOn>()
                                        .on<&GGameLevelScene::onControlFocusOff>()
                                        .on<&GGameLevelScene::onBuildingConstructed>()
                                        .on<&GGameLevelScene::onBuildingRepaired>()
                                        .on<&GGameLevelScene::onBuildingCleaned>()
                                        .on<&GGameLevelScene::onServiceReceived>()
                                        .on<&GGameLevelScene::onBuildingReady>()
                                        .on<&GGameLevelScene::onBuildingIncome>()
                                        .on<&GGameLevelScene::onFeatureEnded>()
                                        .on<&GGameLevelScene::onBuildingDestroyed>()
                                        .on<&GGameLevelScene::onOperationDone>()
                                        .on<&GGameLevelScene::onSellRequest>()
                                        .on<&GGameLevelScene::onBrokenRequest>()
                                        .on<&GGameLevelScene::onDirtyRequest>()
                                        .on<&GGameLevelScene::onCafeRequest>()
                                        .on<&GGameLevelScene::onLetterRequest>()
                                        .on<&GGameLevelScene::onTutorialMode>()
                                        .on<&GGameLevelScene::onOwnsTypeQuery>()
                                        .on<&GGameLevelScene::onRain>();
    return map;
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

bool GGameLevelScene::onControlClick(CEventControlClickNotify* msg)
{
    return false;
}

bool GGameLevelScene::onControlHoverOn(CEventControlHoverOnNotify* msg)
{
    logEvent("Node was hovered", msg->to);
    return false;
}

bool GGameLevelScene::onControlHoverOff(CEventControlHoverOffNotify* msg)
{
    return false;
}

bool GGameLevelScene::onControlFocusOn(CEventControlFocusOnNotify* msg)
{
    logEvent("Node was focused", msg->to);
    return false;
}

bool GGameLevelScene::onControlFocusOff(CEventControlFocusOffNotify* msg)
{
    return false;
}

// ---- Money letters ------------------------------------------------------------------------

bool GGameLevelScene::onLetterRequest(GLetterRequestMessage* msg)
{
    if (!configuration || !configuration->modifierValues.canReceiveMoneyLetters)
        return true;
    std::vector<GBuildingNode*> candidates;
    for (const CSharedRef<GBuildingNode>& building : buildings) {
        const GBuildingType* type = building->getBuildingType();
        if (building->isOperational() && type->level >= 1 && type->type == 0 &&
            building->msSinceLastLetter >= letterPauseMs && !findMoneyLetter(building.get()) &&
            matchesRequest(building.get(), msg->buildingTypes, msg->placeNames))
            candidates.push_back(building.get());
    }
    if (candidates.empty())
        return true;
    const TemplateCollectionNode* templates = getSceneManager() ? getSceneManager()->getTemplateCollection() : nullptr;
    const BaseNode* letterTemplate = templates ? templates->findTemplate(names().moneyLetter) : nullptr;
    if (!letterTemplate)
        return true;

    playModelCue(soundCueName::moneyLetter);
    GBuildingNode* building = candidates[CRandom::Instance().nextRange(0, static_cast<u32>(candidates.size()))];
    const f32 share = CRandom::Instance().nextFloatRange(msg->moneyRange.X, msg->moneyRange.Y);
    const f32 income = building->getIncome(building->getBuildingType());
    const s32 amount = truncatedToS32(std::floor(static_cast<f64>(income * 0.01f * share + 1.f)) * 100.);
    const f32 wait = CRandom::Instance().nextFloatRange(msg->waitRange.X, msg->waitRange.Y);
    const s32 duration = truncatedToS32(std::floor(static_cast<f64>(wait) + 0.5));

    const CSharedRef<GMoneyLetter> letter(new GMoneyLetter(amount, duration, building));
    // The building holds the node; the list holds it too until the letter goes.
    BaseNode* node = letterTemplate->clone(building, nullptr);
    if (!node)
        return true;
    node->setName(names().moneyLetter);
    // Marked once listed, as the building's own overlays.
    node->setInternal(true);
    node->setVisible(true);
    node->setUserData(letter.get());
    node->setChildrenState(names().appear, nullptr);
    moneyLetters.add(SLetterEntry{CSharedRef<BaseNode>::share(node), letter});
    building->setWantFocus(false);
    if (TextNode* text = nodeCast<TextNode>(node->findChild(names().text, 1)))
        text->setText(formatMoneyText(amount));
    if (BaseNode* progress = node->findChild(names().progress, 1))
        building->updateTimerDial(progress, 0.f);
    return true;
}

bool GGameLevelScene::collectMoneyLetter(GBuildingNode* building)
{
    for (u32 i = 0; i < moneyLetters.size(); ++i) {
        const SLetterEntry entry = moneyLetters[i];
        if (entry.letter->building != building)
            continue;
        money += static_cast<f32>(entry.letter->amount);
        recalculate();
        dropMoneyLetter(entry, names().disappearHit);
        moneyLetters.removeFirst([&](const SLetterEntry& listed) { return listed.node == entry.node; });
        playModelCue(soundCueName::objFound);
        return true;
    }
    return false;
}

void GGameLevelScene::dropMoneyLetter(const SLetterEntry& entry, CStringId state)
{
    if (GBuildingNode* building = entry.letter->building) {
        building->msSinceLastLetter = 0;
        building->setWantFocus(true);
    }
    // The building removes the node when the state has ended.
    entry.node->setChildrenState(state, nullptr);
}

void GGameLevelScene::updateMoneyLetters(u32 elapsedMs)
{
    moneyLetters.step([&](const SLetterEntry& entry) { return updateMoneyLetter(entry, elapsedMs); },
                      [](const SLetterEntry& a, const SLetterEntry& b) { return a.node == b.node; });
}

bool GGameLevelScene::updateMoneyLetter(const SLetterEntry& entry, u32 elapsedMs)
{
    GMoneyLetter* letter = entry.letter.get();
    letter->elapsed = addSaturated(letter->elapsed, elapsedMs);
    GBuildingNode* building = letter->building;
    if (letter->elapsed < letter->duration && building && building->isOperational()) {
        if (BaseNode* progress = entry.node->findChild(names().progress, 1))
            building->updateTimerDial(progress, static_cast<f32>(letter->elapsed) / static_cast<f32>(letter->duration));
        return true;
    }
    dropMoneyLetter(entry, names().disappear);
    return false;
}

// ---- Weather ------------------------------------------------------------------------------

void GGameLevelScene::createWeatherNode()
{
    IContentResolver* content = getContentKey().manager;
    CContentKey key;
    key.manager = content;
    // Registered by the particle nodes; without them the level has no weather.
    CSharedRef<BaseNode> node(CNodeFactory::Instance().createNode(L"GWeatherParticlesNode", key));
    if (!node)
        return;
    const bool snow = configuration && configuration->settingIndex == snowSetting;
    node->setPosition(core::vector3df(0.f, 0.f, weatherDepth));
    addChild(node.get());
    // Marked once listed: it draws, but is neither saved nor copied with the level.
    node->setInternal(true);
    const CSharedRef<CProperties> bag(new CProperties(content));
    bag->addString("ConfigurationFilename", snow ? "levels/common/Effects/Snow.xml" : "levels/common/Effects/Rain.xml");
    if (AtlasTexture* texture = content ? content->getAtlasTexture(snow ? "particles/Snow.png" : "particles/Rain.png", false)
                                        : nullptr) {
        bag->addAtlasTexture("AtlasTexture", texture, content);
        content->dropContent(texture);
    }
    bag->addBool("Enabled", false);
    node->setProperties(bag.get());
    weatherNode = node;
}

void GGameLevelScene::setWeatherEnabled(bool on)
{
    const CSharedRef<CProperties> bag(new CProperties(getContentKey().manager));
    bag->addBool("Enabled", on);
    weatherNode->setProperties(bag.get());
}

bool GGameLevelScene::onRain(GRainMessage* msg)
{
    if (!weatherNode)
        return true;
    setWeatherEnabled(true);
    weatherTime = addSaturated(weatherTime, drawRange(msg->min, msg->max));
    if (!configuration || configuration->settingIndex != snowSetting)
        playModelCue(soundCueName::rain, true);
    return true;
}

void GGameLevelScene::updateWeather(u32 elapsedMs)
{
    if (!weatherNode || weatherTime <= 0)
        return;
    weatherTime = addSaturated(weatherTime, -static_cast<s64>(elapsedMs));
    if (weatherTime <= 0)
        setWeatherEnabled(false);
}

// ---- Clock ------------------------------------------------------------------------------------

bool GGameLevelScene::onTimer(u32 elapsedMs)
{
    const CCallbackScope scope(this);
    if (completionUnannounced && getParent() && getSceneManager()) {
        completionUnannounced = false;
        postUp(new GLevelCompletedMessage());
    }
    if (carTraffic)
        carTraffic->update(elapsedMs);
    if (paused || isCompleted())
        return true;
    levelTime += static_cast<f32>(elapsedMs);
    dayTimer += static_cast<f32>(elapsedMs) * 0.001f;
    updateOperations(elapsedMs);
    updateMoneyLetters(elapsedMs);
    const bool dayEnded = updateDay();
    const bool delivered = updateDeliveries(elapsedMs);
    if (dayEnded || delivered) {
        recalculate();
        postUp(new GLevelChangedMessage());
    }
    updateWeather(elapsedMs);
    return true;
}

void GGameLevelScene::postUp(CEvent* msg)
{
    const CSharedRef<CEvent> held(msg);
    postToParent(EDM_SELF_THEN_PARENTS, msg);
}

void GGameLevelScene::updateOperations(u32 elapsedMs)
{
    using Entry = CSharedRef<GBuildingOperation>;
    operations.step(
        [&](const Entry& operation) {
            if (operation->update(elapsedMs))
                return true;
            forgetOperation(operation.get());
            return false;
        },
        [](const Entry& a, const Entry& b) { return a == b; });
}

bool GGameLevelScene::updateDay()
{
    if (!configuration || dayTimer < static_cast<f32>(configuration->dayLength))
        return false;
    if (dailyIncome > 0.f)
        playModelCue(soundCueName::income);
    dayTimer = 0.f;
    money += dailyIncome;
    postUp(new GDayEndedMessage());
    return true;
}

bool GGameLevelScene::updateDeliveries(u32 elapsedMs)
{
    const f32 elapsed = static_cast<f32>(elapsedMs);
    const f32 materialsFactor = configuration ? configuration->modifierValues.materialDeliveryTimeM : 1.f;
    const f32 workersFactor = configuration ? configuration->modifierValues.workerDeliveryTimeM : 1.f;
    bool changed = false;
    if (materialsDeliveryCountdown >= 0.f) {
        materialsDeliveryCountdown -= materialsFactor * elapsed;
        if (materialsDeliveryCountdown < 0.f) {
            playModelCue(soundCueName::materialsDelivered);
            materialsDeliveryCountdown = -1.f;
            materials += materialsInDelivery;
            changed = true;
        }
    }
    if (workersDeliveryCountdown >= 0.f) {
        workersDeliveryCountdown -= workersFactor * elapsed;
        if (workersDeliveryCountdown < 0.f) {
            playModelCue(soundCueName::workersTrained);
            workersDeliveryCountdown = -1.f;
            freeWorkers = addSaturated(freeWorkers, workersInDelivery);
            totalWorkers = addSaturated(totalWorkers, workersInDelivery);
            changed = true;
        }
    }
    return changed;
}

// ---- Commands, recalculation, completion and the handlers ---------------------------------------

namespace {

struct SCommandNames {
    CStringId buildingPlace{"BuildingPlace"};
};

const SCommandNames& commandNames()
{
    static const SCommandNames made;
    return made;
}

// An operation is recorded without a reference: a second one would take the
// record from the first, which later clears it.
bool isBusy(const GBuildingNode* building)
{
    return building->getOperation() != nullptr;
}

GLevelPath* pathTo(const GGameLevelScene* level, const GBuildingNode* building)
{
    GLevelPaths* paths = level->getLevelPaths();
    return paths ? paths->getRandomPath(building->getName()) : nullptr;
}

// The level holds operation, the building records it; the creator's reference goes.
void startOperation(GGameLevelScene* level, GBuildingNode* building, s32 state, GBuildingOperation* operation)
{
    level->addOperation(operation);
    building->setOperation(state, operation);
    operation->drop();
}

// Finished work: its history entry, the building's events start again and
// its operation record is cleared.
void closeWork(core::array<SDealHistoryEntry>& history, s32 action, GBuildingNode* building)
{
    addHistory(history, action, building->getBuildingType(), building);
    building->msSinceLastEvent = 0;
    building->setOperation(EBO_NONE, nullptr);
}

} // namespace

bool GGameLevelScene::onControlClicked(CEventControlClickedNotify* msg)
{
    ControlNode* control = msg->control;
    logEvent("Node was pressed", control);
    GBuildingNode* building = nodeCast<GBuildingNode>(control);
    if (!building) {
        if (control == static_cast<BaseNode*>(this)) {
            const CSharedRef<GBuildingNode> old = selectedBuilding;
            if (old)
                old->setFocused(false);
            previousSelection = old;
            selectedBuilding.reset();
            postUp(new GBuildingSelectedMessage(nullptr, old.get()));
        }
        return false;
    }
    if (findMoneyLetter(building)) {
        collectMoneyLetter(building);
        return true;
    }
    previousSelection = selectedBuilding;
    selectedBuilding = CSharedRef<GBuildingNode>::share(building);
    postUp(new GBuildingSelectedMessage(building, previousSelection.get()));
    building->setFocused(true);
    return true;
}

bool GGameLevelScene::onBuildingConstructed(GBuildingConstructedMessage* msg)
{
    GBuildingNode* building = msg->building.get();
    if (!building)
        return false;
    const CSharedRef<const GBuildingType> type = CSharedRef<const GBuildingType>::share(building->getBuildingType());
    closeWork(dealHistory, SDealHistoryEntry::EDA_BUILT, building);
    recalculate();
    if (!type->builtSoundCue.isEmpty())
        playModelCue(type->builtSoundCue);
    return false;
}

bool GGameLevelScene::onBuildingRepaired(GBuildingRepairedMessage* msg)
{
    GBuildingNode* building = msg->building.get();
    if (!building)
        return false;
    closeWork(dealHistory, SDealHistoryEntry::EDA_REPAIRED, building);
    recalculate();
    postUp(new GLevelChangedMessage());
    return false;
}

bool GGameLevelScene::onBuildingCleaned(GBuildingCleanedMessage* msg)
{
    GBuildingNode* building = msg->building.get();
    if (!building)
        return false;
    closeWork(dealHistory, SDealHistoryEntry::EDA_CLEANED, building);
    recalculate();
    postUp(new GLevelChangedMessage());
    return false;
}

bool GGameLevelScene::onServiceReceived(GServiceReceivedMessage* msg)
{
    if (msg->building)
        msg->building->setOperation(EBO_NONE, nullptr);
    recalculate();
    postUp(new GLevelChangedMessage());
    return false;
}

bool GGameLevelScene::onBuildingReady(GBuildingMessage* msg)
{
    // Only the record of what ended: a feature that recharged leaves a
    // serving or another feature's operation running.
    GBuildingNode* building = msg->building.get();
    if (building && msg->ended && building->getOperation() == msg->ended)
        building->setOperation(EBO_NONE, nullptr);
    refreshServiceLists();
    postUp(new GLevelChangedMessage());
    return false;
}

bool GGameLevelScene::onBuildingIncome(GBuildingIncomeMessage* msg)
{
    money += msg->amount;
    return false;
}

bool GGameLevelScene::onFeatureEnded(GFeatureEndedMessage* msg)
{
    GBuildingNode* building = msg->building.get();
    if (!building)
        return false;
    const s32 action = msg->featureIndex == 1   ? SDealHistoryEntry::EDA_FEATURE_1_ENDED
                       : msg->featureIndex == 2 ? SDealHistoryEntry::EDA_FEATURE_2_ENDED
                                                : SDealHistoryEntry::EDA_FEATURE_0_ENDED;
    addHistory(dealHistory, action, building->getBuildingType(), building);
    recalculate();
    postUp(new GLevelChangedMessage());
    return false;
}

bool GGameLevelScene::onBuildingDestroyed(GBuildingDestroyedMessage* msg)
{
    GBuildingNode* building = msg->building.get();
    if (!building)
        return false;
    if (const GBuildingType* previous = building->getPreviousType())
        addHistory(dealHistory, SDealHistoryEntry::EDA_DEMOLISHED, previous, building);
    building->setOperation(EBO_NONE, nullptr);
    recalculate();
    postUp(new GLevelChangedMessage());
    if (building->isFocused())
        postUp(new GBuildingSelectedMessage(building, building));
    return false;
}

bool GGameLevelScene::onOperationDone(GOperationDoneMessage* msg)
{
    materials += msg->materials;
    freeWorkers = addSaturated(freeWorkers, msg->workers);
    return false;
}

GBuildingNode* GGameLevelScene::pickRequested(const GRequestMessage* msg, bool (*fits)(const GBuildingNode*))
{
    std::vector<GBuildingNode*> candidates;
    for (const CSharedRef<GBuildingNode>& building : buildings) {
        if (fits(building.get()) && matchesRequest(building.get(), msg->buildingTypes, msg->placeNames))
            candidates.push_back(building.get());
    }
    if (candidates.empty())
        return nullptr;
    return candidates[CRandom::Instance().nextRange(0, static_cast<u32>(candidates.size()))];
}

bool GGameLevelScene::onSellRequest(GSellBuildingRequestMessage* msg)
{
    GBuildingNode* chosen = pickRequested(msg, [](const GBuildingNode* building) {
        return building->isVisible() && !building->isOwnedByThePlayer() && !building->isForSale();
    });
    if (chosen) {
        chosen->setForSale(true);
        chosen->announceSelection();
    }
    return true;
}

// A breakdown or dirt: the cue, the condition, and the level changed.
void GGameLevelScene::spoil(GBuildingNode* building, const char* cue, s32 condition)
{
    playModelCue(cue);
    building->setCondition(condition);
    recalculate();
    const CSharedRef<CEvent> changed(new GLevelChangedMessage());
    sendToParent(EDM_SELF_THEN_PARENTS, changed.get());
}

bool GGameLevelScene::onBrokenRequest(GBrokenBuildingRequestMessage* msg)
{
    if (configuration && !configuration->modifierValues.canBuildingsBroke)
        return true;
    if (GBuildingNode* chosen = pickRequested(msg, [](const GBuildingNode* building) {
            return building->isOperational() && building->getBuildingType()->type == 0 &&
                   building->msSinceLastEvent > 9999;
        }))
        spoil(chosen, soundCueName::broken, EBC_BROKEN);
    return true;
}

bool GGameLevelScene::onDirtyRequest(GDirtyBuildingRequestMessage* msg)
{
    if (GBuildingNode* chosen = pickRequested(msg, [](const GBuildingNode* building) {
            return building->isOperational() && building->getBuildingType()->type == 2 &&
                   building->msSinceLastEvent > 9999;
        }))
        spoil(chosen, soundCueName::dirty, EBC_DIRTY);
    return true;
}

bool GGameLevelScene::onCafeRequest(GCafeBuildingRequestMessage* msg)
{
    return true;
}

bool GGameLevelScene::onTutorialMode(GTutorialModeMessage* msg)
{
    // The timers manager stays on: the neutral traffic keeps moving.
    setPaused(msg->on);
    if (configuration)
        configuration->randomEvents.setPaused(msg->on);
    return true;
}

bool GGameLevelScene::onOwnsTypeQuery(GBuildingsExistQueryMessage* msg)
{
    msg->answer = false;
    for (const CSharedRef<GBuildingNode>& building : buildings) {
        if (building->isOwnedByThePlayer() && msg->buildingTypes.linear_search(building->getBuildingType()->name) >= 0) {
            msg->answer = true;
            break;
        }
    }
    return true;
}

void GGameLevelScene::recalculate()
{
    const f32 before = rating;
    dailyIncome = possibleIncome = 0.f;
    guests = possibleGuests = 0;
    rating = 0.f;
    if (configuration) {
        rating = configuration->initialRating;
        configuration->modifierValues.reset();
        if (upgradeEffects)
            upgradeEffects->apply(*configuration);
        for (const CSharedRef<GBuildingNode>& building : buildings) {
            if (!building->isOperational())
                continue;
            const GBuildingType* type = building->getBuildingType();
            if (type->levelModifiers)
                type->levelModifiers->apply(*configuration);
            for (u32 i = 0; i < type->activeFeatures.size(); ++i) {
                const GBuildingFeature& feature = type->activeFeatures[i];
                if (feature.levelModifiers && building->getFeatureState(i) == 1)
                    feature.levelModifiers->apply(*configuration);
            }
        }
        if (!configuration->modifierValues.canBuildingsBroke) {
            for (const CSharedRef<GBuildingNode>& building : buildings)
                if (building->getCondition() == EBC_BROKEN)
                    building->setCondition(EBC_NONE);
        }
    }
    for (const CSharedRef<GBuildingNode>& building : buildings)
        building->updateBonuses();
    const GLevelConfiguration* config = configuration.get();
    for (const CSharedRef<GBuildingNode>& building : buildings) {
        const GBuildingType* type = building->getBuildingType();
        if (!isBuilt(building.get()) || !building->isOwnedByThePlayer() || building->isForSale())
            continue;
        if (building->isOperational()) {
            dailyIncome += building->getIncome(nullptr);
            guests = addSaturated(guests, type->getGuestsCount(config));
        } else {
            possibleIncome += building->getIncome(type);
            possibleGuests = addSaturated(possibleGuests, type->getGuestsCount(config));
        }
    }
    possibleIncome += dailyIncome;
    possibleGuests = addSaturated(possibleGuests, guests);
    rating = std::max(before, rating);
    postUp(new GLevelChangedMessage());
    checkCompletion();
    refreshServiceLists();
}

void GGameLevelScene::checkCompletion()
{
    if (completed && hintText.empty())
        return;
    hintText = L"";
    completed = true;
    // Every objective is asked: a latching one must see each moment.
    GObjective* firstUnmet = nullptr;
    u32 unmet = 0;
    if (configuration) {
        for (u32 i = 0; i < configuration->objectives.getCount(); ++i) {
            GObjective* objective = configuration->objectives.getObjective(i);
            if (objective->isComplete(*this))
                continue;
            completed = false;
            if (unmet++ == 0)
                firstUnmet = objective;
        }
    }
    if (unmet == 1)
        hintText = firstUnmet->getCompletionHint();
    if (hintText.empty() && completed) {
        bool broken = false, dirty = false;
        for (const CSharedRef<GBuildingNode>& building : buildings) {
            if (!building->isOwnedByThePlayer())
                continue;
            const bool inWork = building->getOperationState() == EBO_WORK;
            if (building->getBuildingType()->type == 0 && (building->getCondition() == EBC_BROKEN || inWork))
                broken = true;
            else if (building->getCondition() == EBC_DIRTY || inWork)
                dirty = true;
        }
        if (broken && dirty)
            hintText = L"%GamePlay_CompleteBlocked1Hint%";
        else if (dirty)
            hintText = L"%GamePlay_CompleteBlocked3Hint%";
        else if (broken)
            hintText = L"%GamePlay_CompleteBlocked2Hint%";
    }
    if (!(completed && hintText.empty()))
        return;
    // A post without a parent would be lost, and the clock would stand with
    // the level never ended.
    if (getParent() && getSceneManager())
        postUp(new GLevelCompletedMessage());
    else
        completionUnannounced = true;
}

void GGameLevelScene::refreshServiceLists()
{
    providedServices.clear();
    idleServices.clear();
    for (const CSharedRef<GBuildingNode>& building : buildings) {
        if (!building->isOwnedByThePlayer() || !isBuilt(building.get()))
            continue;
        const GBuildingType* type = building->getBuildingType();
        // An upgrade still provides what the building provided before.
        if (building->getOperationState() == EBO_CONSTRUCTION && type->level > 0 && building->getPreviousType())
            type = building->getPreviousType();
        if (type->providedService != 0)
            providedServices.push_back(type->providedService);
        if (building->getOperationState() == EBO_NONE)
            idleServices.push_back(type->providedService);
    }
}

void GGameLevelScene::dropUnservedRequests()
{
    for (const CSharedRef<GBuildingNode>& building : buildings) {
        if (building->isOwnedByThePlayer() && isBuilt(building.get()) &&
            building->getCondition() >= EBC_WAITING_FOR_SERVICE + 1 &&
            providedServices.linear_search(building->getCondition()) < 0)
            building->setCondition(EBC_NONE);
    }
}

bool GGameLevelScene::canBuild(const GBuildingType* type) const
{
    const GLevelConfiguration* config = configuration.get();
    return type && type->cost <= money && type->getBuildMaterialsCost(config) <= materials &&
           type->getBuildWorkersCost(config) <= freeWorkers;
}

bool GGameLevelScene::canBuy(const GBuildingNode* building) const
{
    if (!building || building->isOwnedByThePlayer())
        return false;
    const bool offered = building->isForSale() ||
                         (configuration && configuration->modifierValues.buyNotForSaleBuildingPriceBonus >= 1.f);
    return offered && building->getPrice(nullptr) <= money;
}

bool GGameLevelScene::startConstruction(GBuildingNode* place, const GBuildingType* type)
{
    const CSharedRef<GBuildingType> newType(new GBuildingType(*type));
    const CStringId previousName = place->getBuildingType()->name;
    place->saveState();
    place->setBuildingType(newType.get(), false);
    // The place keeps its former picture while it is built.
    if (place->getTemplateName() != previousName)
        place->setTemplateName(previousName);
    const GLevelConfiguration* config = configuration.get();
    const f32 materialsCost = type->getBuildMaterialsCost(config);
    const s32 workersCost = type->getBuildWorkersCost(config);
    startOperation(this, place, EBO_CONSTRUCTION,
                   new GConstructionOperation(this, place, newType.get(), cargosNode.get(), templatesOf(this),
                                              pathTo(this, place), materialsCost, workersCost));
    freeWorkers = addSaturated(freeWorkers, -static_cast<s64>(workersCost));
    money -= type->cost;
    materials -= materialsCost;
    recalculate();
    postUp(new GLevelChangedMessage());
    return true;
}

bool GGameLevelScene::build(GBuildingNode* place, const GBuildingType* type)
{
    if (!cargosNode || !place || isBuilt(place) || !type || !canBuild(type) || !place->isOwnedByThePlayer() ||
        isBusy(place))
        return false;
    return startConstruction(place, type);
}

bool GGameLevelScene::upgradeBuilding(GBuildingNode* building)
{
    if (!building || !isBuilt(building) || !building->isOperational() || isBusy(building) || !catalogue)
        return false;
    const GBuildingType* next = catalogue->findType(building->getBuildingType()->nextLevelName);
    if (!next || !canBuild(next))
        return false;
    return startConstruction(building, next);
}

bool GGameLevelScene::destroyBuilding(GBuildingNode* building)
{
    if (!ownedByPlayer(building) || !isBuilt(building) || isBusy(building))
        return false;
    const GBuildingType* place = catalogue ? catalogue->findType(commandNames().buildingPlace) : nullptr;
    if (!place) {
        CEngineLog::Instance().log("No BuildingPlace type in the building catalogue to demolish to",
                                   nameOf(building).c_str(), ELS_ERROR);
        return false;
    }
    const CSharedRef<const GBuildingType> type = CSharedRef<const GBuildingType>::share(building->getBuildingType());
    building->saveState();
    building->cancelSale();
    startOperation(this, building, EBO_DEMOLITION,
                   new GDestroyOperation(this, building, cargosNode.get(), templatesOf(this), pathTo(this, building)));
    freeWorkers = addSaturated(freeWorkers, -static_cast<s64>(type->getDestroyWorkersCost(configuration.get())));
    for (const CSharedRef<GBuildingNode>& other : buildings)
        if (other->getServer(type->name) == building)
            other->setServer(type->name, nullptr);
    building->setBuildingType(place, false);
    for (const CSharedRef<GBuildingNode>& other : buildings)
        other->claimServedBuildings();
    // The demolished provider must no longer count.
    refreshServiceLists();
    dropUnservedRequests();
    recalculate();
    postUp(new GLevelChangedMessage());
    return true;
}

bool GGameLevelScene::startWork(GBuildingNode* building, s32 condition)
{
    if (!ownedByPlayer(building) || !isBuilt(building) || building->getCondition() != condition || isBusy(building))
        return false;
    const GBuildingType* type = building->getBuildingType();
    const GLevelConfiguration* config = configuration.get();
    const bool restoring = condition == EBC_UNFINISHED;
    const f32 materialsCost = restoring ? type->getBuildMaterialsCost(config) : type->getRepairMaterialsCost(config);
    const s32 workersCost = restoring ? type->getBuildWorkersCost(config) : type->getRepairWorkersCost(config);
    BaseNode* cargos = cargosNode.get();
    TemplateCollectionNode* templates = templatesOf(this);
    GLevelPath* path = pathTo(this, building);
    GBuildingOperation* operation = nullptr;
    if (condition == EBC_BROKEN)
        operation = new GRepairOperation(this, building, cargos, templates, path, materialsCost, workersCost);
    else if (condition == EBC_DIRTY)
        operation = new GCleanOperation(this, building, cargos, templates, path, materialsCost, workersCost);
    else
        operation = new GRestoreOperation(this, building, cargos, templates, path, materialsCost, workersCost);
    startOperation(this, building, EBO_WORK, operation);
    building->setCondition(EBC_NONE);
    freeWorkers = addSaturated(freeWorkers, -static_cast<s64>(workersCost));
    materials -= materialsCost;
    if (condition == EBC_DIRTY)
        recalculate();
    postUp(new GLevelChangedMessage());
    return true;
}

bool GGameLevelScene::repairBuilding(GBuildingNode* building)
{
    return startWork(building, EBC_BROKEN);
}

bool GGameLevelScene::cleanBuilding(GBuildingNode* building)
{
    return startWork(building, EBC_DIRTY);
}

bool GGameLevelScene::restoreBuilding(GBuildingNode* building)
{
    return startWork(building, EBC_UNFINISHED);
}

bool GGameLevelScene::serveRequest(GBuildingNode* building)
{
    if (!ownedByPlayer(building) || building->getCondition() <= EBC_UNFINISHED || isBusy(building))
        return false;
    const s32 service = building->getCondition();
    GBuildingNode* provider = nullptr;
    for (const CSharedRef<GBuildingNode>& candidate : buildings) {
        if (candidate->isOwnedByThePlayer() && isBuilt(candidate.get()) &&
            candidate->getOperationState() == EBO_NONE && !isBusy(candidate.get()) &&
            candidate->getBuildingType()->providedService == service) {
            provider = candidate.get();
            break;
        }
    }
    if (!provider)
        return false;
    TemplateCollectionNode* templates = templatesOf(this);
    startOperation(this, provider, EBO_SERVING, new GServeOperation(this, provider, templates));
    if (service == EBC_WAITING_FOR_SERVICE + 1)
        startOperation(this, building, EBO_WORK,
                       new GRequestProgressOperation(this, building, cargosNode.get(), templates,
                                                     pathTo(this, building)));
    building->setCondition(EBC_NONE);
    refreshServiceLists();
    postUp(new GLevelChangedMessage());
    return true;
}

bool GGameLevelScene::startFeature(GBuildingNode* building, u32 featureIndex)
{
    if (!ownedByPlayer(building) || !building->isFeatureUnlocked(featureIndex) ||
        building->getFeatureState(featureIndex) != 0)
        return false;
    const GBuildingType* type = building->getBuildingType();
    if (featureIndex >= type->activeFeatures.size())
        return false;
    const bool asOperation = type->type >= 3;
    if (asOperation && isBusy(building))
        return false;
    const f32 cost = type->activeFeatures[featureIndex].moneyCost;
    if (asOperation)
        startOperation(this, building, EBO_FEATURE,
                       new GFeatureOperation(this, building, cargosNode.get(), templatesOf(this), featureIndex));
    else
        building->activateFeature(featureIndex);
    money -= cost;
    recalculate();
    building->updateSound();
    postUp(new GLevelChangedMessage());
    return true;
}

bool GGameLevelScene::sellBuilding(GBuildingNode* building)
{
    if (!ownedByPlayer(building) || !building->isForSale() || !building->isBuyerWaiting())
        return false;
    // The offer the building menu shows: read while the building is still for sale.
    const s32 amount = building->getOfferPrice();
    playModelCue(soundCueName::sold);
    addHistory(dealHistory, SDealHistoryEntry::EDA_SOLD, building->getBuildingType(), building);
    building->cancelSale();
    building->setOwned(false);
    money += static_cast<f32>(amount);
    // The sold provider must no longer count.
    refreshServiceLists();
    dropUnservedRequests();
    recalculate();
    postUp(new GLevelChangedMessage());
    return true;
}

bool GGameLevelScene::buyBuilding(GBuildingNode* building)
{
    if (!building || building->isOwnedByThePlayer())
        return false;
    const f32 price = building->getPrice(nullptr);
    if (money < price)
        return false;
    playModelCue(soundCueName::bought);
    addHistory(dealHistory, SDealHistoryEntry::EDA_BOUGHT, building->getBuildingType(), building);
    building->setForSale(false);
    building->setOwned(true);
    // A bought business is restored first.
    if (building->getBuildingType()->type > 2)
        building->setCondition(EBC_UNFINISHED);
    building->announceSelection();
    money -= price;
    recalculate();
    postUp(new GLevelChangedMessage());
    return true;
}

bool GGameLevelScene::orderMaterials(const GPurchaseOffer* offer)
{
    // A second order would replace the running delivery and lose its payment.
    if (!offer || !configuration || materialsDeliveryCountdown >= 0.f)
        return false;
    const f32 cost = offer->price * configuration->modifierValues.materialPriceM;
    if (cost > money)
        return false;
    materialsDeliveryLength = materialsDeliveryCountdown = offer->deliveryTime;
    materialsInDelivery = offer->amount;
    money -= cost;
    postUp(new GLevelChangedMessage());
    return true;
}

bool GGameLevelScene::hireWorkers(const GPurchaseOffer* offer)
{
    if (!offer || !configuration || workersDeliveryCountdown >= 0.f)
        return false;
    const f32 cost = offer->price * configuration->modifierValues.workerPriceM;
    if (cost > money)
        return false;
    workersDeliveryLength = workersDeliveryCountdown = offer->deliveryTime;
    workersInDelivery = truncatedToS32(static_cast<f64>(offer->amount));
    money -= cost;
    postUp(new GLevelChangedMessage());
    return true;
}

GBuildingOperation* GGameLevelScene::createCloudsOperation()
{
    // The clouds fly under the cargos node: without one there is nothing to make.
    return cargosNode ? new GCloudsOperation(cargosNode.get(), templatesOf(this)) : nullptr;
}

} // namespace quorvane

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
#include "game/model/GCue.h"
#include "game/model/GGameMessages.h"
#include "game/model/GNumbers.h"
#include "game/model/GRequest.h"
#include "game/model/GSoundCueNames.h"

#include <cmath>
#include <limits>

namespace quorvane {

using namespace corvado;

namespace {

// The sound group of the level's own sounds.
constexpr s32 levelSoundGroup = 2;
constexpr s32 snowSetting = 4;

// The child and state names the level works with, interned once.
struct SNames {
    CStringId buildings{"Buildings"};
    CStringId cargosNode{"CargosNode"};
    CStringId pedestrians{"Pedestrians"};
    CStringId moneyLetter{"MoneyLetter"};
    CStringId appear{"Appear"};
    CStringId disappear{"Disappear"};
    CStringId disappearHit{"DisappearHit"};
    CStringId text{"Text"};
    CStringId progress{"Progress"};
};

const SNames& names()
{
    static const SNames made;
    return made;
}

core::stringc nameOf(const BaseNode* node)
{
    return node ? node->getName().getString() : core::stringc();
}

void logEvent(const c8* text, const BaseNode* node)
{
    CEngineLog::Instance().log(text, nameOf(node).c_str(), ELS_INFORMATION);
}

s32 addSaturated(s32 a, s64 b)
{
    return truncatedToS32(static_cast<f64>(static_cast<s64>(a) + b));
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

// ---- Filled by the commands ---------------------------------------------------------------------

bool GGameLevelScene::onControlClicked(CEventControlClickedNotify* msg)
{
    return false;
}

bool GGameLevelScene::onBuildingConstructed(GBuildingConstructedMessage* msg)
{
    return false;
}

bool GGameLevelScene::onBuildingRepaired(GBuildingRepairedMessage* msg)
{
    return false;
}

bool GGameLevelScene::onBuildingCleaned(GBuildingCleanedMessage* msg)
{
    return false;
}

bool GGameLevelScene::onServiceReceived(GServiceReceivedMessage* msg)
{
    return false;
}

bool GGameLevelScene::onBuildingReady(GBuildingMessage* msg)
{
    return false;
}

bool GGameLevelScene::onBuildingIncome(GBuildingIncomeMessage* msg)
{
    return false;
}

bool GGameLevelScene::onFeatureEnded(GFeatureEndedMessage* msg)
{
    return false;
}

bool GGameLevelScene::onBuildingDestroyed(GBuildingDestroyedMessage* msg)
{
    return false;
}

bool GGameLevelScene::onOperationDone(GOperationDoneMessage* msg)
{
    return false;
}

bool GGameLevelScene::onSellRequest(GSellBuildingRequestMessage* msg)
{
    return false;
}

bool GGameLevelScene::onBrokenRequest(GBrokenBuildingRequestMessage* msg)
{
    return false;
}

bool GGameLevelScene::onDirtyRequest(GDirtyBuildingRequestMessage* msg)
{
    return false;
}

bool GGameLevelScene::onCafeRequest(GCafeBuildingRequestMessage* msg)
{
    return false;
}

bool GGameLevelScene::onTutorialMode(GTutorialModeMessage* msg)
{
    return false;
}

bool GGameLevelScene::onOwnsTypeQuery(GBuildingsExistQueryMessage* msg)
{
    return false;
}

void GGameLevelScene::recalculate()
{
}

void GGameLevelScene::checkCompletion()
{
}

void GGameLevelScene::refreshServiceLists()
{
}

bool GGameLevelScene::canBuild(const GBuildingType* type) const
{
    return false;
}

bool GGameLevelScene::canBuy(const GBuildingNode* building) const
{
    return false;
}

bool GGameLevelScene::build(GBuildingNode* place, const GBuildingType* type)
{
    return false;
}

bool GGameLevelScene::upgradeBuilding(GBuildingNode* building)
{
    return false;
}

bool GGameLevelScene::destroyBuilding(GBuildingNode* building)
{
    return false;
}

bool GGameLevelScene::repairBuilding(GBuildingNode* building)
{
    return false;
}

bool GGameLevelScene::cleanBuilding(GBuildingNode* building)
{
    return false;
}

bool GGameLevelScene::restoreBuilding(GBuildingNode* building)
{
    return false;
}

bool GGameLevelScene::serveRequest(GBuildingNode* building)
{
    return false;
}

bool GGameLevelScene::startFeature(GBuildingNode* building, u32 featureIndex)
{
    return false;
}

bool GGameLevelScene::sellBuilding(GBuildingNode* building)
{
    return false;
}

bool GGameLevelScene::buyBuilding(GBuildingNode* building)
{
    return false;
}

bool GGameLevelScene::orderMaterials(const GPurchaseOffer* offer)
{
    return false;
}

bool GGameLevelScene::hireWorkers(const GPurchaseOffer* offer)
{
    return false;
}

GBuildingOperation* GGameLevelScene::createCloudsOperation()
{
    return nullptr;
}

} // namespace quorvane

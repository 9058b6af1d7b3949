// The level clock: the running operations, the days, the deliveries, the money
// letters and the weather.
#include "game/model/GGameLevelScene.h"

#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/CRandom.h"
#include "engine/core/IContentResolver.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GCue.h"
#include "game/model/GGameLevelSceneDetail.h"
#include "game/model/GGameMessages.h"
#include "game/model/GNumbers.h"
#include "game/model/GSoundCueNames.h"

#include <cmath>

namespace quorvane {

using namespace corvado;
using namespace levelscenedetail;

namespace {

// Compared with the configuration's settingIndex. It selects the snow effect over the rain effect
// and keeps the rain sound from playing.
constexpr s32 snowSetting = 4;

// min when max is not above it; else min + next() mod (max - min).
s32 drawRange(s32 min, s32 max)
{
    if (max <= min)
        return min;
    // The difference is formed in unsigned arithmetic because it may not fit a signed number: from
    // -2000000000 to 2000000000 it is 4000000000. For 5 and 8 the span is 3, and the result is 5,
    // 6 or 7.
    const u32 span = static_cast<u32>(max) - static_cast<u32>(min);
    return static_cast<s32>(static_cast<u32>(min) + CRandom::Instance().nextRange(0, span));
}

} // namespace

// Null means that no letter is waiting at the building. onLetterRequest relies on this to keep a
// building from getting a second letter while the first is open.
GMoneyLetter* GGameLevelScene::findMoneyLetter(const GBuildingNode* building) const
{
    for (u32 i = 0; i < moneyLetters.size(); ++i) {
        if (moneyLetters[i].letter->building == building)
            return moneyLetters[i].letter.get();
    }
    return nullptr;
}

// The list takes a reference of its own, so the caller still has to give up the one it created the
// operation with.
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
    // This reference keeps the operation alive until the method returns, even if the list held the
    // last other one. The result tells whether the operation was in the list.
    const CSharedRef<GBuildingOperation> held = CSharedRef<GBuildingOperation>::share(operation);
    forgetOperation(operation);
    return operations.removeFirst([&](const CSharedRef<GBuildingOperation>& entry) { return entry.get() == operation; });
}

// A request that cannot be met is dropped without a trace: with no fitting hotel or no letter
// template the method still returns true, and the request is not kept for later.
bool GGameLevelScene::onLetterRequest(GLetterRequestMessage* msg)
{
    if (!configuration || !configuration->modifierValues.canReceiveMoneyLetters)
        return true;
    std::vector<GBuildingNode*> candidates;
    for (const CSharedRef<GBuildingNode>& building : buildings) {
        const GBuildingType* type = building->getBuildingType();
        // A hotel qualifies when it is operational, at level 1 or higher, has gone letterPauseMs
        // without a letter and has none open now. It must also match the types and names in the
        // request.
        if (building->isOperational() && type->level >= 1 && type->type == EBK_HOTEL &&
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
    // The share is a percentage of the income; one is added, the fraction cut off and the result
    // multiplied by 100. Income 25 and share 50 give 12.5, then 13.5, then 13, so the amount is
    // 1300. Because of the added one, an income of zero still yields 100.
    const s32 amount = truncatedToS32(std::floor(static_cast<f64>(income * 0.01f * share + 1.f)) * 100.);
    const f32 wait = CRandom::Instance().nextFloatRange(msg->waitRange.X, msg->waitRange.Y);
    // Adding a half before the floor rounds to the nearest whole millisecond: 4000.6 becomes 4001.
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
    // The building gives up its wish for focus while the letter is open; dropMoneyLetter restores
    // it.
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
        // The entry is copied, not referenced, because it is still used by the comparison while
        // removeFirst takes the listed one away.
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

// Used both when a letter is collected and when it runs out; only the closing state differs. The
// list entry is left alone here, so the caller has to remove it.
void GGameLevelScene::dropMoneyLetter(const SLetterEntry& entry, CStringId state)
{
    if (GBuildingNode* building = entry.letter->building) {
        // The pause before the next letter is counted from the end of this one, not from its
        // arrival.
        building->msSinceLastLetter = 0;
        building->setWantFocus(true);
    }
    // The building removes the node when the state has ended.
    entry.node->setChildrenState(state, nullptr);
}

void GGameLevelScene::updateMoneyLetters(u32 elapsedMs)
{
    // updateMoneyLetter returns false for a letter that is finished, which takes it off the list;
    // entries are told apart by their nodes.
    moneyLetters.step([&](const SLetterEntry& entry) { return updateMoneyLetter(entry, elapsedMs); },
                      [](const SLetterEntry& a, const SLetterEntry& b) { return a.node == b.node; });
}

bool GGameLevelScene::updateMoneyLetter(const SLetterEntry& entry, u32 elapsedMs)
{
    GMoneyLetter* letter = entry.letter.get();
    letter->elapsed = addSaturated(letter->elapsed, elapsedMs);
    GBuildingNode* building = letter->building;
    // A letter ends when its time is up or when its building stops being operational. The first
    // test also keeps the division below away from a zero duration. After 3000 of 12000 ms the
    // dial stands at 0.25.
    if (letter->elapsed < letter->duration && building && building->isOperational()) {
        if (BaseNode* progress = entry.node->findChild(names().progress, 1))
            building->updateTimerDial(progress, static_cast<f32>(letter->elapsed) / static_cast<f32>(letter->duration));
        return true;
    }
    dropMoneyLetter(entry, names().disappear);
    return false;
}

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
        // The texture is given back to the content manager once the bag has been handed it, to
        // balance getAtlasTexture.
        content->dropContent(texture);
    }
    // The effect is set up switched off, and it is onRain that turns it on.
    bag->addBool("Enabled", false);
    node->setProperties(bag.get());
    weatherNode = node;
}

// The bag carries only the switch, without the effect file and texture set at creation.
// weatherNode is used unchecked, so callers must test it first, as onRain and updateWeather do.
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
    // A new shower is added to what is left of the current one: with 5000 ms remaining and 8000
    // drawn, it lasts 13000.
    weatherTime = addSaturated(weatherTime, drawRange(msg->min, msg->max));
    if (!configuration || configuration->settingIndex != snowSetting)
        playModelCue(soundCueName::rain, true);
    return true;
}

void GGameLevelScene::updateWeather(u32 elapsedMs)
{
    // Leaving early once the time has run out means the effect is switched off a single time, not
    // again on each tick.
    if (!weatherNode || weatherTime <= 0)
        return;
    weatherTime = addSaturated(weatherTime, -static_cast<s64>(elapsedMs));
    if (weatherTime <= 0)
        setWeatherEnabled(false);
}

bool GGameLevelScene::onTimer(u32 elapsedMs)
{
    const CCallbackScope scope(this);
    // The announcement waits until the level has a parent and a scene manager. The flag is cleared
    // before posting, so the message is not sent again on the next tick.
    if (completionUnannounced && getParent() && getSceneManager()) {
        completionUnannounced = false;
        postUp(new GLevelCompletedMessage());
    }
    // Traffic is updated ahead of the test below, so cars keep moving while the level is paused or
    // completed.
    if (carTraffic)
        carTraffic->update(elapsedMs);
    if (paused || isCompleted())
        return true;
    levelTime += static_cast<f32>(elapsedMs);
    // levelTime counts milliseconds but dayTimer counts seconds: a tick of 16 ms adds 16 to the
    // one and 0.016 to the other.
    dayTimer += static_cast<f32>(elapsedMs) * 0.001f;
    updateOperations(elapsedMs);
    updateMoneyLetters(elapsedMs);
    // Both results are stored before they are combined; calling the two methods inside the
    // condition would skip the deliveries on a tick that ends a day. If both happen together, one
    // recalculation and one message serve them.
    const bool dayEnded = updateDay();
    const bool delivered = updateDeliveries(elapsedMs);
    if (dayEnded || delivered) {
        recalculate();
        postUp(new GLevelChangedMessage());
    }
    updateWeather(elapsedMs);
    return true;
}

void GGameLevelScene::updateOperations(u32 elapsedMs)
{
    using Entry = CSharedRef<GBuildingOperation>;
    operations.step(
        [&](const Entry& operation) {
            if (operation->update(elapsedMs))
                return true;
            // The buildings must forget a finished operation before the list lets go of it, or
            // they would be left pointing at a destroyed object.
            forgetOperation(operation.get());
            return false;
        },
        [](const Entry& a, const Entry& b) { return a == b; });
}

bool GGameLevelScene::updateDay()
{
    // dayLength is measured in seconds, like dayTimer. Without a configuration no day ever ends.
    if (!configuration || dayTimer < static_cast<f32>(configuration->dayLength))
        return false;
    if (dailyIncome > 0.f)
        playModelCue(soundCueName::income);
    // The timer restarts at zero and the excess is lost: with a day of 60, a timer at 60.016 goes
    // to 0, not 0.016. One tick therefore ends one day at most.
    dayTimer = 0.f;
    // The income is added whatever its sign, so a negative one lowers the money; only the sound is
    // kept for a gain.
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
    // A countdown below zero means that nothing is on its way, and -1 is stored after each arrival
    // to mark that.
    if (materialsDeliveryCountdown >= 0.f) {
        // The factor scales the time that passes, so a higher one brings the delivery sooner: at
        // 2, a tick of 100 ms takes off 200.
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
            // Trained workers raise both the free number and the total, whereas starting a job
            // lowers only the free number.
            freeWorkers = addSaturated(freeWorkers, workersInDelivery);
            totalWorkers = addSaturated(totalWorkers, workersInDelivery);
            changed = true;
        }
    }
    return changed;
}

} // namespace quorvane

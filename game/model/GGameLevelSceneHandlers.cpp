// The level scene's message map and handlers: the controls' notices, the
// operations' results, the random requests, the tutorial and the queries.
#include "game/model/GGameLevelScene.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/CRandom.h"
#include "engine/core/TextUtils.h"
#include "game/model/GCue.h"
#include "game/model/GGameLevelSceneDetail.h"
#include "game/model/GGameMessages.h"
#include "game/model/GSoundCueNames.h"

namespace quorvane {

using namespace corvado;
using namespace levelscenedetail;

namespace {

void logEvent(const c8* text, const BaseNode* node)
{
    CEngineLog::Instance().log(text, nameOf(node).c_str(), ELS_INFORMATION);
}

// Finished work: its history entry, the building's events start again and
// its operation record is cleared.
void closeWork(core::array<SDealHistoryEntry>& history, s32 action, GBuildingNode* building)
{
    addHistory(history, action, building->getBuildingType(), building);
    // Breakdown and dirt requests pick only buildings with more than 9999 ms on this counter, so
    // finished work shields the building from both until the time has built up again.
    building->msSinceLastEvent = 0;
    building->setOperation(EBO_NONE, nullptr);
}

} // namespace

const CMessageMap& GGameLevelScene::getMessageMap()
{
    // Built once, at the first call, on top of the base scene node's map. A handler that isn't
    // registered here is not reached through the map, even if the class declares it.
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

bool GGameLevelScene::onControlClick(CEventControlClickNotify* msg)
{
    // False leaves the message unconsumed, so it can still travel on to the parents.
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

void GGameLevelScene::postUp(CEvent* msg)
{
    // Takes over the reference the caller got from new and drops it on return, whether or not the
    // post was queued. Callers pass a fresh message and must not touch it afterwards.
    const CSharedRef<CEvent> held(msg);
    postToParent(EDM_SELF_THEN_PARENTS, msg);
}

bool GGameLevelScene::onControlClicked(CEventControlClickedNotify* msg)
{
    ControlNode* control = msg->control;
    logEvent("Node was pressed", control);
    GBuildingNode* building = nodeCast<GBuildingNode>(control);
    if (!building) {
        // Only a click on the level itself clears the selection. A click on some other control
        // that is not a building leaves it as it was.
        if (control == static_cast<BaseNode*>(this)) {
            // A reference of its own keeps the old building alive past the reset below, until the
            // message has been made from it.
            const CSharedRef<GBuildingNode> old = selectedBuilding;
            if (old)
                old->setFocused(false);
            previousSelection = old;
            selectedBuilding.reset();
            postUp(new GBuildingSelectedMessage(nullptr, old.get()));
        }
        return false;
    }
    // A building with a money letter spends the click on collecting it and returns before the
    // selection code, so a second click is needed to select the building.
    if (findMoneyLetter(building)) {
        collectMoneyLetter(building);
        return true;
    }
    // Saved before it is overwritten: with A selected, a click on B gives previous A and selected
    // B. A second click on B gives B for both.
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
    // Held by a counted reference because the sound cue is read from it after closeWork and
    // recalculate have run. It comes from the building, not from the message's own buildingType.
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
    // The operation record has to be cleared before recalculate: its completion check treats a
    // building still in work as a blocker and would hold the level's end back.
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
    // A null building skips only this step; the recalculation and the notice still follow. No
    // history entry is written and the event counter keeps running, unlike after a repair or a
    // cleaning.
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
    // A cleared record can put the building's service back among the idle ones, so the lists are
    // rebuilt. Income, guests and rating are not recalculated here.
    refreshServiceLists();
    postUp(new GLevelChangedMessage());
    return false;
}

bool GGameLevelScene::onBuildingIncome(GBuildingIncomeMessage* msg)
{
    // Only the sum changes: income arriving triggers neither a recalculation nor a level-changed
    // notice from here.
    money += msg->amount;
    return false;
}

bool GGameLevelScene::onFeatureEnded(GFeatureEndedMessage* msg)
{
    GBuildingNode* building = msg->building.get();
    if (!building)
        return false;
    // Indexes 1 and 2 have actions of their own; every other value is recorded as feature 0.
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
    // The entry names the type the building had before, not its current one. Without a previous
    // type nothing is recorded, but the rest of the handler still runs.
    if (const GBuildingType* previous = building->getPreviousType())
        addHistory(dealHistory, SDealHistoryEntry::EDA_DEMOLISHED, previous, building);
    building->setOperation(EBO_NONE, nullptr);
    recalculate();
    postUp(new GLevelChangedMessage());
    // The selection itself has not changed, so the building is sent as both current and previous.
    // This lets listeners take in its new state while it stays focused.
    if (building->isFocused())
        postUp(new GBuildingSelectedMessage(building, building));
    return false;
}

bool GGameLevelScene::onOperationDone(GOperationDoneMessage* msg)
{
    materials += msg->materials;
    // The worker count is an integer and is clamped at its limit instead of wrapping; materials
    // are a float and can be added directly.
    freeWorkers = addSaturated(freeWorkers, msg->workers);
    return false;
}

GBuildingNode* GGameLevelScene::pickRequested(const GRequestMessage* msg, bool (*fits)(const GBuildingNode*))
{
    // Matches are gathered first so that the draw is made among them alone, with one entry per
    // building. The result is a plain pointer that the buildings list keeps alive; the caller gets
    // no reference.
    std::vector<GBuildingNode*> candidates;
    for (const CSharedRef<GBuildingNode>& building : buildings) {
        if (fits(building.get()) && matchesRequest(building.get(), msg->buildingTypes, msg->placeNames))
            candidates.push_back(building.get());
    }
    // Must come before the draw: with no candidates there is no valid index to return.
    if (candidates.empty())
        return nullptr;
    return candidates[CRandom::Instance().nextRange(0, static_cast<u32>(candidates.size()))];
}

bool GGameLevelScene::onSellRequest(GSellBuildingRequestMessage* msg)
{
    // The lambda must capture nothing, or it would not convert to the plain function pointer that
    // pickRequested takes.
    GBuildingNode* chosen = pickRequested(msg, [](const GBuildingNode* building) {
        return building->isVisible() && !building->isOwnedByThePlayer() && !building->isForSale();
    });
    if (chosen) {
        chosen->setForSale(true);
        chosen->announceSelection();
    }
    // True even when nothing matched: the request is used up here and does not go on to the
    // parents.
    return true;
}

// A breakdown or dirt: the cue, the condition, and the level changed.
void GGameLevelScene::spoil(GBuildingNode* building, const char* cue, s32 condition)
{
    playModelCue(cue);
    // Set before recalculate so that the totals already reflect it. That call may also lift a
    // breakdown again if the applied modifiers rule breakdowns out.
    building->setCondition(condition);
    recalculate();
    // Sent, not posted: it is handled before this method returns, while the notice that
    // recalculate posts waits in the queue. The holder releases the message afterwards.
    const CSharedRef<CEvent> changed(new GLevelChangedMessage());
    sendToParent(EDM_SELF_THEN_PARENTS, changed.get());
}

bool GGameLevelScene::onBrokenRequest(GBrokenBuildingRequestMessage* msg)
{
    // The flag is the one left by the last recalculation. Without a configuration breakdowns are
    // allowed.
    if (configuration && !configuration->modifierValues.canBuildingsBroke)
        return true;
    // Only operational hotels qualify, and the time limit is strict: at 9999 ms a building is
    // still passed over.
    if (GBuildingNode* chosen = pickRequested(msg, [](const GBuildingNode* building) {
            return building->isOperational() && building->getBuildingType()->type == EBK_HOTEL &&
                   building->msSinceLastEvent > 9999;
        }))
        spoil(chosen, soundCueName::broken, EBC_BROKEN);
    return true;
}

bool GGameLevelScene::onDirtyRequest(GDirtyBuildingRequestMessage* msg)
{
    // The same waiting time applies as for breakdowns, but to decorations, and no modifier is
    // asked first.
    if (GBuildingNode* chosen = pickRequested(msg, [](const GBuildingNode* building) {
            return building->isOperational() && building->getBuildingType()->type == EBK_DECORATION &&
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
    // Random events have a pause of their own, so it is switched on and off together with the
    // scene's.
    if (configuration)
        configuration->randomEvents.setPaused(msg->on);
    return true;
}

bool GGameLevelScene::onOwnsTypeQuery(GBuildingsExistQueryMessage* msg)
{
    // Overwrites whatever answer the sender put in, so a level without a match reports false.
    msg->answer = false;
    for (const CSharedRef<GBuildingNode>& building : buildings) {
        // linear_search gives -1 when nothing is found, so index 0 is a hit. An empty type list
        // therefore answers false, unlike in the random requests, where an empty list means any.
        // Ownership is enough: the building need not be operational.
        if (building->isOwnedByThePlayer() && msg->buildingTypes.linear_search(building->getBuildingType()->name) >= 0) {
            msg->answer = true;
            break;
        }
    }
    return true;
}

} // namespace quorvane

/*
 * Runs timed building jobs as state machines driven by update, which first moves the bus and then
 * lets step advance the state and use up the work time. The bus answers through onChildStateEnded,
 * which changes the same state field, so that field links the animation to the work. Cleaning,
 * repair, restoration and demolition share the base step and fill in startWork and doWork, while
 * the service wait replaces step as a whole. Those four end either when their time runs out inside
 * doWork or when finish cancels them, and both ways set EBS_FINISHED before a message goes to the
 * level.
 */
#include "game/model/GWorkersOperation.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/KeyFrame.h"
#include "engine/core/State.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/widgets/BaseProgressBarNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GCue.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessages.h"
#include "game/model/GSoundCueNames.h"
#include "game/nodes/GPathMovableNode.h"

#include <cmath>

namespace quorvane {

using namespace corvado;

namespace {

// remaining / factor to the nearest millisecond, halves up.
s32 roundedMs(f32 remaining, f32 factor)
{
    // For example, 1001 ms at factor 2 is 500.5 and gives 501. The factor divides, so the caller
    // has to rule out 0 first, as retime does.
    return static_cast<s32>(std::floor(remaining / factor + 0.5f));
}

// (full - remaining) / full; 1 without a positive full time.
f32 progressOf(f32 full, f32 remaining)
{
    return full > 0.f ? (full - remaining) / full : 1.f;
}

void playOnChildren(GBuildingNode* building, const char* state)
{
    building->setChildrenState(CStringId(state), nullptr);
}

// name followed by the decimal index.
core::stringc indexed(const char* name, s32 index)
{
    return core::stringc(name) + core::stringc(index);
}

} // namespace

// ---- The shared bus -----------------------------------------------------------------

GBusOperation::GBusOperation(GGameLevelScene* owner, GBuildingNode* place, BaseNode* cargos,
                             TemplateCollectionNode* templates, GLevelPath* busPath, f32 busSpeed, bool inTraffic)
    : level(owner), cargosNode(cargos), building(CSharedRef<GBuildingNode>::share(place)),
      type(CSharedRef<const GBuildingType>::share(place ? place->getBuildingType() : nullptr)),
      path(CSharedRef<GLevelPath>::share(busPath)), state(EBS_NO_BUS), busLeftEarly(false)
{
    setEventMask(getEventMask() | EEC_NODE);
    watch(cargosNode);
    watch(place);
    // A single point leaves nothing to drive along, so no bus is cloned for it and the state below
    // becomes EBS_ARRIVED.
    if (path && path->points.size() >= 2)
        bus = CSharedRef<BaseNode>::share(cloneTemplate(templates, "Bus", GPathMovableNode::typeId, cargosNode));
    if (GPathMovableNode* walker = getBus()) {
        // Set before the bus starts: onChildStateEnded accepts an arrival in this state alone, so
        // an end reported during the start would otherwise be lost.
        state = EBS_DRIVING_TO;
        walker->setVisible(true);
        if (inTraffic && owner)
            walker->setCarTraffic(owner->getCarTraffic(), true);
        walker->speed = busSpeed;
        startBus(stateIdMovingTo(), false);
        if (inTraffic)
            playModelCue(soundCueName::bus);
    } else {
        // No usable path, or no bus to drive it: the workers are there.
        state = EBS_ARRIVED;
    }
    progressBar = CSharedRef<BaseNode>::share(cloneProgressBar(templates, place));
}

// The end of the work drops the bar but not the bus, and a cancelled cleaning, repair or
// restoration drops neither, so what is left goes here.
GBusOperation::~GBusOperation()
{
    dropBar();
    dropBus();
}

const CMessageMap& GBusOperation::getMessageMap()
{
    // Built once, on the first call, from the base handler's map plus the entry for ended child
    // states.
    static const CMessageMap& map =
        CMessageMap::derive(IEventHandler::getMessageMap()).on<&GBusOperation::onChildStateEnded>();
    return map;
}

GPathMovableNode* GBusOperation::getBus() const
{
    return nodeCast<GPathMovableNode>(bus.get());
}

// Both trips hand over the points in their stored order; the way back differs by its end value and
// by keepOrder. The path needs no check after the bus was found, because the constructor clones a
// bus only for a path with at least two points.
void GBusOperation::startBus(CStringId endValue, bool keepOrder)
{
    GPathMovableNode* walker = getBus();
    if (!walker)
        return;
    core::array<core::vector2df> points;
    for (u32 i = 0; i < path->points.size(); ++i)
        points.push_back(core::vector2df(path->points[i].x, path->points[i].y));
    walker->start(points, endValue, keepOrder, false);
}

bool GBusOperation::onChildStateEnded(CEventNodeChildStateEnded* msg)
{
    // Ends reported for other nodes are not this operation's, and a finished operation must not be
    // moved out of EBS_FINISHED by a late one.
    if (!bus || msg->node != bus.get() || state == EBS_FINISHED)
        return false;
    if (msg->stateId == stateIdMovingTo()) {
        if (state == EBS_DRIVING_TO)
            state = EBS_ARRIVED;
    } else if (msg->stateId == stateIdMovingFrom()) {
        // A leaving end that comes before the bus was told to leave is kept in busLeftEarly;
        // stepBus reads it later and does not wait for another.
        if (state == EBS_BUS_LEAVING)
            state = EBS_BUS_GONE;
        else if (state < EBS_BUS_LEAVING)
            busLeftEarly = true;
    }
    return false;
}

bool GBusOperation::update(u32 elapsedMs)
{
    if (state == EBS_FINISHED)
        return false;
    // What the step sends may end the level's hold on this operation.
    const CSharedRef<GBusOperation> self = CSharedRef<GBusOperation>::share(this);
    // The bus moves before the step, so an arrival reported during the movement starts the work in
    // this same update.
    if (GPathMovableNode* walker = getBus())
        walker->updateMovement(elapsedMs);
    step(elapsedMs);
    return state != EBS_FINISHED;
}

// From EBS_ARRIVED the next updates go to EBS_WORKING, EBS_SERVED and then EBS_BUS_LEAVING, one
// state a call. The step that starts the work also spends its elapsed time on it, since doWork
// follows startWork.
void GBusOperation::step(u32 elapsedMs)
{
    if (state == EBS_ARRIVED) {
        state = EBS_WORKING;
        startWork();
    } else {
        stepBus();
    }
    // Depends on the numeric order of the enum: 2 to 6 run the work, while 0, 1 and 7 do not. A
    // new state has to be placed with this range in mind.
    if (state >= EBS_ARRIVED && state <= EBS_BUS_GONE)
        doWork(elapsedMs);
}

// Called before the end messages are sent: if one of them leads back to finish, EBS_FINISHED makes
// it return at once instead of cancelling work that is done.
void GBusOperation::endWork()
{
    state = EBS_FINISHED;
    dropBar();
}

void GBusOperation::stepBus()
{
    switch (state) {
    case EBS_WORKING:
        state = EBS_SERVED;
        break;
    case EBS_SERVED:
        if (GPathMovableNode* walker = getBus()) {
            state = EBS_BUS_LEAVING;
            walker->setState(stateIdMovingFrom(), nullptr);
            // The state is read again because setState may already have reported the end and moved
            // it on. With busLeftEarly set there is no further end to wait for.
            if (state == EBS_BUS_LEAVING && busLeftEarly)
                state = EBS_BUS_GONE;
        } else {
            state = EBS_BUS_GONE;
        }
        break;
    case EBS_BUS_GONE:
        // The state stays here until the work time is used up, so this runs again on later steps.
        dropBus();
        break;
    default:
        break;
    }
}

void GBusOperation::setBarValue(f32 value)
{
    if (BaseProgressBarNode* bar = nodeCast<BaseProgressBarNode>(progressBar.get()))
        bar->setValue(value);
}

void GBusOperation::dropBar()
{
    detach(progressBar);
}

void GBusOperation::dropBus()
{
    detach(bus);
}

bool GBusOperation::hasFocus() const
{
    return building && building->isFocused();
}

// Picks the numbered state names of the demolition; without a level or a configuration it answers
// 1, which gives "DestroySetting1" and "DoneSetting1".
s32 GBusOperation::settingIndex() const
{
    const GLevelConfiguration* configuration = level ? level->getLevelConfiguration() : nullptr;
    return configuration ? configuration->settingIndex : 1;
}

// ---- Cleaning and repair ------------------------------------------------------------

GWorkersOperation::GWorkersOperation(GGameLevelScene* owner, GBuildingNode* place, BaseNode* cargos,
                                     TemplateCollectionNode* templates, GLevelPath* busPath, f32 materialsTaken,
                                     s32 workersTaken)
    : GBusOperation(owner, place, cargos, templates, busPath, 140.f, true), materials(materialsTaken),
      workers(workersTaken), duration(type ? type->repairTime : 0.f), elapsed(0.f)
{
    // Without a bus the work counts as arrived from the start, so the sound is updated now;
    // onWorkStarted updates it again on the first step.
    if (state == EBS_ARRIVED && hasFocus())
        building->updateSound();
}

// Time counts up here, unlike in the other operations. A duration of 0 answers 1, and after the
// end elapsed is back at 0, so a positive duration then answers 0.
f32 GWorkersOperation::getProgress() const
{
    return duration > 0.f ? elapsed / duration : 1.f;
}

void GWorkersOperation::onWorkStarted()
{
    if (hasFocus())
        building->updateSound();
}

void GWorkersOperation::startWork()
{
    building->setWorkersText(workers);
    onWorkStarted();
}

void GWorkersOperation::doWork(u32 elapsedMs)
{
    // The factor is asked for on each step, so a change takes effect at once: 100 ms at factor 1.5
    // add 150. Reaching the duration exactly is enough, so 1000 ms in steps of 100 at factor 1 end
    // on the tenth step.
    elapsed += static_cast<f32>(elapsedMs) * buildTimeFactor(level);
    if (elapsed >= duration) {
        elapsed = 0.f;
        endWork();
        onWorkDone();
        // Carries 0 for the materials, where a cancel in finish carries the amount taken; the
        // workers are passed in both cases. The message with the result, sent by onWorkDone, goes
        // first.
        sendToLevel(level, new GOperationDoneMessage(building.get(), 0.f, workers));
        building->setWorkersText(0);
    } else {
        setBarValue(getProgress());
    }
}

// Cancels the work. The state is set first, so a second call, or one after the work is done,
// changes nothing and sends no second message.
void GWorkersOperation::finish()
{
    if (state == EBS_FINISHED)
        return;
    state = EBS_FINISHED;
    building->setOperation(EBO_NONE, nullptr);
    building->setWorkersText(0);
    onWorkCancelled();
    sendToLevel(level, new GOperationDoneMessage(building.get(), materials, workers));
}

s32 GCleanOperation::getMendedCondition() const
{
    return EBC_DIRTY;
}

s32 GRepairOperation::getMendedCondition() const
{
    return EBC_BROKEN;
}

void GCleanOperation::onWorkDone()
{
    building->stopSound();
    sendToLevel(level, new GBuildingCleanedMessage(building.get()));
}

// A cancel keeps no partial progress: the building gets back the condition that getMendedCondition
// names.
void GCleanOperation::onWorkCancelled()
{
    building->stopSound();
    building->setCondition(EBC_DIRTY);
}

void GRepairOperation::onWorkDone()
{
    building->stopSound();
    sendToLevel(level, new GBuildingRepairedMessage(building.get()));
}

void GRepairOperation::onWorkCancelled()
{
    building->stopSound();
    building->setCondition(EBC_BROKEN);
}

// ---- Restoration --------------------------------------------------------------------

GRestoreOperation::GRestoreOperation(GGameLevelScene* owner, GBuildingNode* place, BaseNode* cargos,
                                     TemplateCollectionNode* templates, GLevelPath* busPath, f32 materialsTaken,
                                     s32 workersTaken)
    : GBusOperation(owner, place, cargos, templates, busPath, 140.f, true), workFactor(buildTimeFactor(owner)),
      materials(materialsTaken), workers(workersTaken), remaining(type ? type->buildTime : 0.f)
{
    if (state == EBS_ARRIVED && hasFocus())
        building->updateSound();
    // Runs after remaining and workFactor are set, and before startWork plays "Restoring", so the
    // animation starts with its time already fitted.
    retime();
}

// Turns the work still to do into real time for the animation: 3000 left at factor 1.5 give 2000
// ms.
void GRestoreOperation::retime()
{
    // A factor of 0 or less stops the work: there is no time to show.
    if (workFactor > 0.f)
        setRestoringDuration(roundedMs(remaining, workFactor));
}

void GRestoreOperation::setRestoringDuration(s32 ms)
{
    // The constructor gets here through retime even when it was given no building.
    if (!building)
        return;
    // Works on a copy of the child list, so adding the template root's children leaves the
    // building's own list alone.
    core::array<BaseNode*> candidates = building->getChildren();
    if (ControlNode* root = building->getTemplateRoot())
        for (u32 i = 0; i < root->getChildCount(); ++i)
            candidates.push_back(root->getChild(i));
    static const CStringId restoring("Restoring");
    for (u32 i = 0; i < candidates.size(); ++i) {
        State* found = candidates[i]->findState(restoring);
        if (!found)
            continue;
        for (u32 a = 0; a < found->getAnimatorCount(); ++a) {
            Base* animator = found->getAnimator(a);
            if (animator && animator->isKindOf(KeyFrame::typeId)) {
                auto* frames = static_cast<KeyFrame*>(animator);
                // Key 1 exists only with two or more keys. The first key keeps its time, and a
                // negative ms is taken as 0 before the cast to unsigned.
                if (frames->getKeyFrameCount() > 1)
                    frames->setKeyTime(1, static_cast<u32>(ms > 0 ? ms : 0));
            }
        }
    }
}

s32 GRestoreOperation::getMendedCondition() const
{
    return EBC_UNFINISHED;
}

f32 GRestoreOperation::getProgress() const
{
    return type ? progressOf(type->buildTime, remaining) : 1.f;
}

void GRestoreOperation::startWork()
{
    playOnChildren(building.get(), "Restoring");
    building->setWorkersText(workers);
    if (hasFocus())
        building->updateSound();
}

void GRestoreOperation::doWork(u32 elapsedMs)
{
    const f32 factor = buildTimeFactor(level);
    // The animators are searched again only when the factor changed, not on each step.
    if (factor != workFactor) {
        workFactor = factor;
        retime();
    }
    remaining -= static_cast<f32>(elapsedMs) * factor;
    // The end needs a value below 0: 1000 ms in steps of 100 at factor 1 reach exactly 0 on the
    // tenth step, which shows a full bar, and end on the eleventh. Setting 0 keeps getProgress
    // from passing 1.
    if (remaining < 0.f) {
        remaining = 0.f;
        endWork();
        sendToLevel(level, new GBuildingRepairedMessage(building.get()));
        sendToLevel(level, new GOperationDoneMessage(building.get(), 0.f, workers));
        building->setWorkersText(0);
        building->stopSound();
    } else {
        setBarValue(getProgress());
    }
}

// Cancels the restoration: the building is unfinished again, its children play "CancelRestoring",
// and the end message carries the materials taken.
void GRestoreOperation::finish()
{
    if (state == EBS_FINISHED)
        return;
    state = EBS_FINISHED;
    building->setOperation(EBO_NONE, nullptr);
    building->setCondition(EBC_UNFINISHED);
    playOnChildren(building.get(), "CancelRestoring");
    building->setWorkersText(0);
    sendToLevel(level, new GOperationDoneMessage(building.get(), materials, workers));
}

// ---- Demolition ---------------------------------------------------------------------

GDestroyOperation::GDestroyOperation(GGameLevelScene* owner, GBuildingNode* place, BaseNode* cargos,
                                     TemplateCollectionNode* templates, GLevelPath* busPath)
    : GBusOperation(owner, place, cargos, templates, busPath, 140.f, true),
      workers(type ? type->getDestroyWorkersCost(owner ? owner->getLevelConfiguration() : nullptr) : 0),
      remaining(type ? type->destroyTime : 0.f)
{
    if (state == EBS_ARRIVED)
        playModelCue(soundCueName::destroying);
    if (place)
        playOnChildren(place, "Done");
}

f32 GDestroyOperation::getProgress() const
{
    return type ? progressOf(type->destroyTime, remaining) : 1.f;
}

void GDestroyOperation::startWork()
{
    // The template name is set before the states are played, so they go to the children the
    // building has after the change.
    building->setTemplateName(CStringId("BuildingPlace"));
    playOnChildren(building.get(), indexed("DestroySetting", settingIndex()).c_str());
    playOnChildren(building.get(), "Destroy");
    building->setWorkersText(workers);
    if (hasFocus())
        building->updateSound();
}

void GDestroyOperation::doWork(u32 elapsedMs)
{
    remaining -= static_cast<f32>(elapsedMs) * buildTimeFactor(level);
    if (remaining < 0.f) {
        remaining = 0.f;
        endWork();
        building->stopSound();
        // The numbered state comes before the plain "Done", the same order startWork uses for
        // "DestroySetting" and "Destroy".
        playOnChildren(building.get(), indexed("DoneSetting", settingIndex()).c_str());
        playOnChildren(building.get(), "Done");
        sendToLevel(level, new GBuildingDestroyedMessage(building.get()));
        sendToLevel(level, new GOperationDoneMessage(building.get(), 0.f, workers));
        building->setWorkersText(0);
    } else {
        setBarValue(getProgress());
    }
}

void GDestroyOperation::finish()
{
    // Without a previous type there is nothing to go back to, so the cancel is ignored and the
    // demolition runs on.
    if (state == EBS_FINISHED || !building->getPreviousType())
        return;
    dropBus();
    state = EBS_FINISHED;
    restorePreviousType(building.get());
    building->setWorkersText(0);
    building->setOperation(EBO_NONE, nullptr);
    building->stopSound();
    // Passes 0 for the materials even on a cancel, as this operation takes none.
    sendToLevel(level, new GOperationDoneMessage(building.get(), 0.f, workers));
}

// ---- The service wait ---------------------------------------------------------------

GRequestProgressOperation::GRequestProgressOperation(GGameLevelScene* owner, GBuildingNode* place, BaseNode* cargos,
                                                     TemplateCollectionNode* templates, GLevelPath* busPath)
    : GBusOperation(owner, place, cargos, templates, busPath, 180.f, false), remaining(type ? type->repairTime : 0.f)
{
}

s32 GRequestProgressOperation::getMendedCondition() const
{
    return EBC_WAITING_FOR_SERVICE;
}

f32 GRequestProgressOperation::getProgress() const
{
    // Measured against the time the countdown starts from.
    return type ? progressOf(type->repairTime, remaining) : 1.f;
}

// Replaces the base machine, so startWork and doWork are not used. The arrival step only changes
// the state and its time is not counted. EBS_DRIVING_TO and EBS_BUS_LEAVING fall to the default
// and wait for onChildStateEnded.
void GRequestProgressOperation::step(u32 elapsedMs)
{
    switch (state) {
    case EBS_ARRIVED:
        state = EBS_WORKING;
        break;
    case EBS_WORKING:
        // Plain elapsed time without the build factor, so build speed does not shorten the wait.
        remaining -= static_cast<f32>(elapsedMs);
        if (remaining < 0.f) {
            remaining = 0.f;
            state = EBS_SERVED;
            dropBar();
            sendToLevel(level, new GServiceReceivedMessage(building.get()));
        } else {
            setBarValue(getProgress());
        }
        break;
    case EBS_SERVED:
        if (getBus()) {
            // Set before the bus starts back, because the "MovingFrom" end leads to EBS_BUS_GONE
            // only from this state, and this machine does not read busLeftEarly.
            state = EBS_BUS_LEAVING;
            startBus(stateIdMovingFrom(), true);
        } else {
            state = EBS_BUS_GONE;
        }
        break;
    case EBS_BUS_GONE:
        state = EBS_FINISHED;
        dropBus();
        break;
    default:
        break;
    }
}

} // namespace quorvane

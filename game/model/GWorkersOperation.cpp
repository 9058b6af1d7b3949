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
      path(CSharedRef<GLevelPath>::share(busPath)), state(0), busLeftEarly(false)
{
    setEventMask(getEventMask() | EEC_NODE);
    watch(cargosNode);
    watch(place);
    if (path && path->points.size() >= 2)
        bus = CSharedRef<BaseNode>::share(cloneTemplate(templates, "Bus", GPathMovableNode::typeId, cargosNode));
    if (GPathMovableNode* walker = getBus()) {
        state = 1;
        walker->setVisible(true);
        if (inTraffic && owner)
            walker->setCarTraffic(owner->getCarTraffic(), true);
        walker->speed = busSpeed;
        startBus(stateIdMovingTo(), false);
        if (inTraffic)
            playModelCue(soundCueName::bus);
    } else {
        // No usable path, or no bus to drive it: the workers are there.
        state = 2;
    }
    progressBar = CSharedRef<BaseNode>::share(cloneProgressBar(templates, place));
}

GBusOperation::~GBusOperation()
{
    dropBar();
    dropBus();
}

const CMessageMap& GBusOperation::getMessageMap()
{
    static const CMessageMap& map =
        CMessageMap::derive(IEventHandler::getMessageMap()).on<&GBusOperation::onChildStateEnded>();
    return map;
}

GPathMovableNode* GBusOperation::getBus() const
{
    return nodeCast<GPathMovableNode>(bus.get());
}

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
    if (!bus || msg->node != bus.get() || state == 7)
        return false;
    if (msg->stateId == stateIdMovingTo()) {
        if (state == 1)
            state = 2;
    } else if (msg->stateId == stateIdMovingFrom()) {
        if (state == 5)
            state = 6;
        else if (state < 5)
            busLeftEarly = true;
    }
    return false;
}

void GBusOperation::stepBus()
{
    switch (state) {
    case 3:
        state = 4;
        break;
    case 4:
        if (GPathMovableNode* walker = getBus()) {
            state = 5;
            walker->setState(stateIdMovingFrom(), nullptr);
            if (state == 5 && busLeftEarly)
                state = 6;
        } else {
            state = 6;
        }
        break;
    case 6:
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
    if (state == 2 && hasFocus())
        building->updateSound();
}

f32 GWorkersOperation::getProgress() const
{
    return duration > 0.f ? elapsed / duration : 1.f;
}

void GWorkersOperation::onWorkStarted()
{
    if (hasFocus())
        building->updateSound();
}

bool GWorkersOperation::update(u32 elapsedMs)
{
    if (state == 7)
        return false;
    const CSharedRef<GWorkersOperation> self = CSharedRef<GWorkersOperation>::share(this);
    if (GPathMovableNode* walker = getBus())
        walker->updateMovement(elapsedMs);
    if (state == 2) {
        state = 3;
        building->setWorkersText(workers);
        onWorkStarted();
    } else {
        stepBus();
    }
    if (state >= 2 && state <= 6) {
        elapsed += static_cast<f32>(elapsedMs) * buildTimeFactor(level);
        if (elapsed >= duration) {
            elapsed = 0.f;
            state = 7;
            dropBar();
            onWorkDone();
            sendToLevel(level, new GOperationDoneMessage(building.get(), 0.f, workers));
            building->setWorkersText(0);
        } else {
            setBarValue(getProgress());
        }
    }
    return state != 7;
}

void GWorkersOperation::finish()
{
    if (state == 7)
        return;
    state = 7;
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
    if (state == 2 && hasFocus())
        building->updateSound();
    retime();
}

void GRestoreOperation::retime()
{
    // A factor of 0 or less stops the work: there is no time to show.
    if (workFactor > 0.f)
        setRestoringDuration(roundedMs(remaining, workFactor));
}

void GRestoreOperation::setRestoringDuration(s32 ms)
{
    if (!building)
        return;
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

bool GRestoreOperation::update(u32 elapsedMs)
{
    if (state == 7)
        return false;
    const CSharedRef<GRestoreOperation> self = CSharedRef<GRestoreOperation>::share(this);
    if (GPathMovableNode* walker = getBus())
        walker->updateMovement(elapsedMs);
    if (state == 2) {
        state = 3;
        playOnChildren(building.get(), "Restoring");
        building->setWorkersText(workers);
        if (hasFocus())
            building->updateSound();
    } else {
        stepBus();
    }
    if (state >= 2 && state <= 6) {
        const f32 factor = buildTimeFactor(level);
        if (factor != workFactor) {
            workFactor = factor;
            retime();
        }
        remaining -= static_cast<f32>(elapsedMs) * factor;
        if (remaining < 0.f) {
            remaining = 0.f;
            state = 7;
            dropBar();
            sendToLevel(level, new GBuildingRepairedMessage(building.get()));
            sendToLevel(level, new GOperationDoneMessage(building.get(), 0.f, workers));
            building->setWorkersText(0);
            building->stopSound();
        } else {
            setBarValue(getProgress());
        }
    }
    return state != 7;
}

void GRestoreOperation::finish()
{
    if (state == 7)
        return;
    state = 7;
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
    if (state == 2)
        playModelCue(soundCueName::destroying);
    if (place)
        playOnChildren(place, "Done");
}

f32 GDestroyOperation::getProgress() const
{
    return type ? progressOf(type->destroyTime, remaining) : 1.f;
}

bool GDestroyOperation::update(u32 elapsedMs)
{
    if (state == 7)
        return false;
    const CSharedRef<GDestroyOperation> self = CSharedRef<GDestroyOperation>::share(this);
    if (GPathMovableNode* walker = getBus())
        walker->updateMovement(elapsedMs);
    if (state == 2) {
        state = 3;
        building->setTemplateName(CStringId("BuildingPlace"));
        playOnChildren(building.get(), indexed("DestroySetting", settingIndex()).c_str());
        playOnChildren(building.get(), "Destroy");
        building->setWorkersText(workers);
        if (hasFocus())
            building->updateSound();
    } else {
        stepBus();
    }
    if (state >= 2 && state <= 6) {
        remaining -= static_cast<f32>(elapsedMs) * buildTimeFactor(level);
        if (remaining < 0.f) {
            remaining = 0.f;
            state = 7;
            dropBar();
            building->stopSound();
            playOnChildren(building.get(), indexed("DoneSetting", settingIndex()).c_str());
            playOnChildren(building.get(), "Done");
            sendToLevel(level, new GBuildingDestroyedMessage(building.get()));
            sendToLevel(level, new GOperationDoneMessage(building.get(), 0.f, workers));
            building->setWorkersText(0);
        } else {
            setBarValue(getProgress());
        }
    }
    return state != 7;
}

void GDestroyOperation::finish()
{
    if (state == 7 || !building->getPreviousType())
        return;
    dropBus();
    state = 7;
    restorePreviousType(building.get());
    building->setWorkersText(0);
    building->setOperation(EBO_NONE, nullptr);
    building->stopSound();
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

bool GRequestProgressOperation::update(u32 elapsedMs)
{
    if (state == 7)
        return false;
    const CSharedRef<GRequestProgressOperation> self = CSharedRef<GRequestProgressOperation>::share(this);
    if (GPathMovableNode* walker = getBus())
        walker->updateMovement(elapsedMs);
    switch (state) {
    case 2:
        state = 3;
        break;
    case 3:
        remaining -= static_cast<f32>(elapsedMs);
        if (remaining < 0.f) {
            remaining = 0.f;
            state = 4;
            dropBar();
            sendToLevel(level, new GServiceReceivedMessage(building.get()));
        } else {
            setBarValue(getProgress());
        }
        break;
    case 4:
        if (getBus()) {
            state = 5;
            startBus(stateIdMovingFrom(), true);
        } else {
            state = 6;
        }
        break;
    case 6:
        state = 7;
        dropBus();
        break;
    default:
        break;
    }
    return state != 7;
}

} // namespace quorvane

/*
 * Runs one building's construction: a helicopter brings cargo, a bus brings workers, and a
 * construction picture accompanies the work until the new type is put in place. Each of the three
 * has its own state variable; update() advances them step by step and starts animations, whose end
 * messages move a state from waiting to ended. An end that comes too soon is kept as a bit and
 * taken once its state is reached. Work waits for the deliveries. complete() settles a full run,
 * finish() a cancelled one, and both report to the level.
 */
#include "game/model/GConstructionOperation.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/CPropertyDataVector3d.h"
#include "engine/core/CRandom.h"
#include "engine/core/KeyFrame.h"
#include "engine/core/State.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/widgets/BaseProgressBarNode.h"
#include "engine/widgets/SpriteNode.h"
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

// The vehicles' end messages by index: "MovingTo", the three unloading
// suffixes, "MovingFrom"; the state that waits for each.
enum EVehicleEnd : u32 { EVE_MOVING_TO, EVE_BEFORE, EVE_UNLOADING, EVE_AFTER, EVE_MOVING_FROM, EVE_COUNT };
// Each row is read by end index and gives the state that waits for that end. takeEnd() compares
// with <, so the waiting states have to ascend in the order they are passed through, or an early
// end would be dropped as late.
const s32 helicopterWaits[EVE_COUNT] = {EVS_MOVING_TO, EVS_BEFORE_UNLOADING, EVS_UNLOADING, EVS_AFTER_UNLOADING,
                                        EVS_MOVING_FROM};
// The bus takes its MovingTo end only in EVS_LAST_SEGMENT. A walk that ends while the state is
// still EVS_MOVING_TO leaves an early bit, which updateBus() takes after switching to the last
// segment.
const s32 busWaits[EVE_COUNT] = {EVS_LAST_SEGMENT, EVS_BEFORE_UNLOADING, EVS_UNLOADING, EVS_AFTER_UNLOADING,
                                 EVS_MOVING_FROM};
// The states the vehicles go on to when the end comes.
const s32 vehicleNext[EVE_COUNT] = {EVS_ARRIVED, EVS_BEFORE_UNLOADED, EVS_UNLOADED, EVS_AFTER_UNLOADED, EVS_LEAVING};
// The construction picture's: "PreBuild1", "PreBuild2", "PostBuild1", "PostBuild2".
enum EConstructionEnd : u32 { ECE_PRE_BUILD1, ECE_PRE_BUILD2, ECE_POST_BUILD1, ECE_POST_BUILD2, ECE_COUNT };
const s32 constructionWaits[ECE_COUNT] = {ECP_PRE_BUILD1, ECP_PRE_BUILD2, ECP_POST_BUILD1, ECP_POST_BUILD2};
const s32 constructionNext[ECE_COUNT] = {ECP_PRE_BUILT1, ECP_PRE_BUILT2, ECP_POST_BUILT1, ECP_POST_BUILT2};

// The vehicle end named by a children-state name, or EVE_COUNT.
u32 suffixEnd(const core::stringc& name)
{
    // The direction comes before the suffix: "LeftUp_AfterUnloading" gives EVE_AFTER, plain
    // "LeftUp" gives EVE_COUNT. The underscore belongs to the search, so "_Unloading" is not found
    // inside "_BeforeUnloading".
    if (name.find("_BeforeUnloading") >= 0)
        return EVE_BEFORE;
    if (name.find("_AfterUnloading") >= 0)
        return EVE_AFTER;
    if (name.find("_Unloading") >= 0)
        return EVE_UNLOADING;
    return EVE_COUNT;
}

const f32 flightSpeed = 300.f;

// A two-key KeyFrame animator "Mover" of the node's state: from, then to.
// Key frames hold the positions themselves, so the second key is the leg's
// end, not its offset.
void setMover(BaseNode* node, CStringId stateName, const core::vector3df& from, const core::vector3df& to)
{
    State* state = node->findState(stateName);
    Base* animator = state ? state->findAnimator(CStringId("Mover")) : nullptr;
    if (!animator || !animator->isKindOf(KeyFrame::typeId))
        return;
    KeyFrame* mover = static_cast<KeyFrame*>(animator);
    // The mover is rewritten only when it has the two expected keys; otherwise the template's own
    // flight stays.
    if (mover->getKeyFrameCount() != 2)
        return;
    mover->setKeyValue(0, 0, CPropertyDataVector3d::create(from));
    mover->setKeyValue(1, 0, CPropertyDataVector3d::create(to));
    // Time from distance keeps the speed constant: a leg of 1000 takes 1000 / 300 * 1000, about
    // 3333 ms.
    mover->setKeyTime(1, static_cast<u32>((to - from).getLength() / flightSpeed * 1000.f));
}

} // namespace

// Starts both vehicles and the first construction animation at once. A picture that cannot be
// cloned must not stall the run, so its state is set past the point where it would be waited for,
// or its end is taken immediately.
GConstructionOperation::GConstructionOperation(GGameLevelScene* owner, GBuildingNode* place, GBuildingType* type,
                                               BaseNode* cargos, TemplateCollectionNode* templates,
                                               GLevelPath* busPath, f32 materialsTaken, s32 workersTaken)
    : level(owner), cargosNode(cargos), building(CSharedRef<GBuildingNode>::share(place)),
      newType(CSharedRef<GBuildingType>::share(type)), path(CSharedRef<GLevelPath>::share(busPath)),
      helicopterState(EVS_NONE), busState(EVS_NONE), constructionState(ECP_NONE), finishState(EFN_RUNNING), materials(materialsTaken),
      workers(workersTaken), elapsed(0.f), total(0.f), helicopterEarly(0), busEarly(0), constructionEarly(0),
      cancelled(false)
{
    setEventMask(getEventMask() | EEC_NODE);
    watch(cargosNode);
    watch(place);

    helicopter = CSharedRef<BaseNode>::share(
        cloneTemplate(templates, "Helicopter", GPathMovableNode::typeId, cargosNode));
    if (helicopter) {
        helicopter->setVisible(true);
        helicopterState = EVS_MOVING_TO;
        setupHelicopterFlight();
        helicopterCue = CSharedRef<SoundCue>::share(playModelCue(soundCueName::helicopter));
        helicopter->setState(stateIdMovingTo(), nullptr);
        takeEarly(helicopterState, helicopterEarly, helicopterWaits, vehicleNext, EVE_COUNT);
    } else {
        // No vehicle to wait for: the cargo counts as delivered.
        helicopterState = EVS_GONE;
    }

    if (path && path->points.size() >= 2)
        bus = CSharedRef<BaseNode>::share(cloneTemplate(templates, "Bus", GPathMovableNode::typeId, cargosNode));
    if (GPathMovableNode* walker = getBus()) {
        busState = EVS_MOVING_TO;
        walker->setVisible(true);
        if (owner)
            walker->setCarTraffic(owner->getCarTraffic(), true);
        walker->speed = 140.f;
        core::array<core::vector2df> points;
        for (u32 i = 0; i < path->points.size(); ++i)
            points.push_back(core::vector2df(path->points[i].x, path->points[i].y));
        walker->start(points, stateIdMovingTo(), false, false);
        playModelCue(soundCueName::bus);
    } else {
        // No usable path or no bus: the workers are there at once.
        busState = EVS_LEAVING;
        showWorkers();
    }

    ControlNode* root = place ? place->getTemplateRoot() : nullptr;
    if (root) {
        const BaseNode* found = templates ? templates->findTemplate(CStringId("ConstructionSelector")) : nullptr;
        if (found && found->isKindOf(SpriteNode::typeId)) {
            if (BaseNode* old = root->findChild(CStringId("Selector"), 1))
                root->removeChild(old);
            BaseNode* selector = found->clone(root, root->getSceneManager());
            static_cast<SpriteNode*>(selector)->setBlendType(1);
            // A site not selected shows no frame: one building has it at a time.
            selector->setState(place->isFocused() ? ControlNode::stateFocus() : ControlNode::stateKillFocus(),
                               nullptr);
            // Under this name setPictureVisible() spares it, so the selector is not hidden with
            // the rest of the building's picture.
            selector->setName(CStringId("Selector"));
        }
    }
    if (place)
        place->setPictureTint(0xFF202020);

    construction = CSharedRef<BaseNode>::share(cloneTemplate(templates, "Construction", ENT_BASE_NODE, place));
    constructionState = ECP_PRE_BUILD1;
    if (construction) {
        construction->setVisible(true);
        construction->setPosition(core::vector3df(0.f, 0.f, place->getPosition().X / 1000.f));
        cargo = CSharedRef<BaseNode>::share(cloneTemplate(templates, "Cargo", ENT_BASE_NODE, construction.get()));
        if (cargo)
            cargo->setVisible(false);
        BaseNode* bar = construction->findChild(CStringId("ProgressBar"), 1);
        if (BaseProgressBarNode* shown = nodeCast<BaseProgressBarNode>(bar)) {
            progressBar = CSharedRef<BaseNode>::share(shown);
            CSharedRef<CEventTemplatesChanged> changed(new CEventTemplatesChanged(templates));
            shown->handleMessage(changed.get());
            shown->setMaxValue(1.f);
            shown->setValue(0.f);
        }
    }
    playOnConstruction("PreBuild1", ECE_PRE_BUILD1);

    if (cargosNode)
        levelStar =
            CSharedRef<BaseNode>::share(cloneTemplate(templates, "LevelStarEffect", ENT_BASE_NODE, cargosNode));
    if (levelStar)
        levelStar->setVisible(false);

    // The extra 1500 is the share of the two PostBuild animations, during which elapsed goes on
    // counting. With a build time of 10000 the bar stands at 10000 / 11500, about 0.87, when the
    // work ends by the clock.
    total = (newType ? static_cast<f32>(newType->buildTime) : 0.f) + 1500.f;
    if (place)
        place->setChildrenState(CStringId("Done"), nullptr);
}

GConstructionOperation::~GConstructionOperation()
{
    helicopterCue.reset();
    // The cargo and the bar go with the construction picture.
    cargo.reset();
    progressBar.reset();
    detach(helicopter);
    detach(bus);
    detach(construction);
    detach(levelStar);
}

GPathMovableNode* GConstructionOperation::getBus() const
{
    return nodeCast<GPathMovableNode>(bus.get());
}

const CMessageMap& GConstructionOperation::getMessageMap()
{
    static const CMessageMap& map = CMessageMap::derive(IEventHandler::getMessageMap())
                                        .on<&GConstructionOperation::onChildStateEnded>()
                                        .on<&GConstructionOperation::onChildrenStateEnded>();
    return map;
}

f32 GConstructionOperation::getProgress() const
{
    if (!newType || !(total > 0.f))
        return 1.f;
    return elapsed / total;
}

// Picks an index into the approaches of setupHelicopterFlight() from a three by three grid. Edge
// columns fly towards their own side and edge rows towards their own edge, so the helicopter comes
// in across the screen; where the cell leaves a choice, the low bits of draw decide. For example x
// 800, y 100 gives 0, right and up; x 100, y 300 with draw 5 gives 2 + 1 = 3, left and down.
s32 GConstructionOperation::approachCase(f32 x, f32 y, u32 draw)
{
    const s32 column = x <= 341.f ? 0 : (x <= 682.f ? 1 : 2);
    const s32 odd = static_cast<s32>(draw & 1);
    if (y <= 210.f) {
        const s32 cases[3] = {2, 2 * odd, 0};
        return cases[column];
    }
    if (y <= 420.f) {
        const s32 cases[3] = {2 + odd, static_cast<s32>(draw & 3), odd};
        return cases[column];
    }
    const s32 cases[3] = {3, 2 * odd + 1, 1};
    return cases[column];
}

void GConstructionOperation::setupHelicopterFlight()
{
    if (!helicopter || !building)
        return;
    const core::vector3df target = building->getPosition() + core::vector3df(104.f, -57.f, 2000.f);
    static const struct {
        s32 angle;
        const char* direction;
    } approaches[4] = {{-30, "RightUp"}, {30, "RightDown"}, {210, "LeftUp"}, {150, "LeftDown"}};
    const s32 chosen = approachCase(target.X, target.Y, CRandom::Instance().next());
    core::vector2df leg(1000.f, 0.f);
    // One vector serves both legs, so the helicopter leaves on the line it came in on. At 30
    // degrees it is about (866, 500): a target at (500, 300) is approached from (-366, -200) and
    // left for (1366, 800).
    rotateByDegrees(leg, approaches[chosen].angle);
    const core::vector3df along(leg.X, leg.Y, 0.f);
    flightTarget = target;
    flightStart = target - along;
    flightExit = target + along;
    // Kept as the prefix of the unloading states, as in "RightUp_BeforeUnloading", and as the
    // state name of the site's cargo.
    directionName = approaches[chosen].direction;
    helicopter->setChildrenState(CStringId(directionName.c_str()), nullptr);
    setMover(helicopter.get(), stateIdMovingTo(), flightStart, flightTarget);
    setMover(helicopter.get(), stateIdMovingFrom(), flightTarget, flightExit);
}

// Touches only direct children. The spared ones keep whatever visibility they have, so they can go
// on showing while the picture is hidden.
void GConstructionOperation::setPictureVisible(BaseNode* node, bool visible)
{
    if (!node)
        return;
    static const CStringId spared[3] = {CStringId("Selector"), CStringId("SmileIcon"), CStringId("WorkersText")};
    for (u32 i = 0; i < node->getChildCount(); ++i) {
        BaseNode* child = node->getChild(i);
        if (child->getName() != spared[0] && child->getName() != spared[1] && child->getName() != spared[2])
            child->setVisible(visible);
    }
}

// Handles an end by comparing the state with the one that waits for it: equal moves on, earlier
// stores bit 1 << end for takeEarly(), later drops it. After a cancel every end is ignored, so a
// state set by finish() is not overwritten.
void GConstructionOperation::takeEnd(s32& state, u32& early, const s32* waits, const s32* next, u32 end)
{
    if (cancelled)
        return;
    if (state == waits[end])
        state = next[end];
    else if (state < waits[end])
        early |= 1u << end;
}

// Has to follow a change into a waiting state, or an end that already came would not be used and
// the run would stall there. At most one end is taken, so the step for the new state runs in a
// later update before the next end counts.
void GConstructionOperation::takeEarly(s32& state, u32& early, const s32* waits, const s32* next, u32 count)
{
    for (u32 end = 0; end < count; ++end) {
        if (state == waits[end] && (early & (1u << end))) {
            early &= ~(1u << end);
            state = next[end];
            return;
        }
    }
}

bool GConstructionOperation::onChildStateEnded(CEventNodeChildStateEnded* msg)
{
    const BaseNode* from = msg->node;
    const u32 end = msg->stateId == stateIdMovingTo()     ? EVE_MOVING_TO
                    : msg->stateId == stateIdMovingFrom() ? EVE_MOVING_FROM
                                                          : EVE_COUNT;
    if (!from || end == EVE_COUNT)
        return false;
    if (from == helicopter.get())
        takeEnd(helicopterState, helicopterEarly, helicopterWaits, vehicleNext, end);
    else if (from == bus.get())
        takeEnd(busState, busEarly, busWaits, vehicleNext, end);
    return false;
}

bool GConstructionOperation::onChildrenStateEnded(CEventNodeChildrenStateEnded* msg)
{
    const BaseNode* from = msg->node;
    if (!from || cancelled)
        return false;
    const core::stringc& name = msg->stateId.getString();
    if (from == helicopter.get() || from == bus.get()) {
        const u32 end = suffixEnd(name);
        if (end == EVE_COUNT)
            return false;
        if (from == helicopter.get())
            takeEnd(helicopterState, helicopterEarly, helicopterWaits, vehicleNext, end);
        else
            takeEnd(busState, busEarly, busWaits, vehicleNext, end);
    } else if (construction && from == construction.get()) {
        static const char* const ends[ECE_COUNT] = {"PreBuild1", "PreBuild2", "PostBuild1", "PostBuild2"};
        for (u32 end = 0; end < ECE_COUNT; ++end)
            if (name == ends[end])
                takeEnd(constructionState, constructionEarly, constructionWaits, constructionNext, end);
    } else if (from == building.get()) {
        // The work may end before its time, but never before the deliveries.
        if (msg->stateId == stateIdBuild() && constructionState == ECP_WORKING)
            constructionState = ECP_WORK_DONE;
    } else if (levelStar && from == levelStar.get()) {
        // finishState guards against an "Activate" end arriving when no star effect is running.
        if (name == "Activate" && finishState == EFN_STAR_EFFECT)
            endStarEffect();
    }
    return false;
}

// The caller sets constructionState to the waiting state first, since the end can be taken before
// this returns. Without a usable picture "PreBuild1" goes straight to ECP_PRE_BUILT1, and the next
// update carries on.
void GConstructionOperation::playOnConstruction(const char* name, u32 end)
{
    // A node without children reports the end only to itself.
    if (construction && construction->getChildCount() > 0)
        construction->setChildrenState(CStringId(name), nullptr);
    else
        takeEnd(constructionState, constructionEarly, constructionWaits, constructionNext, end);
    takeEarly(constructionState, constructionEarly, constructionWaits, constructionNext, ECE_COUNT);
}

void GConstructionOperation::showWorkers()
{
    if (building)
        building->setWorkersText(workers);
}

bool GConstructionOperation::update(u32 elapsedMs)
{
    // A message's handling may release the level's reference.
    const CSharedRef<GConstructionOperation> self = CSharedRef<GConstructionOperation>::share(this);
    updateHelicopter();
    updateBus(elapsedMs);
    updateConstruction(elapsedMs);
    if (BaseProgressBarNode* bar = nodeCast<BaseProgressBarNode>(progressBar.get()))
        bar->setValue(total > 0.f ? elapsed / total : 1.f);
    // False once nothing is left to run. A building that is complete may still have a vehicle
    // leaving, so the operation lives on until both are detached.
    return !(!helicopter && !bus && !construction && finishState == EFN_DONE);
}

void GConstructionOperation::updateHelicopter()
{
    if (!helicopter)
        return;
    const char* suffix = nullptr;
    // Each unloading case sets the next waiting state before its animation starts, so an end
    // reported at once finds the state it belongs to. Waiting states fall to default: a message
    // moves them on, not this switch.
    switch (helicopterState) {
    case EVS_ARRIVED:
        helicopterState = EVS_BEFORE_UNLOADING;
        suffix = "_BeforeUnloading";
        break;
    case EVS_BEFORE_UNLOADED:
        helicopterState = EVS_UNLOADING;
        suffix = "_Unloading";
        break;
    // Starts its own animation and leaves suffix null, so the shared block below does not start
    // another. The cargo hidden on the helicopter and the one shown on the site change places in
    // the same step.
    case EVS_UNLOADED: {
        helicopterState = EVS_AFTER_UNLOADING;
        const core::stringc name = directionName + "_AfterUnloading";
        if (helicopter->getChildCount() > 0)
            helicopter->setChildrenState(CStringId(name.c_str()), nullptr);
        else
            takeEnd(helicopterState, helicopterEarly, helicopterWaits, vehicleNext, EVE_AFTER);
        for (const char* child : {"Cargo", "CargoShadow"})
            if (BaseNode* shown = helicopter->findChild(CStringId(child), 1))
                shown->setVisible(false);
        if (cargo) {
            cargo->setVisible(true);
            cargo->setState(CStringId(directionName.c_str()), nullptr);
        }
        break;
    }
    case EVS_AFTER_UNLOADED:
        helicopterState = EVS_MOVING_FROM;
        helicopter->setState(stateIdMovingFrom(), nullptr);
        break;
    case EVS_LEAVING:
        helicopterState = EVS_GONE;
        if (helicopterCue)
            helicopterCue->stop(1000);
        helicopterCue.reset();
        detach(helicopter);
        return;
    default:
        return;
    }
    if (suffix) {
        const core::stringc name = directionName + suffix;
        if (helicopter->getChildCount() > 0)
            helicopter->setChildrenState(CStringId(name.c_str()), nullptr);
        else
            takeEnd(helicopterState, helicopterEarly, helicopterWaits, vehicleNext, suffixEnd(name));
    }
    takeEarly(helicopterState, helicopterEarly, helicopterWaits, vehicleNext, EVE_COUNT);
}

void GConstructionOperation::updateBus(u32 elapsedMs)
{
    GPathMovableNode* walker = getBus();
    if (!walker)
        return;
    // Moved first, so the path length and any end reported on the way are already those of this
    // step when the state is looked at.
    walker->updateMovement(elapsedMs);
    switch (busState) {
    // The bus starts its MovingFrom state while still on the last segment. That end may therefore
    // come before the arrival; it then waits as an early bit until EVS_MOVING_FROM.
    case EVS_MOVING_TO:
        // The last segment, or a walk ended within the step.
        if (walker->workingPath.size() <= 2) {
            busState = EVS_LAST_SEGMENT;
            walker->setState(stateIdMovingFrom(), nullptr);
        }
        break;
    case EVS_ARRIVED:
        showWorkers();
        busState = EVS_MOVING_FROM;
        break;
    case EVS_LEAVING:
        busState = EVS_GONE;
        // The cue was not kept when it was started, so it is stopped by name.
        if (CSoundManager* sounds = IDevice::Instance().getSoundManager())
            sounds->stopCue(CStringId(soundCueName::bus), 0);
        detach(bus);
        return;
    default:
        return;
    }
    takeEarly(busState, busEarly, busWaits, vehicleNext, EVE_COUNT);
}

void GConstructionOperation::updateConstruction(u32 elapsedMs)
{
    // Only the counted work time is scaled; the steps that wait for an animation's end are not.
    // With a factor of 2 a 16 ms step adds 32.
    const f32 scaled = static_cast<f32>(elapsedMs) * buildTimeFactor(level);
    switch (constructionState) {
    case ECP_PRE_BUILT1:
        constructionState = ECP_PRE_BUILD2;
        playOnConstruction("PreBuild2", ECE_PRE_BUILD2);
        setPictureVisible(building->getTemplateRoot(), false);
        break;
    case ECP_PRE_BUILT2:
        constructionState = ECP_WAITING;
        if (construction)
            construction->setChildrenState(stateIdBuild(), nullptr);
        break;
    // elapsed stays at 0 here, so a late vehicle delays the work and does not eat into the build
    // time.
    case ECP_WAITING:
        if (delivered()) {
            showWorkers();
            constructionState = ECP_WORKING;
            if (construction)
                construction->setChildrenState(CStringId("Working"), nullptr);
            if (building->isFocused())
                building->updateSound();
        }
        break;
    case ECP_WORKING:
        if (delivered())
            elapsed += scaled;
        if (!newType || elapsed >= static_cast<f32>(newType->buildTime))
            constructionState = ECP_WORK_DONE;
        break;
    case ECP_WORK_DONE:
        constructionState = ECP_POST_BUILD1;
        {
            BaseNode* carried = cargo.get();
            cargo.reset();
            if (carried && carried->getParent())
                carried->getParent()->removeChild(carried);
        }
        playOnConstruction("PostBuild1", ECE_POST_BUILD1);
        break;
    case ECP_POST_BUILD1:
    case ECP_POST_BUILD2:
        elapsed += scaled;
        break;
    // The swap happens between the two PostBuild animations: the picture is made visible again,
    // then the template changes to the new type, and the focus state and worker text are set again
    // after it.
    case ECP_POST_BUILT1:
        constructionState = ECP_POST_BUILD2;
        playOnConstruction("PostBuild2", ECE_POST_BUILD2);
        setPictureVisible(building->getTemplateRoot(), true);
        if (newType)
            building->setTemplateName(newType->name);
        if (building->isFocused())
            building->setState(ControlNode::stateFocus(), nullptr);
        showWorkers();
        if (levelStar && newType && newType->type == EBK_HOTEL && newType->level > 1)
            building->updateStars(0, -1);
        break;
    case ECP_POST_BUILT2:
        complete();
        break;
    default:
        break;
    }
}

void GConstructionOperation::complete()
{
    // Set before the messages go out, so a finish() called while they are handled returns at once
    // and the workers are not given back twice.
    constructionState = ECP_FINISHED;
    building->stopSound();
    cargo.reset();
    progressBar.reset();
    detach(construction);
    building->setChildrenState(CStringId("AfterBuild"), nullptr);
    sendToLevel(level, new GBuildingConstructedMessage(building.get(), newType.get()));
    // The materials are used up, so 0 is returned with the workers; a cancel passes the materials
    // too.
    sendToLevel(level, new GOperationDoneMessage(building.get(), 0.f, workers));
    building->setWorkersText(0);
    if (levelStar && newType && newType->type == EBK_HOTEL && newType->level >= 2) {
        building->updateStars(newType->level - 1, newType->level - 1);
        // Set before "Activate" starts, because onChildrenStateEnded() accepts its end only in
        // this state. Until the effect ends, update() keeps returning true.
        finishState = EFN_STAR_EFFECT;
        const core::vector3df at = building->getStarPosition();
        levelStar->setVisible(true);
        levelStar->setPosition(core::vector3df(at.X, at.Y, 3000.f));
        if (levelStar->getChildCount() > 0)
            levelStar->setChildrenState(CStringId("Activate"), nullptr);
        else
            endStarEffect();
    } else {
        building->updateStars(-1, -1);
        finishState = EFN_DONE;
    }
}

void GConstructionOperation::endStarEffect()
{
    building->updateStars(-1, -1);
    finishState = EFN_DONE;
    detach(levelStar);
}

// Cancels a construction that has a type to go back to; a building without one is left under
// construction. The construction picture is removed, the previous type restored, and materials and
// workers are reported back, while the vehicles are only marked as leaving.
void GConstructionOperation::finish()
{
    // A completed construction has given its workers back already.
    if (cancelled || constructionState == ECP_FINISHED || !building || !building->getPreviousType())
        return;
    // From here takeEnd() ignores messages, so the EVS_LEAVING set below stays and the next update
    // detaches the vehicles.
    cancelled = true;
    if (helicopter)
        helicopterState = EVS_LEAVING;
    if (bus)
        busState = EVS_LEAVING;
    constructionState = ECP_FINISHED;
    building->stopSound();
    cargo.reset();
    progressBar.reset();
    detach(construction);
    restorePreviousType(building.get());
    building->setWorkersText(0);
    building->setOperation(EBO_NONE, nullptr);
    sendToLevel(level, new GOperationDoneMessage(building.get(), materials, workers));
    finishState = EFN_DONE;
}

} // namespace quorvane

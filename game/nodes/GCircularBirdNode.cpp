/*
 * Moves a cloned bird around this node on a timer, and rebuilds it whenever its template may have
 * changed. Being in a timers manager is the sign that the bird is built: setBirdTemplateID finds
 * the body and leaves the manager, and the next registerForRender, seeing no manager, clones a
 * bird and joins again. From then on onTimer moves, turns and flaps it. The scene and template
 * events ask for a rebuild by setting the current id once more.
 */
#include "game/nodes/GCircularBirdNode.h"

#include "engine/core/Base.h"
#include "engine/core/CRandom.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/State.h"
#include "engine/core/TemplateCollectionNode.h"
#include "game/nodes/GPathMovableNode.h"

#include <cmath>

namespace quorvane {

using namespace corvado;

namespace {


u32 drawFlapTime()
{
    return static_cast<u32>(4000.f + 3000.f * CRandom::Instance().nextFloat());
}

CStringId flapState(CStringId direction)
{
    return CStringId(direction.getString() + "_Flap");
}

} // namespace

GCircularBirdNode::GCircularBirdNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), flapTimer(0), Ellipse1Size(0.f, 0.f), Ellipse2Size(0.f, 0.f),
      angle1(0.f), angle2(0.f), AngularVelocity1(defaultAngularVelocity), AngularVelocity2(defaultAngularVelocity)
{
    setPeriodMs(periodMs);
}

const CPropertyTable& GCircularBirdNode::getClassPropertyTable()
{
    using C = GCircularBirdNode;
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        // A copy looks the template up through the setter.
        declareProperty<&C::setBirdTemplateID, &C::getBirdTemplateID>("BirdTemplateID", {}),
        declareField<&C::Ellipse1Size>("Ellipse1Size", {}),
        declareField<&C::Ellipse2Size>("Ellipse2Size", {}),
        declareField<&C::AngularVelocity1>("AngularVelocity1", defaultAngularVelocity),
        declareField<&C::AngularVelocity2>("AngularVelocity2", defaultAngularVelocity),
    });
    return table;
}

void GCircularBirdNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    BaseNode::copyFrom(source, manager);
    const GCircularBirdNode* other = nodeCast<GCircularBirdNode>(source);
    if (!other || other == this)
        return;
    // These hold only until the copy builds its own bird, when registerForRender draws new angles.
    angle1 = other->angle1;
    angle2 = other->angle2;
}

void GCircularBirdNode::setBirdTemplateID(CStringId id)
{
    // Dropped before the lookup, so an empty or unknown id, or a missing collection, leaves no
    // body and registerForRender builds nothing.
    birdTemplateBody = CSharedRef<BaseNode>();
    BirdTemplateID = id;
    const SceneManager* manager = getSceneManager();
    const TemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
    const BaseNode* found = templates && !id.isEmpty() ? templates->findTemplate(id) : nullptr;
    if (found)
        birdTemplateBody = CSharedRef<BaseNode>::share(found->findChild(CStringId("Body"), 1));
    if (CTimersManager* clock = getManager())
        clock->remove(this);
}

void GCircularBirdNode::registerForRender(RenderList* list)
{
    BaseNode::registerForRender(list);
    if (getManager() || !birdTemplateBody)
        return;
    // The parent is checked because the bird may already have been taken away, while this node's
    // reference still holds it.
    if (bird && bird->getParent() == this)
        removeChild(bird.get());
    // The creation reference is this node's hold on the bird.
    bird = CSharedRef<BaseNode>(birdTemplateBody->clone(nullptr, getSceneManager()));
    if (!bird)
        return;
    // Listed so that it is drawn with this node; internal so that it is
    // neither saved nor copied.
    bird->setInternal(false);
    addChild(bird.get());
    bird->setInternal(true);
    CRandom& random = CRandom::Instance();
    angle1 = random.nextFloatRange(0.f, 360.f);
    angle2 = random.nextFloatRange(0.f, 360.f);
    // Needs the angles just drawn; it gives the bird a position before the first timer call.
    placeBird();
    flapTimer = drawFlapTime();
    // Without a scene or its timers manager the node stays outside a manager, so the next
    // registration builds the bird again.
    const SceneNode* scene = getScene();
    if (CTimersManager* clock = scene ? scene->getOwnTimersManager() : nullptr)
        setManager(clock);
}

void GCircularBirdNode::placeBird()
{
    const f32 a1 = angle1 * core::DEGTORAD;
    const f32 a2 = angle2 * core::DEGTORAD;
    // The sizes act as half-axes: with sizes (100, 50) and (20, 10), both angles at 0 give (120,
    // 0) and both at 90 give (0, 60).
    bird->setPosition(core::vector3df(Ellipse1Size.X * std::cos(a1) + Ellipse2Size.X * std::cos(a2),
                                      Ellipse1Size.Y * std::sin(a1) + Ellipse2Size.Y * std::sin(a2), 0.f));
}

bool GCircularBirdNode::onTimer(u32 period)
{
    // A bird removed by others counts as gone.
    if (!bird || bird->getParent() != this)
        return false;
    // Opened before the state changes below, whose handlers could remove this node; such a removal
    // waits until the callback ends.
    const CCallbackScope scope(this);
    // At the default 5 degrees per second, a period of 30 ms adds 0.15 degrees, a full turn in 72
    // seconds.
    angle1 += AngularVelocity1 * static_cast<f32>(period) / 1000.f;
    angle2 += AngularVelocity2 * static_cast<f32>(period) / 1000.f;
    const f32 a2 = angle2 * core::DEGTORAD;
    // Only the second motion decides the facing: with positive sizes, angle2 at 0 points along (0,
    // 1) and at 90 along (-1, 0). If either size is 0 the facing is zero.
    core::vector2df facing = core::vector2df(-std::sin(a2), std::cos(a2)) * (Ellipse2Size.X * Ellipse2Size.Y);
    // A zero facing of negative zeros would read as an angle of 180 degrees.
    if (facing.X == 0.f && facing.Y == 0.f)
        facing = core::vector2df(0.f, 0.f);
    const CStringId state = GPathMovableNode::getDirectionState(facing);
    // The state is set only when the direction changes; setting it on each call would disturb the
    // running animation.
    if (state != directionState) {
        directionState = state;
        const State* current = bird->getCurrentState();
        Base* beat = current && current->getAnimatorCount() > 0 ? current->getAnimator(0) : nullptr;
        if (beat && beat->isRunning()) {
            // Read before setState changes the current state, so that the flap in the new
            // direction goes on from the same moment, say 300 ms, and not from its beginning.
            const s32 at = beat->getTime();
            bird->setState(flapState(state), nullptr);
            const State* flap = bird->getCurrentState();
            if (flap && flap->getAnimatorCount() > 0)
                flap->getAnimator(0)->setTime(at, false);
        } else {
            bird->setState(state, nullptr);
        }
    }
    // A state handler may have taken the bird away.
    if (!bird || bird->getParent() != this)
        return false;
    placeBird();
    // The rest of the old time, at most one period, is added to the new draw: 20 left and 5000
    // drawn make 5020.
    if (flapTimer > period) {
        flapTimer -= period;
    } else if (!directionState.isEmpty()) {
        bird->setState(flapState(directionState), nullptr);
        flapTimer += drawFlapTime();
    }
    return true;
}

bool GCircularBirdNode::onSceneActivated(CEventSceneActivated*)
{
    setBirdTemplateID(BirdTemplateID);
    return false;
}

bool GCircularBirdNode::onTemplatesChanged(CEventTemplatesChanged*)
{
    // The same id may now stand for another template, so the body has to be looked up again.
    setBirdTemplateID(BirdTemplateID);
    return false;
}

} // namespace quorvane

/*
 * Moves a node along a curved flight and ties its removal to its children's animations. setUp
 * draws the start values and puts the children in "Up"; each tick counts the flight time down and
 * steps the motion. When the time drops below zero, tick sends "Boost" and leaves the clock, and
 * the removal waits for the children's message in onChildrenStateEnded.
 */
#include "game/nodes/GFireworkNode.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CRandom.h"
#include "engine/core/PropertyBinding.h"

namespace quorvane {

using namespace corvado;

namespace {

const CStringId& upState()
{
    static const CStringId id("Up");
    return id;
}

const CStringId& boostState()
{
    static const CStringId id("Boost");
    return id;
}

} // namespace

GFireworkNode::GFireworkNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, 30), moveTimeLeft(0)
{
}

const CPropertyTable& GFireworkNode::getClassPropertyTable()
{
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        declareField<&GFireworkNode::velocityXRange>("VelocityXRange", {}),
        declareField<&GFireworkNode::velocityYRange>("VelocityYRange", {}),
        declareField<&GFireworkNode::acceleration>("Acceleration", {}),
        declareField<&GFireworkNode::moveTimeRange>("MoveTimeRange", {}),
    });
    return table;
}

bool GFireworkNode::onChildrenStateEnded(CEventNodeChildrenStateEnded* msg)
{
    if (!msg || msg->stateId != boostState())
        return false;
    removeSelf();
    return true;
}

void GFireworkNode::setUp()
{
    CRandom& random = CRandom::Instance();
    core::vector3df at = getPosition();
    // Scales and shifts the draw so that it is centred on the launch point: a draw of 0.75 adds 5
    // units to x and 2.5 to y.
    at.X += 20.f * random.nextFloat() - 10.f;
    at.Y += 10.f * random.nextFloat() - 5.f;
    at.Z += 2000.f;
    setPosition(at);
    setChildrenState(upState(), nullptr);
    velocity.X = drawInRange(velocityXRange);
    velocity.Y = drawInRange(velocityYRange);
    velocity.Z = 0.f;
    moveTimeLeft = saturatedToS32(drawInRange(moveTimeRange));
}

bool GFireworkNode::tick(u32 periodMs)
{
    // Worked out in f64 because s32 minus u32 would be unsigned and never fall below zero: 10 ms
    // left less 30 gives -20, which ends the flight. Exactly 0 left still flies this step.
    moveTimeLeft = saturatedToS32(static_cast<f64>(moveTimeLeft) - periodMs);
    if (moveTimeLeft < 0) {
        setChildrenState(boostState(), nullptr);
        return false;
    }
    const f32 t = periodMs / 1000.f;
    velocity.X += acceleration.X * t;
    velocity.Y += acceleration.Y * t;
    // The velocity is raised first, so this step already moves at the new speed.
    setPosition(getPosition() + velocity * t);
    return true;
}

} // namespace quorvane

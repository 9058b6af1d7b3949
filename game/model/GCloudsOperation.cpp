/*
 * Keeps a level supplied with drifting clouds. Each cloud is cloned under the cargos node, put on
 * the list and started on a straight two-point walk; update() moves the listed clouds and counts
 * down to the next spawn. The end of a walk returns as a node message, whose handler takes the
 * cloud off the list and detaches it, so list and scene change together.
 */
#include "game/model/GCloudsOperation.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/CRandom.h"
#include "engine/core/TemplateCollectionNode.h"
#include "game/nodes/GPathMovableNode.h"

namespace quorvane {

using namespace corvado;

namespace {

const char* const cloudTemplates[] = {"Cloud1", "Cloud2", "Cloud3"};

// Left and downwards, far enough to leave the design screen from either edge.
core::vector2df cloudTravel()
{
    // With y growing downwards, turning (1500, 0) by -210 degrees gives about (-1299, 750). A
    // cloud from the right edge at x 1074 thus ends near x -225, and one from the top at y -50
    // ends near y 700.
    core::vector2df v(1500.f, 0.f);
    rotateByDegrees(v, -210);
    return v;
}

} // namespace

GCloudsOperation::GCloudsOperation(BaseNode* cargos, TemplateCollectionNode* collection)
    : cargosNode(cargos), templates(CSharedRef<TemplateCollectionNode>::share(collection)), countdown(0)
{
    setEventMask(getEventMask() | EEC_NODE);
    watch(cargosNode);
    for (int i = 0; i < 3; ++i)
        spawnCloud();
}

GCloudsOperation::~GCloudsOperation()
{
    // The local reference keeps the cloud alive after the erase, until it is detached.
    while (!clouds.empty()) {
        CSharedRef<BaseNode> cloud = clouds.getLast();
        clouds.erase(clouds.size() - 1);
        detach(cloud);
    }
}

const CMessageMap& GCloudsOperation::getMessageMap()
{
    static const CMessageMap& map =
        CMessageMap::derive(IEventHandler::getMessageMap()).on<&GCloudsOperation::onChildStateEnded>();
    return map;
}

GPathMovableNode* GCloudsOperation::getCloud(u32 index) const
{
    return index < clouds.size() ? nodeCast<GPathMovableNode>(clouds[index].get()) : nullptr;
}

core::vector2df GCloudsOperation::randomStartPoint(s32 mode)
{
    const f32 f = CRandom::Instance().nextFloat();
    return mode == 0 ? core::vector2df(1024.f * f, -50.f) : core::vector2df(1074.f, 550.f * f);
}

void GCloudsOperation::spawnCloud()
{
    if (!templates)
        return;
    CRandom& random = CRandom::Instance();
    const char* name = cloudTemplates[random.next() % 3];
    GPathMovableNode* cloud =
        static_cast<GPathMovableNode*>(cloneTemplate(templates.get(), name, GPathMovableNode::typeId, cargosNode));
    if (!cloud)
        return;
    const core::vector2df start = randomStartPoint(static_cast<s32>(random.next() & 1));
    const f32 speed = static_cast<f32>(random.next() % 10 + 30);
    // Listed before its walk starts, so an end reported from start() would already find it.
    clouds.push_back(CSharedRef<BaseNode>::share(cloud));
    cloud->setVisible(true);
    cloud->speed = speed;
    core::array<core::vector2df> points;
    points.push_back(start);
    points.push_back(start + cloudTravel());
    cloud->start(points, stateIdMovingTo(), false, false);
}

bool GCloudsOperation::update(u32 elapsedMs)
{
    if (!templates)
        return false;
    // A cloud that arrives leaves the list from inside its own move.
    const core::array<CSharedRef<BaseNode>> moving = clouds;
    for (u32 i = 0; i < moving.size(); ++i)
        if (GPathMovableNode* cloud = nodeCast<GPathMovableNode>(moving[i].get()))
            cloud->updateMovement(elapsedMs);
    // With 5 ms left and a 16 ms step the countdown becomes 5 + 10000 - 16 = 9989. It starts at 0,
    // so the first update spawns; a step longer than the sum leaves 0, and the next update spawns
    // again.
    if (countdown > elapsedMs) {
        countdown -= elapsedMs;
    } else {
        // The overshoot counts towards the next one.
        countdown = countdown + spawnPeriodMs > elapsedMs ? countdown + spawnPeriodMs - elapsedMs : 0;
        spawnCloud();
    }
    return true;
}

bool GCloudsOperation::onChildStateEnded(CEventNodeChildStateEnded* msg)
{
    if (msg->stateId != stateIdMovingTo())
        return false;
    for (u32 i = 0; i < clouds.size(); ++i) {
        if (clouds[i].get() != msg->node)
            continue;
        CSharedRef<BaseNode> cloud = clouds[i];
        clouds.erase(i);
        detach(cloud);
        break;
    }
    return false;
}

} // namespace quorvane

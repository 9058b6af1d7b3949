#pragma once
// The clouds drifting over a level: three at the start, one more at the first
// update and then one every 10 s, each a clone of "Cloud1" to "Cloud3" under
// the cargos node that walks from the top or right edge down to the left and
// goes when it gets there. Tied to no building; the level keeps it in its
// operations while it lives. Main thread only.
#include "game/model/GBuildingOperation.h"

#include <irrlicht/irrArray.h>
#include <irrlicht/vector2d.h>

namespace corvado {
class CEventNodeChildStateEnded;
class CMessageMap;
} // namespace corvado

namespace quorvane {

class GPathMovableNode;

class GCloudsOperation : public GBuildingOperation {
public:
    static constexpr corvado::u32 spawnPeriodMs = 10000;

    // cargos is lent, templates held; either may be null (no clouds then).
    GCloudsOperation(corvado::BaseNode* cargos, corvado::TemplateCollectionNode* templates);
    // The clouds leave the cargos node.
    ~GCloudsOperation() override;

    static const corvado::CMessageMap& getMessageMap();
    bool handleMessage(corvado::CEvent* msg) override { return handleWithMap(getMessageMap(), msg); }

    corvado::f32 getProgress() const override { return 0.f; }
    // Moves the clouds and spawns on the countdown; false without templates.
    bool update(corvado::u32 elapsedMs) override;

    // One cloud of a random picture, start, and speed of 30 to 39.
    void spawnCloud();
    // Mode 0: on the line above the top edge; 1: right of the right edge.
    static corvado::core::vector2df randomStartPoint(corvado::s32 mode);
    // A cloud's "MovingTo" ending: it leaves its parent and the list.
    bool onChildStateEnded(corvado::CEventNodeChildStateEnded* msg);

    corvado::u32 getCloudCount() const { return clouds.size(); }
    GPathMovableNode* getCloud(corvado::u32 index) const;
    corvado::u32 getCountdown() const { return countdown; }

private:
    corvado::BaseNode* cargosNode;
    corvado::CSharedRef<corvado::TemplateCollectionNode> templates;
    corvado::core::array<corvado::CSharedRef<corvado::BaseNode>> clouds;
    corvado::u32 countdown;
};

} // namespace quorvane

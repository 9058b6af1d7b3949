#pragma once
// One building place of a level and the building on it. For now only its kind
// (a control, type 1139), which the game's messages carry; its state, timer
// and rules join it later. A child of the level's "Buildings" node; the tree
// and the messages that carry it hold references. Main thread only.
#include "engine/core/ControlNode.h"
#include "game/nodes/GameNodeTypes.h"

namespace quorvane {

class GBuildingNode : public corvado::TNodeClass<GBuildingNode, corvado::ControlNode, EGT_BUILDING_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GBuildingNode"; }

    GBuildingNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GBuildingNode() override;
};

} // namespace quorvane

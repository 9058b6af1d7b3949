#include "game/model/GBuildingNode.h"

namespace quorvane {

using namespace corvado;

GBuildingNode::GBuildingNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager)
{
}

GBuildingNode::~GBuildingNode() = default;

} // namespace quorvane

#include "game/model/GCarTraffic.h"

namespace quorvane {

using namespace corvado;

GCarTraffic::GCarTraffic(GGameLevelScene* owner, BaseNode* carsParentNode) : level(owner), carsParent(carsParentNode), drivenMs(0)
{
}

GCarTraffic::~GCarTraffic() = default;

void GCarTraffic::update(u32 elapsedMs)
{
    drivenMs += elapsedMs;
}

void GCarTraffic::detachLevel()
{
    level = nullptr;
    carsParent = nullptr;
}

} // namespace quorvane

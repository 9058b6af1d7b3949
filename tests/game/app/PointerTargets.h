#pragma once
// Points of the window where the pointer reaches a given node of the live
// game: a screen's node, or a level's building that no screen control covers.
// Read from the nodes' own hit tests, as the device's mouse messages meet them.
#include "engine/core/ControlNode.h"
#include "engine/core/SceneNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GGameLevelScene.h"

namespace quorvane {
namespace testing {

// True when node is ancestor or lies under it.
inline bool liesUnder(const corvado::BaseNode* node, const corvado::BaseNode* ancestor)
{
    for (; node; node = node->getParent())
        if (node == ancestor)
            return true;
    return false;
}

// True when a node of the screen, outside the level, takes a pointer at
// point: the controls over the level test their whole subtrees.
inline bool coversPoint(corvado::BaseNode* screen, const corvado::core::vector3df& point)
{
    for (corvado::u32 i = 0; i < screen->getChildCount(); ++i) {
        corvado::BaseNode* child = screen->getChild(i);
        if (!child->isVisible() || !child->getCanBeHit() || corvado::nodeCast<GGameLevelScene>(child))
            continue;
        if (child->isHit(point) || coversPoint(child, point))
            return true;
    }
    return false;
}

// True when, of the level's buildings, only building is hit at point.
inline bool hitsOnly(const GGameLevelScene* level, GBuildingNode* building, const corvado::core::vector3df& point)
{
    for (corvado::u32 i = 0; i < level->getBuildingCount(); ++i) {
        GBuildingNode* other = level->getBuilding(i);
        if ((other->hitTest(point) != nullptr) != (other == building)) {
            return false;
        }
    }
    return true;
}

// A point of the 1024 x 768 window near node's origin where the pointer hits
// it: a screen's node where its own area is hit; a building of level where it
// alone is hit and no control of the screens covers it. False when none is.
inline bool pointOn(corvado::SceneNode* screen, const GGameLevelScene* level, const corvado::BaseNode* node,
                    corvado::core::vector2di& out)
{
    using namespace corvado;
    if (!node || !screen)
        return false;
    GBuildingNode* building = nodeCast<GBuildingNode>(const_cast<BaseNode*>(node));
    const bool onScreen = !building && liesUnder(node, screen);
    if (!onScreen && (!level || !building))
        return false;
    const core::matrix4& at = node->getAbsoluteTransform();
    const s32 cx = static_cast<s32>(at[12]), cy = static_cast<s32>(at[13]);
    for (s32 y = cy - 160; y <= cy + 200; y += 4)
        for (s32 x = cx - 160; x <= cx + 200; x += 4) {
            if (x < 0 || y < 0 || x >= 1024 || y >= 768)
                continue;
            const core::vector3df point(static_cast<f32>(x), static_cast<f32>(y), 0.f);
            if (onScreen ? const_cast<BaseNode*>(node)->hitTest(point) != nullptr
                         : !coversPoint(screen, point) && hitsOnly(level, building, point)) {
                out.set(x, y);
                return true;
            }
        }
    return false;
}

} // namespace testing
} // namespace quorvane

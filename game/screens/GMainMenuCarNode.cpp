/*
 * Drives a menu car along a road, sizing it by its height on screen and playing one passing sound.
 * onDirectionChanged keeps a plain "Up" or "Down" in directionState; motionStep reads it to choose
 * both the numbered picture for the children and the sound rule. soundPlayed limits the sound to
 * one, and nothing here clears it again.
 */
#include "game/screens/GMainMenuCarNode.h"

#include "engine/platform/device/IDevice.h"
#include "engine/platform/sound/CSoundManager.h"
#include "game/model/GSoundCueNames.h"
#include "game/nodes/GLevelPaths.h"
#include "game/screens/GServiceLookup.h"
#include "game/screens/IGameServices.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace corvado;

namespace {

const CStringId& upState()
{
    static const CStringId id("Up");
    return id;
}

const CStringId& downState()
{
    static const CStringId id("Down");
    return id;
}

// "Up1".."Up6", then "Down1".."Down6".
CStringId sizeState(bool down, u32 size)
{
    // The twelve ids are built once, on first use, as motionStep asks for one on each call.
    static const struct SNames {
        CStringId ids[12];
        SNames()
        {
            for (u32 i = 0; i < 12; ++i)
                ids[i] = CStringId((core::stringc(i < 6 ? "Up" : "Down") + core::stringc(i % 6 + 1)).c_str());
        }
    } names;
    // size must lie in 1 to 6: down with size 3 gives index 8, which is "Down3".
    return names.ids[(down ? 6 : 0) + size - 1];
}

void playCue(const c8* name)
{
    if (CSoundManager* sounds = findSoundManager())
        sounds->playCue(CStringId(name), false, 0);
}

} // namespace

GMainMenuCarNode::GMainMenuCarNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, defaultVelocityRange()), soundPlayed(false)
{
}

void GMainMenuCarNode::onLoaded()
{
    GMainMenuWalkerNode::onLoaded();
    bindBody();
}

GLevelPath* GMainMenuCarNode::choosePath(GLevelPaths& paths) const
{
    static const CStringId road("Path");
    return paths.getRandomPath(road);
}

void GMainMenuCarNode::onDirectionChanged(const core::vector2df& direction)
{
    // A level segment counts as down.
    directionState = direction.Y < 0.f ? upState() : downState();
}

void GMainMenuCarNode::setUpWalk(const core::array<core::vector2df>& points, bool backwards)
{
    drawBaseSpeed();
    startWalk(points, backwards, false);
    // A car moved ahead on its way down may already be large, so its sound is marked as played
    // before motionStep could start it. The direction is tested after preAdvance, which may have
    // changed it.
    if (preAdvance(GMainMenuWalkerCounts::instance().cars, preAdvancedCars, 1000, 8000) &&
        directionState == downState())
        soundPlayed = true;
    motionStep();
}

void GMainMenuCarNode::motionStep()
{
    const f32 y = getPosition().Y;
    // The scale runs from 0.01 at Y 668 or less to 1 at Y 768; Y 718 gives 0.5, and with it about
    // a third of baseSpeed.
    const f32 s = std::clamp((y - 668.f) / 100.f, 0.01f, 1.f);
    setScale(core::vector3df(s, s, 1.f));
    speed = std::max(1.f, std::pow(s, 1.6f) * baseSpeed);
    // Higher numbers are smaller cars: a scale of 0.5 gives 6 - 3 = 3, the smallest gives 6, and
    // full scale gives 0, raised to 1.
    const u32 size = static_cast<u32>(std::clamp(6 - static_cast<s32>(6.f * s), 1, 6));
    const bool down = directionState == downState();
    setChildrenState(sizeState(down, size), nullptr);
    if (soundPlayed)
        return;
    // A car going up sounds once it is above Y 800, one coming down once its scale passes 0.6,
    // which is below Y 728.
    if (directionState == upState()) {
        if (y < 800.f) {
            soundPlayed = true;
            playCue(soundCueName::mainMenuCarOut);
        }
    } else if (s > 0.6f) {
        soundPlayed = true;
        playCue(soundCueName::mainMenuCarTo);
    }
}

} // namespace quorvane

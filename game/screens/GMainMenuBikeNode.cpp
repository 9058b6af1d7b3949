/*
 * Drives the menu's bike round its loop and picks the picture that matches its direction. Each new
 * segment arrives in onDirectionChanged, which stores it as the target direction and derives a
 * slope factor. motionStep then derives scale and speed from the height on screen and turns
 * heading towards that target a little per tick. Direction states come from the turned heading, so
 * the bike swings through the pictures between two segments.
 */
#include "game/screens/GMainMenuBikeNode.h"

#include "engine/core/CRandom.h"
#include "game/nodes/GLevelPaths.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace corvado;

namespace {

// In [0, 360) degrees, as the turning compares them.
f32 turnAngle(const core::vector2df& v)
{
    // Y is negated because it grows downwards on screen: (0, -1) gives 90, and (0, 1) gives -90,
    // which becomes 270.
    f32 angle = std::atan2(-v.Y, v.X) * 57.29578f;
    if (angle < 0.f)
        angle += 360.f;
    return angle;
}

} // namespace

GMainMenuBikeNode::GMainMenuBikeNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, defaultVelocityRange()), slopeFactor(1.f), currentDirection(0.f, 0.f),
      heading(0.f, 0.f)
{
}

void GMainMenuBikeNode::onLoaded()
{
    GMainMenuWalkerNode::onLoaded();
    bindBody();
}

GLevelPath* GMainMenuBikeNode::choosePath(GLevelPaths& paths) const
{
    static const CStringId bike("Bike");
    return paths.getRandomPath(bike);
}

void GMainMenuBikeNode::setUpWalk(const core::array<core::vector2df>& points, bool)
{
    drawBaseSpeed();
    speed = baseSpeed;
    // The direction argument is ignored: the bike is started with backwards false whatever the
    // caller drew.
    startWalk(points, false, true);
    updateMovement(CRandom::Instance().nextRange(1000, 5000));
}

void GMainMenuBikeNode::onDirectionChanged(const core::vector2df& direction)
{
    heading = currentDirection;
    currentDirection = direction;
    // A zero heading means there is no earlier segment to turn from, so the state is taken
    // straight from the new direction.
    if (heading == core::vector2df(0.f, 0.f)) {
        directionState = getDirectionState(direction);
        if (!directionState.isEmpty())
            setChildrenState(directionState, nullptr);
    }
    // A level segment has next to no Y to divide by, so it is settled before the quotient.
    if (std::fabs(direction.Y) <= 1e-6f) {
        slopeFactor = 1.f;
        return;
    }
    const f32 quotient = direction.X / direction.Y;
    // For example (1, 2) gives sqrt(0.5), about 0.71; (1, 4) and anything steeper give 0.5; (3, 1)
    // is capped at 1.
    slopeFactor = std::clamp(quotient < 0.f ? 1.f : std::sqrt(quotient), 0.5f, 1.f);
}

void GMainMenuBikeNode::motionStep()
{
    // The scale reaches 1 at Y 735. At Y 728 it is 0.8, so on a level segment a baseSpeed of 50
    // gives 0.512 * 50 = 25.6; the floor of 1 keeps the bike moving.
    const f32 s = std::clamp((getPosition().Y - 700.f) / 35.f, 0.65f, 1.f);
    setScale(core::vector3df(s, s, 1.f));
    speed = std::max(1.f, s * s * s * slopeFactor * baseSpeed);
    if (heading == currentDirection)
        return;
    // The difference is wrapped to the shorter way round: from 350 to 10 it is -340, which becomes
    // 20.
    f32 d = turnAngle(currentDirection) - turnAngle(heading);
    if (d > 180.f)
        d -= 360.f;
    else if (d < -180.f)
        d += 360.f;
    // The limit of 7 is below the step of 10, so a rest of 8 overshoots to -2 and is then snapped.
    // Copying the vector makes the equality test above hold, which ends the turn.
    if (std::fabs(d) < 7.f)
        heading = currentDirection;
    else
        rotateByDegrees(heading, d > 0.f ? -10 : 10);
    core::vector2df shown = heading;
    rotateByDegrees(shown, 10);
    directionState = getDirectionState(shown);
    if (!directionState.isEmpty())
        setChildrenState(directionState, nullptr);
}

CStringId GMainMenuBikeNode::getDirectionState(const core::vector2df& direction)
{
    // Each number is the upper edge of its sector, so 30 degrees, between 22.5 and 37.5, is
    // "RightRightUp". "Right" stands at both ends because its sector crosses zero.
    static const GDirectionSectors sectors = {
        {7.5f, "Right"},
        {22.5f, "RightRightRightUp"},
        {37.5f, "RightRightUp"},
        {52.5f, "RightUp"},
        {67.5f, "RightUpUp"},
        {82.5f, "RightUpUpUp"},
        {97.5f, "Up"},
        {112.5f, "LeftUpUpUp"},
        {127.5f, "LeftUpUp"},
        {142.5f, "LeftUp"},
        {157.5f, "LeftLeftUp"},
        {172.5f, "LeftLeftLeftUp"},
        {187.5f, "Left"},
        // Reversed against the other quadrants on purpose: the documents'
        // states follow this order.
        {202.5f, "LeftLeftDown"},
        {217.5f, "LeftLeftLeftDown"},
        {232.5f, "LeftDown"},
        {247.5f, "LeftDownDown"},
        {262.5f, "LeftDownDownDown"},
        {277.5f, "Down"},
        {292.5f, "RightDownDownDown"},
        {307.5f, "RightDownDown"},
        {322.5f, "RightDown"},
        {337.5f, "RightRightDown"},
        {352.5f, "RightRightRightDown"},
        {360.f, "Right"},
    };
    return sectors.pick(getDirectionAngle(direction));
}

} // namespace quorvane

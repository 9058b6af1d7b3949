/*
 * Prepares two effects: a trail that walks a hint path, and a burst of stars over a found object.
 * For a hint, the paths are read from a file, a random one bearing the object's name becomes a
 * list of points, and a movable node is started on that list. For a find, the shared star template
 * is adjusted first and the spawner is set up and switched on afterwards. The results live in the
 * nodes, paths and template handed in or looked up, not here.
 */
#include "game/minigames/GHiddenObjects.h"

#include "engine/core/IXMLReader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/widgets/SpawnerNode.h"
#include "game/nodes/GLevelPaths.h"
#include "game/nodes/GPathMovableNode.h"
#include "game/nodes/GShieldEffectNode.h"

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace hiddenObjects {

using namespace corvado;

namespace {

// The rate of a found object's stars never falls below this.
constexpr s32 minimumStarsPerSecond = 250;
// The acceleration window opens later for a larger object and lasts this long.
constexpr f32 starWindowMs = 180.f;

const CStringId& foundStarTemplateName()
{
    static const CStringId id("HOFoundStarNode");
    return id;
}

} // namespace

const CStringId& hintFinishedName()
{
    static const CStringId id("HintFinished");
    return id;
}

void readHintPaths(IXMLReader* reader, IFileSystem* files, GLevelPaths& paths)
{
    const core::stringw& value = reader->getAttributeValue(core::stringw(L"Value"));
    if (!files || value.empty())
        return;
    CSharedRef<IXMLReader> file(files->createXMLReader(toUtf8(value)));
    if (file)
        paths.load(file.get());
}

core::array<core::vector2df> trailPoints(const GLevelPath& path, u32 passes)
{
    core::array<core::vector2df> points;
    const u32 count = path.points.size();
    if (count < 2)
        return points;
    for (u32 pass = 0; pass < passes; ++pass)
        for (u32 i = count; i > 0; --i)
            points.push_back(core::vector2df(path.points[i - 1].x, path.points[i - 1].y));
    return points;
}

core::array<core::vector2df> hintTrailPoints(GLevelPaths& paths, const BaseNode& object, u32 passes)
{
    const GLevelPath* path = paths.getRandomPath(object.getName());
    return path ? trailPoints(*path, passes) : core::array<core::vector2df>();
}

void startTrail(GPathMovableNode& trail, const core::array<core::vector2df>& points, f32 speed)
{
    trail.speed = speed;
    trail.start(points, hintFinishedName(), true, false);
}

void showFoundEffect(SceneManager* manager, SpawnerNode* foundNode, const BaseNode& object)
{
    TemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
    // The cast gives null for a missing template as well as for one of another class; either way
    // the burst is left out before foundNode is touched.
    GShieldStarNode* star =
        nodeCast<GShieldStarNode>(templates ? templates->findTemplate(foundStarTemplateName()) : nullptr);
    if (!foundNode || !star)
        return;
    const core::vector3df& bounds = object.getBounds();
    // Half the shorter side, times 8, plus 80 ms: an object of 100 by 60 gives 320, so the window
    // runs from 320 to 500. Both ends of each range are equal, which leaves no spread between
    // stars.
    const f32 start = std::min(bounds.X, bounds.Y) * 0.5f * 8.f + 80.f;
    // Every star spawned from now on takes the new window.
    star->accel1StartTimeRange = core::vector2df(start, start);
    star->accel1EndTimeRange = core::vector2df(start + starWindowMs, start + starWindowMs);

    // Bounds are never negative; the sum is held where an s32 keeps it.
    const f64 size = std::min<f64>(std::floor(static_cast<f64>(bounds.X) + bounds.Y), 1.0e9);
    // One and a half stars per unit of width plus height: 200 by 100 gives 450, while 100 by 60
    // gives 240 and is raised to 250.
    const s32 rate = std::max(static_cast<s32>(size * 1.5), minimumStarsPerSecond);
    foundNode->setObjectsPerSecRange(core::vector2df(static_cast<f32>(rate), static_cast<f32>(rate)));
    foundNode->setPosition(object.getPosition() + bounds * 0.5f);
    // Clears what an earlier burst left under the spawner, so that the new one starts empty at the
    // new place.
    foundNode->removeAllChildren();
    foundNode->setState(CStringId("On"), nullptr);
}

} // namespace hiddenObjects
} // namespace quorvane

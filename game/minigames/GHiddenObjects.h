#pragma once
// What the two hidden-object games share: the hint paths of their
// configuration, the trail's point list built from a hint path, and the burst
// of stars at a found object. Main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CStringId.h"

namespace corvado {
class IFileSystem;
class IXMLReader;
class SpawnerNode;
} // namespace corvado

namespace quorvane {

class GLevelPath;
class GLevelPaths;
class GPathMovableNode;

namespace hiddenObjects {

// The end value a hint trail's walk sends.
const corvado::CStringId& hintFinishedName();

// The path file named by the "HintPaths" element's "Value", opened by that
// path through the file system, replaces paths; a file that does not open
// changes nothing and says nothing.
void readHintPaths(corvado::IXMLReader* reader, corvado::IFileSystem* files, GLevelPaths& paths);

// The path's points (x, y), last to first, passes times in a row: walked in
// keeping order, the trail goes first to last once a pass. Empty when the
// path has fewer than two points, which could not be walked once.
corvado::core::array<corvado::core::vector2df> trailPoints(const GLevelPath& path, corvado::u32 passes);

// The points of a random path of object's name (trailPoints); empty when
// it has none.
corvado::core::array<corvado::core::vector2df> hintTrailPoints(GLevelPaths& paths, const corvado::BaseNode& object,
                                                               corvado::u32 passes);
// trail walks points at speed, ending with "HintFinished".
void startTrail(GPathMovableNode& trail, const corvado::core::array<corvado::core::vector2df>& points,
                corvado::f32 speed);

// The stars of a found object, when foundNode and the template
// "HOFoundStarNode" of manager's collection exist: the template's first
// acceleration window follows the object's size, foundNode spawns at a rate
// by its size from the object's centre, afresh, in its state "On".
void showFoundEffect(corvado::SceneManager* manager, corvado::SpawnerNode* foundNode,
                     const corvado::BaseNode& object);

} // namespace hiddenObjects
} // namespace quorvane

#pragma once
// The end of a running level, as the results screens close: the level scene
// manager shows no scene any more (which removes the finished level) and its
// clock runs again for the next level. Main thread only.

namespace quorvane {

// Nothing without installed services or a level scene manager.
void endRunningLevel();

} // namespace quorvane

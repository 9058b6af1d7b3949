#pragma once
// What the walkers of a level read from it: its paths. The level scene of the
// model implements it, so that the nodes here need not know the model. Main
// thread only.

namespace quorvane {

class GLevelPaths;

class IGLevelPathsSource {
public:
    virtual ~IGLevelPathsSource() = default;
    // Lent; null while the level has none.
    virtual GLevelPaths* getLevelPaths() const = 0;
};

} // namespace quorvane

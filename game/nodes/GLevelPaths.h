#pragma once
// The paths of one path file ("LevelPaths.xml" of a level, the main menu's
// "scenes/BgTrafficPaths.xml", a mini-game's hint paths): car paths filed by
// ID in document order and one list of pedestrian paths, answered by ID or at
// random, never the same path twice running for one list. Held by reference
// by the scenes that read it; main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "engine/core/IReferenceCounted.h"
#include "game/nodes/GLevelPath.h"

#include <map>
#include <vector>

namespace quorvane {

class GLevelPaths : public virtual corvado::IReferenceCounted {
public:
    GLevelPaths() = default;

    // Replaces every path with the file's ("CarPaths" and "PedestrianPaths"
    // under the root "LevelPaths"; a car path without an ID is dropped). The
    // last pedestrian pick stays. True when the reading ended at the root's
    // end; false, logged, when the file has no such root or ended first (the
    // paths read until then stay).
    bool load(corvado::IXMLReader* reader);

    // The paths filed under id, shared; empty when none.
    std::vector<GLevelPath*> getCarPathsFor(corvado::CStringId id) const;
    // Every car path, by ID and in file order within one. Lent.
    std::vector<GLevelPath*> getCarPaths() const;
    // A random path of id, never the one answered last time for id when
    // there are others; null when id has none. Lent.
    GLevelPath* getRandomPath(corvado::CStringId id);
    // The same over the pedestrian paths.
    GLevelPath* getRandomPedestrianPath();

    // The index picked last for id (-1 before the first pick or without id).
    corvado::s32 getLastPick(corvado::CStringId id) const;
    corvado::s32 getLastPedestrianPick() const { return lastPedestrianPick; }
    corvado::u32 getPedestrianPathCount() const { return static_cast<corvado::u32>(pedestrianPaths.size()); }

private:
    using PathList = std::vector<corvado::CSharedRef<GLevelPath>>;
    struct SCarEntry {
        PathList paths;
        corvado::s32 lastPick = -1;
    };

    // A pick of the rule: any index after -1 or of a single path, else one
    // of the others.
    static GLevelPath* pick(const PathList& paths, corvado::s32& lastPick);
    // Reads one section's paths; false when the input ended first.
    bool readSection(corvado::IXMLReader* reader, bool carPaths);

    std::map<corvado::CStringId, SCarEntry> carPaths;
    PathList pedestrianPaths;
    corvado::s32 lastPedestrianPick = -1;
};

} // namespace quorvane

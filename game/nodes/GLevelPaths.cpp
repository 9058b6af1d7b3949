/*
 * Loads car and pedestrian paths from XML and hands them out by ID or at random without an
 * immediate repeat. load finds the root and sends each section to readSection, which files car
 * paths in a map by ID and pedestrian paths in one list. Both random getters share pick, which
 * works on a list and the last index kept beside it. The getters return bare pointers while the
 * lists hold the references, so a caller must not keep a pointer across another load unless it
 * takes its own reference.
 */
#include "game/nodes/GLevelPaths.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CRandom.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"

namespace quorvane {

using namespace corvado;

bool GLevelPaths::load(IXMLReader* reader)
{
    // Cleared before the reader is checked, so a null reader leaves no paths. The last picks of
    // the car lists go with their entries.
    carPaths.clear();
    pedestrianPaths.clear();
    if (!reader)
        return false;
    if (!moveToRootElement(reader, L"LevelPaths")) {
        CEngineLog::Instance().log("A path file has no LevelPaths root", "", ELS_ERROR);
        return false;
    }
    CXmlChildWalk walk(reader);
    bool whole = true;
    while (whole && walk.next()) {
        const core::stringw& name = reader->getNodeName();
        // Sections may come in any order or more than once, and their paths add up; unknown
        // elements are skipped. A false result stops the loop and is reported below.
        whole = name == L"CarPaths"          ? readSection(reader, true)
                : name == L"PedestrianPaths" ? readSection(reader, false)
                                             : skipXmlElement(reader);
    }
    if (!whole || walk.isTruncated()) {
        CEngineLog::Instance().log("A path file ends before its LevelPaths end", "", ELS_ERROR);
        return false;
    }
    return true;
}

bool GLevelPaths::readSection(IXMLReader* reader, bool cars)
{
    CXmlChildWalk walk(reader);
    while (walk.next()) {
        if (reader->getNodeName() != L"Path") {
            if (!skipXmlElement(reader))
                return false;
            continue;
        }
        CSharedRef<GLevelPath> path(new GLevelPath());
        if (!path->read(reader))
            return false;
        // Pedestrian paths are kept even without an ID, as nothing looks them up by one.
        if (!cars)
            pedestrianPaths.push_back(path);
        else if (!path->id.isEmpty())
            carPaths[path->id].paths.push_back(path);
    }
    return !walk.isTruncated();
}

std::vector<GLevelPath*> GLevelPaths::getCarPathsFor(CStringId id) const
{
    std::vector<GLevelPath*> found;
    const auto entry = carPaths.find(id);
    if (entry != carPaths.end())
        for (const CSharedRef<GLevelPath>& path : entry->second.paths)
            found.push_back(path.get());
    return found;
}

std::vector<GLevelPath*> GLevelPaths::getCarPaths() const
{
    std::vector<GLevelPath*> found;
    for (const auto& entry : carPaths)
        for (const CSharedRef<GLevelPath>& path : entry.second.paths)
            found.push_back(path.get());
    return found;
}

GLevelPath* GLevelPaths::getRandomPath(CStringId id)
{
    // Looked up with find, so asking for an unknown ID adds no empty entry to the map.
    const auto entry = carPaths.find(id);
    return entry == carPaths.end() ? nullptr : pick(entry->second.paths, entry->second.lastPick);
}

GLevelPath* GLevelPaths::getRandomPedestrianPath()
{
    return pick(pedestrianPaths, lastPedestrianPick);
}

s32 GLevelPaths::getLastPick(CStringId id) const
{
    const auto entry = carPaths.find(id);
    return entry == carPaths.end() ? -1 : entry->second.lastPick;
}

GLevelPath* GLevelPaths::pick(const PathList& paths, s32& lastPick)
{
    const u32 n = static_cast<u32>(paths.size());
    if (n == 0)
        return nullptr;
    u32 index;
    // With one path there is nothing to avoid, and the other branch would take a remainder by
    // zero.
    if (lastPick == -1 || n == 1) {
        index = CRandom::Instance().next() % n;
    } else {
        // The last index drawn stands for the one picked last time; a last
        // pick beyond a shortened list is never drawn, so any index is new.
        index = CRandom::Instance().next() % (n - 1);
        // With 4 paths and last pick 1, the draw gives 0, 1 or 2 and a 1 becomes 3, so 0, 2 and 3
        // can come up. With last pick 3 no draw matches and none needs replacing.
        if (index == static_cast<u32>(lastPick))
            index = n - 1;
    }
    lastPick = static_cast<s32>(index);
    return paths[index].get();
}

} // namespace quorvane

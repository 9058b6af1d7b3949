// levelsim --check: whether a level's loaded data hangs together.
#include "tools/levelsim/GLevelRunner.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/widgets/BaseProgressBarNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/nodes/GCarNode.h"
#include "game/nodes/GLevelPaths.h"
#include "game/nodes/GPathMovableNode.h"

#include <initializer_list>
#include <string>

namespace quorvane {

using namespace corvado;

namespace {

// A template the operations clone: its kind, the states they play on it and
// wait for, and those they play on its children (one child at least has each).
struct SOperationTemplate {
    // Looked up in the scene manager's template collection, and printed in the report next to a
    // state that is missing.
    const char* name;
    s32 kind;
    std::initializer_list<const char*> ownStates;
    std::initializer_list<const char*> childStates;
};

// Rows with two empty lists ask only for presence and kind. The table is static, so the arrays
// behind its initializer lists last as long as it does; copying a row copies only the view of
// those arrays, not the strings.
const SOperationTemplate operationTemplates[] = {
    {"Helicopter", GPathMovableNode::typeId, {"MovingTo", "MovingFrom"}, {}},
    {"Bus", GPathMovableNode::typeId, {"MovingFrom"}, {}},
    {"Cargo", BaseNode::typeId, {}, {}},
    {"Construction", BaseNode::typeId, {}, {"PreBuild1", "PreBuild2", "Build", "PostBuild1", "PostBuild2"}},
    {"ProgressBarOverBuilding", BaseProgressBarNode::typeId, {}, {}},
    {"LevelStarEffect", BaseNode::typeId, {}, {"Activate"}},
    {"Cloud1", GPathMovableNode::typeId, {}, {}},
    {"Cloud2", GPathMovableNode::typeId, {}, {}},
    {"Cloud3", GPathMovableNode::typeId, {}, {}},
};

// Asks the direct children in turn and stops at the first that has the state. The node itself is
// not asked, so a node without children gives false.
bool childHasState(const BaseNode* node, CStringId state)
{
    for (u32 i = 0; i < node->getChildCount(); ++i)
        if (node->getChild(i)->findState(state))
            return true;
    return false;
}

// Collects the verdict while the check goes on, so one run logs every fault instead of stopping at
// the first. The flag only goes from true to false.
class CCheckReport {
public:
    void fail(const char* text, const std::string& item)
    {
        CEngineLog::Instance().log(text, item.c_str(), ELS_ERROR);
        ok = false;
    }
    bool ok = true;
};

} // namespace

// Needs a finished load(), which sets the catalogue, level and scene manager used here without
// further tests.
bool GLevelRunner::checkData() const
{
    if (!loaded)
        return false;
    CCheckReport report;
    const TemplateCollectionNode* templates = sceneManager->getTemplateCollection();
    // Without a collection each lookup gives null, so the faults appear as missing templates.
    const auto findTemplate = [&](CStringId name) { return templates ? templates->findTemplate(name) : nullptr; };

    if (!catalogue->findType(CStringId("BuildingPlace")))
        report.fail("The building catalogue has no type", "BuildingPlace");
    for (const auto& entry : catalogue->getTypes())
        if (!findTemplate(entry.first))
            report.fail("A building type has no picture template", entry.first.getString().c_str());

    // Without paths the car check is skipped, but the loop over the buildings below then reports
    // each place as having no path.
    const GLevelPaths* paths = level->getLevelPaths();
    if (paths) {
        for (const GLevelPath* path : paths->getCarPaths())
            for (u32 i = 0; i < path->cars.size(); ++i) {
                const BaseNode* car = findTemplate(path->cars[i]);
                if (!car || !car->isKindOf(GCarNode::typeId))
                    report.fail("A path's car is no car template", path->cars[i].getString().c_str());
            }
    }
    for (u32 i = 0; i < level->getBuildingCount(); ++i) {
        const CStringId place = level->getBuilding(i)->getName();
        // One usable path is enough: a place with paths of one and three points passes, a place
        // with only one-point paths fails.
        bool driven = false;
        if (paths)
            for (const GLevelPath* path : paths->getCarPathsFor(place))
                driven = driven || path->points.size() >= 2;
        if (!driven)
            report.fail("A building place has no path of two points", place.getString().c_str());
    }

    for (const SOperationTemplate& wanted : operationTemplates) {
        const BaseNode* found = findTemplate(CStringId(wanted.name));
        if (!found || !found->isKindOf(wanted.kind)) {
            report.fail(found ? "An operation template is of the wrong kind" : "An operation template is missing",
                        wanted.name);
            // The states are not checked on a missing or wrong template: found may be null here,
            // and one fault per row is enough.
            continue;
        }
        for (const char* state : wanted.ownStates)
            if (!found->findState(CStringId(state)))
                report.fail("An operation template lacks a state", std::string(wanted.name) + " " + state);
        // Each state may sit on a different child, so Construction passes when its five states are
        // spread over several children.
        for (const char* state : wanted.childStates)
            if (!childHasState(found, CStringId(state)))
                report.fail("An operation template lacks a state", std::string(wanted.name) + " " + state);
    }
    return report.ok;
}

} // namespace quorvane

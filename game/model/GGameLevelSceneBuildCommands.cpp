// The player's commands that start work on a building: build, upgrade, demolish,
// repair, clean, restore, serve a request, start a feature.
#include "game/model/GGameLevelScene.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/TemplateCollectionNode.h"
#include "game/model/GConstructionOperation.h"
#include "game/model/GGameLevelSceneDetail.h"
#include "game/model/GGameMessages.h"
#include "game/model/GServeOperation.h"
#include "game/model/GWorkersOperation.h"

namespace quorvane {

using namespace corvado;
using namespace levelscenedetail;

namespace {

struct SCommandNames {
    CStringId buildingPlace{"BuildingPlace"};
};

// The names are made on the first call, not while static objects of other source files are being
// set up, and the same object is returned from then on.
const SCommandNames& commandNames()
{
    static const SCommandNames made;
    return made;
}

// An operation is recorded without a reference: a second one would take the
// record from the first, which later clears it.
bool isBusy(const GBuildingNode* building)
{
    return building->getOperation() != nullptr;
}

// The path is looked up by the building's name and drawn afresh on each call, so two jobs at one
// building need not take the same route. The result is null when the level has no paths, and it is
// handed to the operation in that form.
GLevelPath* pathTo(const GGameLevelScene* level, const GBuildingNode* building)
{
    GLevelPaths* paths = level->getLevelPaths();
    return paths ? paths->getRandomPath(building->getName()) : nullptr;
}

// The level holds operation, the building records it; the creator's reference goes.
void startOperation(GGameLevelScene* level, GBuildingNode* building, s32 state, GBuildingOperation* operation)
{
    // The level must take its reference before drop() gives up the creator's, because the
    // building's record does not keep the operation alive.
    level->addOperation(operation);
    building->setOperation(state, operation);
    operation->drop();
}

} // namespace

// Each limit may be met exactly: a type costing 500 passes with 500 in hand. Only the stocks are
// tested here; whether the place is free, built or busy is left to build and upgradeBuilding.
bool GGameLevelScene::canBuild(const GBuildingType* type) const
{
    const GLevelConfiguration* config = configuration.get();
    return type && type->cost <= money && type->getBuildMaterialsCost(config) <= materials &&
           type->getBuildWorkersCost(config) <= freeWorkers;
}

// Common second half of build and upgradeBuilding. It tests nothing itself and does not fail, so a
// caller must have passed canBuild with this same type and made sure that the place is not busy.
bool GGameLevelScene::startConstruction(GBuildingNode* place, const GBuildingType* type)
{
    // The place and the operation are given a copy of the type, so the catalogue's own entry is
    // not the object they work with.
    const CSharedRef<GBuildingType> newType(new GBuildingType(*type));
    // Name and state have to be taken before setBuildingType, since afterwards the place answers
    // with the new type.
    const CStringId previousName = place->getBuildingType()->name;
    place->saveState();
    place->setBuildingType(newType.get(), false);
    // The place keeps its former picture while it is built.
    if (place->getTemplateName() != previousName)
        place->setTemplateName(previousName);
    // These are the same cost calls that canBuild compared with the stocks, so what is taken below
    // is no more than what was found to be there.
    const GLevelConfiguration* config = configuration.get();
    const f32 materialsCost = type->getBuildMaterialsCost(config);
    const s32 workersCost = type->getBuildWorkersCost(config);
    startOperation(this, place, EBO_CONSTRUCTION,
                   new GConstructionOperation(this, place, newType.get(), cargosNode.get(), templatesOf(this),
                                              pathTo(this, place), materialsCost, workersCost));
    // The cost is widened to 64 bits before its sign is turned, so the negation cannot overflow.
    // With 5 free workers and a cost of 2, 3 stay free.
    freeWorkers = addSaturated(freeWorkers, -static_cast<s64>(workersCost));
    money -= type->cost;
    materials -= materialsCost;
    // The totals are renewed after the type and the stocks have changed and before the message
    // goes up, so that its receivers read the new figures.
    recalculate();
    postUp(new GLevelChangedMessage());
    return true;
}

bool GGameLevelScene::build(GBuildingNode* place, const GBuildingType* type)
{
    if (!cargosNode || !place || isBuilt(place) || !type || !canBuild(type) || !place->isOwnedByThePlayer() ||
        isBusy(place))
        return false;
    return startConstruction(place, type);
}

// The next level is found through the name stored in the present type; if the catalogue has no
// such type, the building cannot be upgraded and nothing changes. The price is the full cost of
// the next type, with nothing taken off for the level already built.
bool GGameLevelScene::upgradeBuilding(GBuildingNode* building)
{
    if (!building || !isBuilt(building) || !building->isOperational() || isBusy(building) || !catalogue)
        return false;
    const GBuildingType* next = catalogue->findType(building->getBuildingType()->nextLevelName);
    if (!next || !canBuild(next))
        return false;
    return startConstruction(building, next);
}

bool GGameLevelScene::destroyBuilding(GBuildingNode* building)
{
    if (!ownedByPlayer(building) || !isBuilt(building) || isBusy(building))
        return false;
    // The plain place type is looked up before anything is changed, so a catalogue without it
    // leaves the building as it was.
    const GBuildingType* place = catalogue ? catalogue->findType(commandNames().buildingPlace) : nullptr;
    if (!place) {
        CEngineLog::Instance().log("No BuildingPlace type in the building catalogue to demolish to",
                                   nameOf(building).c_str(), ELS_ERROR);
        return false;
    }
    // The old type is held here because setBuildingType replaces it further down, while its name
    // is still needed to find the buildings it served.
    const CSharedRef<const GBuildingType> type = CSharedRef<const GBuildingType>::share(building->getBuildingType());
    building->saveState();
    building->cancelSale();
    // The operation is created while the building still has its old type; the type is exchanged
    // only afterwards.
    startOperation(this, building, EBO_DEMOLITION,
                   new GDestroyOperation(this, building, cargosNode.get(), templatesOf(this), pathTo(this, building)));
    freeWorkers = addSaturated(freeWorkers, -static_cast<s64>(type->getDestroyWorkersCost(configuration.get())));
    // Buildings served by this one lose their server first. The claims below come after the type
    // change, so they are made when this building is already an empty place.
    for (const CSharedRef<GBuildingNode>& other : buildings)
        if (other->getServer(type->name) == building)
            other->setServer(type->name, nullptr);
    building->setBuildingType(place, false);
    for (const CSharedRef<GBuildingNode>& other : buildings)
        other->claimServedBuildings();
    // The demolished provider must no longer count.
    refreshServiceLists();
    // This relies on the service lists just refreshed: with the old lists the demolished provider
    // would still seem to be on offer.
    dropUnservedRequests();
    recalculate();
    postUp(new GLevelChangedMessage());
    return true;
}

// The condition does two things: it must match the building's present one, and it selects the
// operation and its costs. A repair asked of a dirty building is therefore refused.
bool GGameLevelScene::startWork(GBuildingNode* building, s32 condition)
{
    if (!ownedByPlayer(building) || !isBuilt(building) || building->getCondition() != condition || isBusy(building))
        return false;
    const GBuildingType* type = building->getBuildingType();
    const GLevelConfiguration* config = configuration.get();
    // Restoring is charged like building, in materials, workers and money. Repairing and cleaning
    // share the repair costs and take no money.
    const bool restoring = condition == EBC_UNFINISHED;
    const f32 materialsCost = restoring ? type->getBuildMaterialsCost(config) : type->getRepairMaterialsCost(config);
    const s32 workersCost = restoring ? type->getBuildWorkersCost(config) : type->getRepairWorkersCost(config);
    // A special place is restored at its building costs: the menu asks for
    // its Cost in hand, so the restoration pays it.
    const f32 moneyCost = restoring ? type->cost : 0.f;
    BaseNode* cargos = cargosNode.get();
    TemplateCollectionNode* templates = templatesOf(this);
    GLevelPath* path = pathTo(this, building);
    GBuildingOperation* operation = nullptr;
    if (condition == EBC_BROKEN)
        operation = new GRepairOperation(this, building, cargos, templates, path, materialsCost, workersCost);
    else if (condition == EBC_DIRTY)
        operation = new GCleanOperation(this, building, cargos, templates, path, materialsCost, workersCost);
    else
        operation = new GRestoreOperation(this, building, cargos, templates, path, materialsCost, workersCost);
    startOperation(this, building, EBO_WORK, operation);
    // The condition is cleared when the work starts, not when it ends. A repeated command then
    // fails on the condition as well as on the recorded operation.
    building->setCondition(EBC_NONE);
    freeWorkers = addSaturated(freeWorkers, -static_cast<s64>(workersCost));
    materials -= materialsCost;
    money -= moneyCost;
    if (condition == EBC_DIRTY)
        recalculate();
    postUp(new GLevelChangedMessage());
    return true;
}

bool GGameLevelScene::repairBuilding(GBuildingNode* building)
{
    return startWork(building, EBC_BROKEN);
}

bool GGameLevelScene::cleanBuilding(GBuildingNode* building)
{
    return startWork(building, EBC_DIRTY);
}

bool GGameLevelScene::restoreBuilding(GBuildingNode* building)
{
    return startWork(building, EBC_UNFINISHED);
}

// Conditions above EBC_UNFINISHED are requests, and the condition's number is also the number of
// the service wanted. It is compared directly with providedService, so the two sets of numbers
// must stay in step.
bool GGameLevelScene::serveRequest(GBuildingNode* building)
{
    if (!ownedByPlayer(building) || building->getCondition() <= EBC_UNFINISHED || isBusy(building))
        return false;
    const s32 service = building->getCondition();
    GBuildingNode* provider = nullptr;
    // The first idle provider in list order is taken, whatever its distance. If all of them are at
    // work the command fails and the request stays open.
    for (const CSharedRef<GBuildingNode>& candidate : buildings) {
        if (candidate->isOwnedByThePlayer() && isBuilt(candidate.get()) &&
            candidate->getOperationState() == EBO_NONE && !isBusy(candidate.get()) &&
            candidate->getBuildingType()->providedService == service) {
            provider = candidate.get();
            break;
        }
    }
    if (!provider)
        return false;
    TemplateCollectionNode* templates = templatesOf(this);
    startOperation(this, provider, EBO_SERVING, new GServeOperation(this, provider, templates));
    // For a cafe order the asking building gets an operation of its own besides the provider's.
    // Other services occupy the provider alone.
    if (service == EBC_CAFE_ORDER)
        startOperation(this, building, EBO_WORK,
                       new GRequestProgressOperation(this, building, cargosNode.get(), templates,
                                                     pathTo(this, building)));
    // Clearing the condition closes the request, and it has to happen before the lists are
    // refreshed so that they no longer see it.
    building->setCondition(EBC_NONE);
    refreshServiceLists();
    postUp(new GLevelChangedMessage());
    return true;
}

bool GGameLevelScene::startFeature(GBuildingNode* building, u32 featureIndex)
{
    if (!ownedByPlayer(building) || !building->isFeatureUnlocked(featureIndex) ||
        building->getFeatureState(featureIndex) != 0)
        return false;
    const GBuildingType* type = building->getBuildingType();
    // The index comes from the caller and is used on activeFeatures below, so it must lie within
    // the list.
    if (featureIndex >= type->activeFeatures.size())
        return false;
    // A special place runs its feature as an operation and so must be idle. Elsewhere the feature
    // is switched on at once, which is possible even while the building has an operation.
    const bool asOperation = type->isSpecialPlace();
    if (asOperation && isBusy(building))
        return false;
    const f32 cost = type->activeFeatures[featureIndex].moneyCost;
    if (asOperation)
        startOperation(this, building, EBO_FEATURE,
                       new GFeatureOperation(this, building, cargosNode.get(), templatesOf(this), featureIndex));
    else
        building->activateFeature(featureIndex);
    money -= cost;
    recalculate();
    building->updateSound();
    postUp(new GLevelChangedMessage());
    return true;
}

} // namespace quorvane

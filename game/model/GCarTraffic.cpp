/*
 * Sends neutral cars along the level's car paths and makes them hurry near obstacles. The
 * constructor turns each usable path into a spawner with a countdown, and update runs the
 * countdowns and has spawnCar clone a car from a template and start it on the path. Cars are
 * followed through the cars list, which addCar and removeCar maintain. Within one update the order
 * is spawning, marking cars near an obstacle, then counting down hurry times and playing sounds.
 */
#include "game/model/GCarTraffic.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CRandom.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateCollectionNode.h"
#include "game/model/GCue.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GSoundCueNames.h"
#include "game/nodes/GCarNode.h"

#include <cmath>

namespace quorvane {

using namespace corvado;

GCarTraffic::GCarTraffic(GGameLevelScene* owner, BaseNode* carsParentNode)
    : firstUpdate(true), level(owner), carsParent(carsParentNode), drivenMs(0)
{
    GLevelPaths* paths = level ? level->getLevelPaths() : nullptr;
    if (!paths)
        return;
    const std::vector<GLevelPath*> found = paths->getCarPathsFor(CStringId("NeutralCar"));
    // Without a parent no spawner is made; the warning appears only when there were paths to drive
    // on.
    if (!carsParent) {
        if (!found.empty())
            CEngineLog::Instance().log("The neutral cars have no parent node; no car drives", ELS_WARNING);
        return;
    }
    CRandom& random = CRandom::Instance();
    for (GLevelPath* path : found) {
        const u32 maximum = static_cast<u32>(path->time.second);
        // The first wait is drawn from 0 up to the maximum, not from the minimum, so the paths do
        // not all start together. A maximum of 0 would make the remainder a division by zero.
        const s32 countdown = maximum != 0 ? static_cast<s32>(random.next() % maximum) : 0;
        // A car on a path of one point could never end its walk.
        if (path->cars.size() > 0 && (path->time.first != 0 || path->time.second != 0) && path->points.size() >= 2)
            spawners.push_back({CSharedRef<GLevelPath>::share(path), countdown, 0});
    }
}

GCarTraffic::~GCarTraffic() = default;

void GCarTraffic::addCar(GPathMovableNode* car, bool obstacle)
{
    if (!car)
        return;
    // soundDone set from the start means the car stays silent: so it is for every obstacle and, by
    // a random bit, for some of the others.
    const bool soundDone = obstacle || (CRandom::Instance().next() & 1) != 0;
    // The speed at this call is kept as baseSpeed, which update gives back when a hurry ends.
    cars.push_back({obstacle, car->speed, ECS_DRIVING, 0.f, soundDone, car->getPosition(), car});
}

void GCarTraffic::removeCar(GPathMovableNode* car)
{
    for (auto record = cars.begin(); record != cars.end(); ++record) {
        if (record->node == car) {
            // The erase invalidates the iterator, so the method must return here. A car that is
            // not listed changes nothing.
            cars.erase(record);
            return;
        }
    }
}

GPathMovableNode* GCarTraffic::spawnCar(SSpawner& spawner)
{
    const GLevelPath& path = *spawner.path;
    const u32 n = path.cars.size();
    if (n == 0 || !carsParent)
        return nullptr;
    CRandom& random = CRandom::Instance();
    s32 choice = 0;
    // A draw equal to the last choice is replaced by index n - 1: with 3 cars and car 1 sent last,
    // a draw of 1 becomes 2. A single car needs no draw.
    if (n >= 2) {
        choice = static_cast<s32>(random.nextRange(0, n - 1));
        if (choice == spawner.lastCar)
            choice = static_cast<s32>(n - 1);
    }
    // Stored before the template lookup, so a choice whose template is missing still counts as the
    // last one.
    spawner.lastCar = choice;
    SceneManager* manager = carsParent->getSceneManager();
    TemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
    const BaseNode* found = templates ? templates->findTemplate(path.cars[choice]) : nullptr;
    if (!found || !found->isKindOf(GCarNode::typeId))
        return nullptr;
    auto* car = static_cast<GPathMovableNode*>(found->clone(carsParent, manager));
    car->setVisible(true);
    car->setCarTraffic(this, false);
    core::array<core::vector2df> points;
    for (u32 i = 0; i < path.points.size(); ++i)
        points.push_back(core::vector2df(path.points[i].x, path.points[i].y));
    // A random whole number below 10 is added to 70, so that cars on one path do not all move
    // alike.
    car->speed = 70.f + static_cast<f32>(random.next() % 10);
    car->start(points, CStringId(), false, false);
    return car;
}

void GCarTraffic::update(u32 elapsedMs)
{
    drivenMs += elapsedMs;
    // A car's end may release the last other reference.
    const CSharedRef<GCarTraffic> self = CSharedRef<GCarTraffic>::share(this);
    CRandom& random = CRandom::Instance();
    if (firstUpdate) {
        firstUpdate = false;
        for (SSpawner& spawner : spawners) {
            if (random.nextMT() & 1)
                continue;
            const CSharedRef<GPathMovableNode> car = CSharedRef<GPathMovableNode>::share(spawnCar(spawner));
            // Moves the new car ahead by a random multiple of this step, so the level opens with
            // cars already under way: 16 ms times 200 is 3200 ms. The reference keeps the car
            // alive should so long a step end its walk.
            if (car)
                car->updateMovement(elapsedMs * random.nextRange(0, 510));
        }
    }
    for (SSpawner& spawner : spawners) {
        spawner.countdown -= static_cast<s32>(elapsedMs);
        if (spawner.countdown >= 1)
            continue;
        const SIntPair time = spawner.path->time;
        // With times of 3000 and 8000 the next wait is 3000 to 7999 ms. Equal times skip the
        // remainder, which would divide by zero. The wait is renewed before spawning, so a failed
        // spawn is not tried again on the next step.
        spawner.countdown =
            time.first != time.second
                ? time.first + static_cast<s32>(random.next() % static_cast<u32>(time.second - time.first))
                : time.first;
        spawnCar(spawner);
    }
    // Both cars' present positions: a car that stays near a bus keeps hurrying.
    for (const SCar& obstacle : cars) {
        if (!obstacle.obstacle)
            continue;
        const core::vector3df at = obstacle.node->getPosition();
        for (SCar& other : cars) {
            if (other.obstacle)
                continue;
            const core::vector3df near = other.node->getPosition();
            // Both distances must be under their limits: a car 30 across and 10 down hurries, one
            // exactly 35 across does not. Each step spent near refills the full hurry time.
            if (std::fabs(near.X - at.X) < 35.f && std::fabs(near.Y - at.Y) < 16.f) {
                other.state = ECS_HURRYING;
                other.hurryTime = hurryMs;
                other.node->speed = hurrySpeed;
            }
        }
    }
    // Runs after the marking, so a car marked in this step already loses elapsedMs from its hurry
    // time.
    for (SCar& car : cars) {
        car.lastPosition = car.node->getPosition();
        if (car.state == ECS_HURRYING) {
            car.hurryTime -= static_cast<f32>(elapsedMs);
            // A hurry time of exactly 0 still counts as hurrying; the speed returns on the step
            // that takes it below 0.
            if (car.hurryTime < 0.f) {
                car.hurryTime = 0.f;
                car.state = ECS_DRIVING;
                car.node->speed = car.baseSpeed;
            }
        }
        // The cue plays once per car, on the first step that finds it between X 400 and 600; a car
        // that jumps over the band in one step makes no sound.
        if (!car.soundDone && car.lastPosition.X >= 400.f && car.lastPosition.X <= 600.f) {
            car.soundDone = true;
            playModelCue(soundCueName::gameCar);
        }
    }
}

void GCarTraffic::detachLevel()
{
    // With carsParent null spawnCar answers null, so later updates add no cars, while those still
    // listed keep being handled.
    level = nullptr;
    carsParent = nullptr;
}

} // namespace quorvane

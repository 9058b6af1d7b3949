#pragma once
// The level's neutral car traffic over the level's "CargosNode": each
// "NeutralCar" path releases a car now and then, neutral cars near an
// obstacle (a bus) hurry for a second, and a car crossing the middle of the
// screen may play "GameCar". Counted: the level and the walkers that drive
// in it hold it, so it may outlive its level, which detaches itself before it
// goes. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/Types.h"
#include "game/nodes/GLevelPath.h"
#include "game/nodes/IGCarTraffic.h"

#include <irrlicht/vector3d.h>

#include <vector>

namespace corvado {
class BaseNode;
} // namespace corvado

namespace quorvane {

class GGameLevelScene;

class GCarTraffic : public IGCarTraffic {
public:
    static constexpr corvado::f32 hurrySpeed = 160.f;
    static constexpr corvado::f32 hurryMs = 1000.f;

    // Both lent; either may be null. The spawners come from the level's
    // "NeutralCar" paths.
    GCarTraffic(GGameLevelScene* owner, corvado::BaseNode* carsParentNode);
    ~GCarTraffic() override;
    GCarTraffic(const GCarTraffic&) = delete;
    GCarTraffic& operator=(const GCarTraffic&) = delete;

    // One level-clock step; it runs while the level is paused too.
    void update(corvado::u32 elapsedMs);
    // The time the traffic has been driven, ms.
    corvado::u64 getDrivenMs() const { return drivenMs; }

    void addCar(GPathMovableNode* car, bool obstacle) override;
    void removeCar(GPathMovableNode* car) override;

    // The level's teardown: neither the level nor the cars' parent is
    // reached any more.
    void detachLevel();
    GGameLevelScene* getLevel() const { return level; }
    corvado::BaseNode* getCarsParent() const { return carsParent; }

    struct SSpawner {
        corvado::CSharedRef<GLevelPath> path;
        corvado::s32 countdown;
        corvado::s32 lastCar;
    };
    enum ECarState : corvado::s32 { ECS_DRIVING = 1, ECS_HURRYING = 2 };
    struct SCar {
        bool obstacle;
        corvado::f32 baseSpeed;
        corvado::s32 state; // ECarState
        corvado::f32 hurryTime;
        bool soundDone;
        corvado::core::vector3df lastPosition;
        GPathMovableNode* node;
    };
    const std::vector<SSpawner>& getSpawners() const { return spawners; }
    const std::vector<SCar>& getCars() const { return cars; }

    // A car on the spawner (null: none made).
    GPathMovableNode* spawnCar(SSpawner& spawner);

private:
    bool firstUpdate;
    GGameLevelScene* level;
    corvado::BaseNode* carsParent;
    std::vector<SSpawner> spawners;
    std::vector<SCar> cars;
    corvado::u64 drivenMs;
};

} // namespace quorvane

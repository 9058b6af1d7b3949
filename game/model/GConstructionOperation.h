#pragma once
// Construction of a new building on an empty place, or the upgrade of a
// working one: a helicopter brings the cargo, a bus the workers, the
// construction picture plays its states over the building while a bar fills,
// and an upgrade may close with the new star flying in. Three sub-machines
// (helicopter, bus, construction picture) run side by side; their waiting
// states are left by the end messages of the nodes they play, matched to the
// state that waits for them. Main thread only.
#include "game/model/GBuildingOperation.h"
#include "game/model/GBuildingType.h"
#include "game/nodes/GLevelPath.h"

#include <irrlicht/vector3d.h>

namespace corvado {
class BaseProgressBarNode;
class CEventNodeChildStateEnded;
class CEventNodeChildrenStateEnded;
class CMessageMap;
class SoundCue;
} // namespace corvado

namespace quorvane {

class GBuildingNode;
class GPathMovableNode;

// Where the helicopter or the bus stands; both machines count in one
// numbering, which the end tables share (the bus uses 0 to 3 and 10 to 12).
enum EVehicleState : corvado::s32 {
    EVS_NONE = 0,             // no vehicle (yet)
    EVS_MOVING_TO = 1,        // flying in ("MovingTo"); the bus drives its path
    EVS_LAST_SEGMENT = 2,     // the bus: its last segment, its leaving animation started
    EVS_ARRIVED = 3,
    EVS_BEFORE_UNLOADING = 4, // the direction + "_BeforeUnloading" plays
    EVS_BEFORE_UNLOADED = 5,
    EVS_UNLOADING = 6,        // the direction + "_Unloading" plays
    EVS_UNLOADED = 7,         // from here on the vehicle counts as delivered
    EVS_AFTER_UNLOADING = 8,  // the direction + "_AfterUnloading" plays; the cargo handed over
    EVS_AFTER_UNLOADED = 9,
    EVS_MOVING_FROM = 10,     // flying out ("MovingFrom"); the bus waits for its leaving animation
    EVS_LEAVING = 11,         // leaving: also at once without a bus, and on a cancel
    EVS_GONE = 12,
};

// Where the construction picture stands.
enum EConstructionPictureState : corvado::s32 {
    ECP_NONE = 0,
    ECP_PRE_BUILD1 = 1, // "PreBuild1" plays
    ECP_PRE_BUILT1 = 2,
    ECP_PRE_BUILD2 = 3, // "PreBuild2" plays, the building's pictures hidden
    ECP_PRE_BUILT2 = 4,
    ECP_WAITING = 5,    // "Build" plays; waiting for the deliveries
    ECP_WORKING = 6,    // the work time runs while both are delivered
    ECP_WORK_DONE = 7,
    ECP_POST_BUILD1 = 8, // "PostBuild1" plays, the cargo gone
    ECP_POST_BUILT1 = 9,
    ECP_POST_BUILD2 = 10, // "PostBuild2" plays, the new picture shown
    ECP_POST_BUILT2 = 11,
    ECP_FINISHED = 13,    // completed, cancelled, or no construction picture
};

// How the construction ends.
enum EConstructionFinishState : corvado::s32 {
    EFN_RUNNING = 0,
    EFN_STAR_EFFECT = 1, // the level star plays "Activate"
    EFN_DONE = 2,
};

class GConstructionOperation : public GBuildingOperation {
public:
    // All lent but path (counted); cargosNode, templates and path may be null.
    // The building already has newType.
    GConstructionOperation(GGameLevelScene* owner, GBuildingNode* place, GBuildingType* type,
                           corvado::BaseNode* cargos, corvado::TemplateCollectionNode* templates, GLevelPath* busPath,
                           corvado::f32 materialsTaken, corvado::s32 workersTaken);
    ~GConstructionOperation() override;

    static const corvado::CMessageMap& getMessageMap();
    bool handleMessage(corvado::CEvent* msg) override { return handleWithMap(getMessageMap(), msg); }

    corvado::f32 getProgress() const override;
    bool update(corvado::u32 elapsedMs) override;
    void finish() override;

    bool onChildStateEnded(corvado::CEventNodeChildStateEnded* msg);
    bool onChildrenStateEnded(corvado::CEventNodeChildrenStateEnded* msg);

    // The approach line through the building's target point, by screen band.
    void setupHelicopterFlight();
    // Visible on every child of node but "Selector", "SmileIcon" and "WorkersText".
    static void setPictureVisible(corvado::BaseNode* node, bool visible);

    // For the tests and the play scene.
    corvado::BaseNode* getHelicopter() const { return helicopter.get(); }
    GPathMovableNode* getBus() const;
    corvado::BaseNode* getConstruction() const { return construction.get(); }
    corvado::BaseNode* getLevelStar() const { return levelStar.get(); }
    const corvado::core::stringc& getDirectionName() const { return directionName; }
    corvado::s32 getHelicopterState() const { return helicopterState; }
    corvado::s32 getBusState() const { return busState; }
    corvado::s32 getConstructionState() const { return constructionState; }
    corvado::s32 getFinishState() const { return finishState; }
    corvado::f32 getElapsed() const { return elapsed; }
    // The approach's points: start, target, exit.
    const corvado::core::vector3df& getFlightStart() const { return flightStart; }
    const corvado::core::vector3df& getFlightTarget() const { return flightTarget; }
    const corvado::core::vector3df& getFlightExit() const { return flightExit; }

    // Approach case 0 to 3 for a target point and a random draw.
    static corvado::s32 approachCase(corvado::f32 x, corvado::f32 y, corvado::u32 draw);

private:
    void updateHelicopter();
    void updateBus(corvado::u32 elapsedMs);
    void updateConstruction(corvado::u32 elapsedMs);
    void complete();
    void endStarEffect();
    bool delivered() const { return helicopterState >= EVS_UNLOADED && busState >= EVS_UNLOADED; }
    // An end message (by its index in the machine's table) leaves the state
    // that waits for it; one that comes early is kept in early and taken by
    // takeEarly when the machine gets there; a late one changes nothing.
    void takeEnd(corvado::s32& state, corvado::u32& early, const corvado::s32* waits, const corvado::s32* next,
                 corvado::u32 end);
    void takeEarly(corvado::s32& state, corvado::u32& early, const corvado::s32* waits, const corvado::s32* next,
                   corvado::u32 count);
    // Plays name on the construction picture's children; without a picture
    // the end is taken at once.
    void playOnConstruction(const char* name, corvado::u32 end);
    void showWorkers();

    GGameLevelScene* level;
    corvado::BaseNode* cargosNode;
    corvado::CSharedRef<GBuildingNode> building;
    corvado::CSharedRef<GBuildingType> newType;
    corvado::CSharedRef<corvado::BaseNode> helicopter;
    corvado::core::stringc directionName;
    corvado::CSharedRef<corvado::BaseNode> cargo;
    corvado::CSharedRef<corvado::BaseNode> bus;
    corvado::CSharedRef<GLevelPath> path;
    corvado::CSharedRef<corvado::BaseNode> construction;
    corvado::CSharedRef<corvado::BaseNode> progressBar;
    corvado::CSharedRef<corvado::BaseNode> levelStar;
    corvado::CSharedRef<corvado::SoundCue> helicopterCue;
    corvado::s32 helicopterState;
    corvado::s32 busState;
    corvado::s32 constructionState;
    corvado::s32 finishState;
    corvado::f32 materials;
    corvado::s32 workers;
    corvado::f32 elapsed;
    corvado::f32 total;
    corvado::u32 helicopterEarly;
    corvado::u32 busEarly;
    corvado::u32 constructionEarly;
    bool cancelled;
    corvado::core::vector3df flightStart;
    corvado::core::vector3df flightTarget;
    corvado::core::vector3df flightExit;
};

} // namespace quorvane

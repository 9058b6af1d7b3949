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
    bool delivered() const { return helicopterState >= 7 && busState >= 7; }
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

#pragma once
// The building operations a bus of workers serves: cleaning and repair (the
// workers operations), restoration, demolition and the wait for a service.
// The bus drives a level path to the building, the building shows its
// workers, a bar over it fills while the work runs, and the bus leaves.
// Main thread only.
#include "game/model/GBuildingOperation.h"
#include "game/model/GBuildingType.h"
#include "game/nodes/GLevelPath.h"

namespace corvado {
class CEventNodeChildStateEnded;
class CMessageMap;
} // namespace corvado

namespace quorvane {

class GBuildingNode;
class GPathMovableNode;

// Where a bus operation stands. The work time runs from EBS_ARRIVED until
// it is used up, whatever the bus does meanwhile; the service wait instead
// counts down in EBS_WORKING and sends its bus back in EBS_SERVED.
enum EBusOperationState : corvado::s32 {
    EBS_NO_BUS = 0,      // a usable path but no "Bus" template (left at once: counts as arrived)
    EBS_DRIVING_TO = 1,  // the bus drives to the building
    EBS_ARRIVED = 2,     // the bus arrived, or there is none
    EBS_WORKING = 3,     // the work is shown on the building
    EBS_SERVED = 4,      // still working; the bus may leave (the service wait: the service received)
    EBS_BUS_LEAVING = 5, // the bus plays its leaving animation (the service wait: drives back)
    EBS_BUS_GONE = 6,    // the bus is gone or leaving
    EBS_FINISHED = 7,    // finished or cancelled: update answers false
};

// What the five share: the bus, the bar, the state machine and the end
// message.
class GBusOperation : public GBuildingOperation {
public:
    // The bus moves, then one step of the state machine; false once finished.
    bool update(corvado::u32 elapsedMs) final;

    static const corvado::CMessageMap& getMessageMap();
    bool handleMessage(corvado::CEvent* msg) override { return handleWithMap(getMessageMap(), msg); }

    // The bus's "MovingTo" (it reached the building): EBS_ARRIVED; its
    // "MovingFrom" (left or back): EBS_BUS_GONE. Only the state that waits for an end takes it.
    bool onChildStateEnded(corvado::CEventNodeChildStateEnded* msg);

    corvado::s32 getState() const { return state; }
    GPathMovableNode* getBus() const;
    corvado::BaseNode* getProgressBar() const { return progressBar.get(); }

protected:
    // The vehicle's speed, whether it drives in the car traffic (and plays
    // the cue "Bus").
    GBusOperation(GGameLevelScene* owner, GBuildingNode* place, corvado::BaseNode* cargos,
                  corvado::TemplateCollectionNode* templates, GLevelPath* busPath, corvado::f32 busSpeed,
                  bool inTraffic);
    ~GBusOperation() override;

    // One step after the bus moved. By default the workers' machine: the
    // work starts once the bus arrived, the bus leaves while it runs, and
    // doWork runs in every state from EBS_ARRIVED to EBS_BUS_GONE.
    virtual void step(corvado::u32 elapsedMs);
    virtual void startWork() {}
    virtual void doWork(corvado::u32 /*elapsedMs*/) {}
    // The work is used up: EBS_FINISHED and the bar goes.
    void endWork();
    void stepBus();
    void setBarValue(corvado::f32 value);
    void dropBar();
    void dropBus();
    // The bus, when there is one, starts on the path's points.
    void startBus(corvado::CStringId endValue, bool keepOrder);
    bool startedWithoutBus() const { return !bus; }
    bool hasFocus() const;
    corvado::s32 settingIndex() const;

    GGameLevelScene* level;
    corvado::BaseNode* cargosNode;
    corvado::CSharedRef<GBuildingNode> building;
    corvado::CSharedRef<const GBuildingType> type;
    corvado::CSharedRef<corvado::BaseNode> progressBar;
    corvado::CSharedRef<corvado::BaseNode> bus;
    corvado::CSharedRef<GLevelPath> path;
    corvado::s32 state;

private:
    bool busLeftEarly;
};

class GWorkersOperation : public GBusOperation {
public:
    corvado::f32 getProgress() const override;
    void finish() override;

    virtual void onWorkStarted();
    virtual void onWorkDone() = 0;
    virtual void onWorkCancelled() = 0;

    // Abstract: the cleaning and the repair take this constructor as theirs.
    GWorkersOperation(GGameLevelScene* owner, GBuildingNode* place, corvado::BaseNode* cargos,
                      corvado::TemplateCollectionNode* templates, GLevelPath* busPath, corvado::f32 materialsTaken,
                      corvado::s32 workersTaken);

protected:
    void startWork() override;
    void doWork(corvado::u32 elapsedMs) override;

    corvado::f32 materials;
    corvado::s32 workers;
    corvado::f32 duration;
    corvado::f32 elapsed;
};

class GCleanOperation : public GWorkersOperation {
public:
    using GWorkersOperation::GWorkersOperation;
    corvado::s32 getMendedCondition() const override;
    void onWorkDone() override;
    void onWorkCancelled() override;
};

class GRepairOperation : public GWorkersOperation {
public:
    using GWorkersOperation::GWorkersOperation;
    corvado::s32 getMendedCondition() const override;
    void onWorkDone() override;
    void onWorkCancelled() override;
};

class GRestoreOperation : public GBusOperation {
public:
    GRestoreOperation(GGameLevelScene* owner, GBuildingNode* place, corvado::BaseNode* cargos,
                      corvado::TemplateCollectionNode* templates, GLevelPath* busPath, corvado::f32 materialsTaken,
                      corvado::s32 workersTaken);

    corvado::f32 getProgress() const override;
    void finish() override;
    corvado::s32 getMendedCondition() const override;

    // The second key of every KeyFrame of the building's "Restoring" states
    // comes at ms.
    void setRestoringDuration(corvado::s32 ms);
    corvado::f32 getRemaining() const { return remaining; }

private:
    void startWork() override;
    void doWork(corvado::u32 elapsedMs) override;
    void retime();

    corvado::f32 workFactor;
    corvado::f32 materials;
    corvado::s32 workers;
    corvado::f32 remaining;
};

class GDestroyOperation : public GBusOperation {
public:
    GDestroyOperation(GGameLevelScene* owner, GBuildingNode* place, corvado::BaseNode* cargos,
                      corvado::TemplateCollectionNode* templates, GLevelPath* busPath);

    corvado::f32 getProgress() const override;
    void finish() override;

private:
    void startWork() override;
    void doWork(corvado::u32 elapsedMs) override;

    corvado::s32 workers;
    corvado::f32 remaining;
};

// The requesting building's wait while a provider serves it; no cancel.
class GRequestProgressOperation : public GBusOperation {
public:
    GRequestProgressOperation(GGameLevelScene* owner, GBuildingNode* place, corvado::BaseNode* cargos,
                              corvado::TemplateCollectionNode* templates, GLevelPath* busPath);

    corvado::f32 getProgress() const override;
    corvado::s32 getMendedCondition() const override;

private:
    // The countdown starts once the bus arrived; the bus drives back once
    // the service was received.
    void step(corvado::u32 elapsedMs) override;

    corvado::f32 remaining;
};

} // namespace quorvane

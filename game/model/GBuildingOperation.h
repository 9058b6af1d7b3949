#pragma once
// The base of the timed work on a building (construction, demolition, repair,
// serving, features) and of the level's clouds. The level creates an
// operation, holds it (counted) in its list and updates it on every clock
// step until update answers false; the building records it without a
// reference. A message receiver of the game category; the concrete
// operations add the node category and watch the nodes whose end messages
// they wait for. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "engine/core/IEventHandler.h"
#include "engine/core/Types.h"

namespace corvado {
class BaseNode;
class TemplateCollectionNode;
} // namespace corvado

namespace quorvane {

class GBuildingNode;
class GGameLevelScene;
class GGameMessage;

class GBuildingOperation : public corvado::IEventHandler {
public:
    GBuildingOperation() { setEventMask(corvado::EEC_GAME); }
    // Leaves the post-handler lists it joined.
    ~GBuildingOperation() override;

    // 0.0 to 1.0.
    virtual corvado::f32 getProgress() const = 0;
    // One clock step; false: finished, the level releases the operation.
    virtual bool update(corvado::u32 elapsedMs) = 0;
    // Cancels the operation; nothing here.
    virtual void finish() {}
    // The condition the work takes away (EBC_BROKEN for a repair, EBC_DIRTY
    // for a cleaning, EBC_UNFINISHED for a restoration, EBC_WAITING_FOR_SERVICE
    // for a served request); EBC_NONE for any other operation.
    virtual corvado::s32 getMendedCondition() const { return 0; }

    static corvado::CStringId stateIdMovingTo();
    static corvado::CStringId stateIdMovingFrom();
    static corvado::CStringId stateIdBuild();

protected:
    // Joins node's post-handler list until the destructor; node is held so
    // that the list is still there to leave. Null is ignored.
    void watch(corvado::BaseNode* node);
    // A clone of the template named name under parent when the collection has
    // one of the kind (a node type id); null otherwise. The parent holds it.
    static corvado::BaseNode* cloneTemplate(corvado::TemplateCollectionNode* templates, const char* name,
                                            corvado::s32 kind, corvado::BaseNode* parent);
    // A clone of "ProgressBarOverBuilding" (a progress bar) under building,
    // building its own template, shown at 0 of 0 to 1; null without one.
    static corvado::BaseNode* cloneProgressBar(corvado::TemplateCollectionNode* templates, GBuildingNode* building);
    // node leaves its parent (when it has one) and slot forgets it.
    static void detach(corvado::CSharedRef<corvado::BaseNode>& slot);
    // The level's BuildTimeM of this step; 1 without a level or configuration.
    static corvado::f32 buildTimeFactor(const GGameLevelScene* level);
    // The building's previous type back, with its saved condition and
    // features, and its picture.
    static void restorePreviousType(GBuildingNode* building);
    // Sent to the level (and on to its parents when it does not consume it);
    // released either way.
    static void sendToLevel(GGameLevelScene* level, GGameMessage* message);

private:
    corvado::core::array<corvado::CSharedRef<corvado::BaseNode>> watched;
};

} // namespace quorvane

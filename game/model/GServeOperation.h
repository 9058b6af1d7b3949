#pragma once
// Two short operations with a bar over their building: a provider serving a
// service request for a fixed 2000 ms of level time, and a feature of an
// unfinished-place type (Type 3 and above) running while the building keeps
// it active. Neither has a cancel. Main thread only.
#include "game/model/GBuildingOperation.h"
#include "game/model/GBuildingType.h"

namespace quorvane {

class GServeOperation : public GBuildingOperation {
public:
    // ms, whatever the type and BuildTimeM.
    static constexpr corvado::f32 servingTimeMs = 2000.f;

    // All lent; the provider and its type are held.
    GServeOperation(GGameLevelScene* owner, GBuildingNode* provider, corvado::TemplateCollectionNode* templates);
    ~GServeOperation() override;

    corvado::f32 getProgress() const override;
    // Below 0 ms left: EGM_BUILDING (the provider is ready) to the level, false.
    bool update(corvado::u32 elapsedMs) override;

    corvado::BaseNode* getProgressBar() const { return progressBar.get(); }
    corvado::f32 getRemaining() const { return remaining; }

private:
    GGameLevelScene* level;
    corvado::CSharedRef<GBuildingNode> building;
    corvado::CSharedRef<const GBuildingType> type;
    corvado::CSharedRef<corvado::BaseNode> progressBar;
    corvado::f32 remaining;
};

class GFeatureOperation : public GBuildingOperation {
public:
    // All lent; starts the feature on the building.
    GFeatureOperation(GGameLevelScene* owner, GBuildingNode* place, corvado::BaseNode* cargos,
                      corvado::TemplateCollectionNode* templates, corvado::u32 featureIndex);
    ~GFeatureOperation() override;

    corvado::f32 getProgress() const override;
    // Once the building ended the feature: its operation cleared, then
    // EGM_FEATURE_ENDED to the level, false.
    bool update(corvado::u32 elapsedMs) override;

    corvado::BaseNode* getProgressBar() const { return progressBar.get(); }

private:
    GGameLevelScene* level;
    corvado::CSharedRef<GBuildingNode> building;
    corvado::CSharedRef<const GBuildingType> type;
    corvado::CSharedRef<corvado::BaseNode> progressBar;
    corvado::u32 index;
};

} // namespace quorvane

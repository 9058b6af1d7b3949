/*
 * Runs two timed jobs of a building, each with a progress bar made in the constructor. While the
 * work lasts, update refreshes the bar and answers true; at the end it removes the bar, sends the
 * level a message and answers false. Serving counts its own milliseconds down, while a feature
 * leaves the timing to the building and only polls its state.
 */
#include "game/model/GServeOperation.h"

#include "engine/widgets/BaseProgressBarNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessages.h"

namespace quorvane {

using namespace corvado;

namespace {

void showBarValue(BaseNode* bar, f32 value)
{
    if (BaseProgressBarNode* progress = nodeCast<BaseProgressBarNode>(bar))
        progress->setValue(value);
}

} // namespace

// ---- Serving --------------------------------------------------------------------------

GServeOperation::GServeOperation(GGameLevelScene* owner, GBuildingNode* provider, TemplateCollectionNode* templates)
    : level(owner), building(CSharedRef<GBuildingNode>::share(provider)),
      type(CSharedRef<const GBuildingType>::share(provider ? provider->getBuildingType() : nullptr)),
      remaining(servingTimeMs)
{
    setEventMask(getEventMask() | EEC_NODE);
    progressBar = CSharedRef<BaseNode>::share(cloneProgressBar(templates, provider));
}

GServeOperation::~GServeOperation()
{
    detach(progressBar);
}

f32 GServeOperation::getProgress() const
{
    // With 500 ms left this gives (2000 - 500) / 2000 = 0.75; without a type it counts as
    // complete.
    return type ? (servingTimeMs - remaining) / servingTimeMs : 1.f;
}

bool GServeOperation::update(u32 elapsedMs)
{
    remaining -= static_cast<f32>(elapsedMs);
    // Strictly below zero: four steps of 500 ms leave exactly 0 and still answer true, and the
    // next step with any time in it ends the serving.
    if (remaining < 0.f) {
        remaining = 0.f;
        detach(progressBar);
        sendToLevel(level, new GBuildingMessage(building.get(), this));
        return false;
    }
    showBarValue(progressBar.get(), getProgress());
    return true;
}

// ---- Features ---------------------------------------------------------------------------

GFeatureOperation::GFeatureOperation(GGameLevelScene* owner, GBuildingNode* place, BaseNode* cargos,
                                     TemplateCollectionNode* templates, u32 featureIndex)
    : level(owner), building(CSharedRef<GBuildingNode>::share(place)),
      type(CSharedRef<const GBuildingType>::share(place ? place->getBuildingType() : nullptr)), index(featureIndex)
{
    watch(cargos);
    watch(place);
    progressBar = CSharedRef<BaseNode>::share(cloneProgressBar(templates, place));
    if (place)
        place->activateFeature(index);
}

GFeatureOperation::~GFeatureOperation()
{
    detach(progressBar);
}

f32 GFeatureOperation::getProgress() const
{
    // The building's figure runs the other way, so it is turned round: 0.25 there shows as 0.75
    // here.
    return building ? 1.f - building->getFeatureProgress(index) : 0.f;
}

bool GFeatureOperation::update(u32)
{
    // Without a building there is nothing to poll, so the operation ends with no message.
    if (!building)
        return false;
    if (building->getFeatureState(index) == 1) {
        showBarValue(progressBar.get(), getProgress());
        return true;
    }
    detach(progressBar);
    // Cleared before the report: the level recalculates with the building idle.
    building->setOperation(EBO_NONE, nullptr);
    sendToLevel(level, new GFeatureEndedMessage(building.get(), static_cast<s32>(index)));
    return false;
}

} // namespace quorvane

// The building node's active features: their runs, boosts, recharging and icons.
#include "game/model/GBuildingNode.h"

#include "engine/core/CKeepAlive.h"
#include "engine/core/TextUtils.h"
#include "game/model/GBuildingNodeDetail.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessages.h"
#include "game/model/GNumbers.h"

#include <cmath>

namespace quorvane {

using namespace corvado;
using namespace buildingnodedetail;

namespace {

// "Feature" + (index + 1) + suffix.
CStringId featureStateName(u32 index, const c8* suffix)
{
    // The index counts from zero but the names count from one, so index 0 with the suffix "Stop"
    // gives "Feature1Stop".
    const core::stringc name = core::stringc("Feature") + core::stringc(index + 1) + suffix;
    return CStringId(name.c_str());
}

} // namespace

// An index without a record reads as recharging, so a caller that waits for idle does not treat a
// missing feature as ready to run.
s32 GBuildingNode::getFeatureState(u32 index) const
{
    return index < featureStates.size() ? featureStates[index].state : EFS_RECHARGING;
}

// Runs down from 1 to 0 while the feature is active, then up from 0 to 1 while it recharges; idle
// and unknown indices give 1. With a duration of 8000 and 2000 left the result is 0.25; with a
// recharge of 20000 and 5000 left it is 0.75. A time of zero gives 0 instead of a division by
// zero.
f32 GBuildingNode::getFeatureProgress(u32 index) const
{
    if (index >= featureStates.size() || index >= buildingType->activeFeatures.size())
        return 1.f;
    const SBuildingFeatureState& record = featureStates[index];
    const GBuildingFeature& feature = buildingType->activeFeatures[index];
    if (record.state == EFS_ACTIVE)
        return feature.durationTime > 0 ? static_cast<f32>(record.timeLeftMs) / feature.durationTime : 0.f;
    if (record.state == EFS_RECHARGING)
        return feature.rechargeTime > 0 ? 1.f - static_cast<f32>(record.timeLeftMs) / feature.rechargeTime : 0.f;
    return 1.f;
}

bool GBuildingNode::isFeatureUnlocked(u32 index) const
{
    // The level configuration is only tested for presence; the answer itself comes from the
    // upgrade effects, looked up by type name and feature index.
    if (index >= buildingType->activeFeatures.size() || !level || !level->getUpgradeEffects() ||
        !level->getLevelConfiguration())
        return false;
    return level->getUpgradeEffects()->isFeatureAllowed(buildingType->name, index);
}

// Starts a run only from idle, so a request during a run or a recharge changes nothing. The unlock
// state is not consulted here.
void GBuildingNode::activateFeature(u32 index)
{
    if (index >= featureStates.size() || index >= buildingType->activeFeatures.size() ||
        featureStates[index].state != EFS_IDLE)
        return;
    const GBuildingFeature& feature = buildingType->activeFeatures[index];
    SBuildingFeatureState& record = featureStates[index];
    record.state = EFS_ACTIVE;
    record.timeLeftMs = feature.durationTime;
    record.boosting = false;
    // linear_search gives -1 when the type is absent. The first boost falls due after a quarter of
    // the duration and later ones after a third. For 12000 ms that is just past 3000, 7000 and
    // 11000, and updateFeatures sends a last one when the run ends: four payments, matching the
    // quarter in getBoostAmount.
    if (feature.featureTypes.linear_search(names().boostIncome) >= 0) {
        record.boosting = true;
        record.boostCountdownMs = feature.durationTime / 4;
    }
    setChildrenState(featureStateName(index, ""), nullptr);
    // featureIcon answers every index other than 0 with the second icon, so this bound keeps a
    // third feature from switching that icon to active.
    if (index < 2)
        if (BaseNode* icon = featureIcon(index))
            icon->setChildrenState(names().active, nullptr);
}

// One payment is a quarter of the boosted income for the guests served at that moment: 20 guests
// at 8 each give 40. The guests are counted anew for each payment, so the four can differ.
f32 GBuildingNode::getBoostAmount() const
{
    return static_cast<f32>(getServedGuests(buildingType.get())) * buildingType->serveBoostedIncome * 0.25f;
}

// Lets callers pass a newly created message inline. Without a level there is no receiver, so the
// creation reference is released here and the message does not leak.
void GBuildingNode::sendToLevel(GGameMessage* message)
{
    if (level)
        sendGameMessage(level, message);
    else
        message->drop();
}

// Advances each running or recharging feature by one tick: active turns to recharging, recharging
// to idle, and the icon is redrawn from the result.
void GBuildingNode::updateFeatures(s32 elapsedMs)
{
    // While the building is not operational the timers stand still; a run or recharge continues
    // later from where it stopped.
    if (!level || !levelConfiguration || !isOperational())
        return;
    // A message's handling may change the building's type and records.
    const CKeepAlive self(this);
    for (u32 i = 0; i < featureStates.size(); ++i) {
        if (featureStates[i].state == EFS_IDLE || i >= buildingType->activeFeatures.size())
            continue;
        // A copy, not a reference: the durations are still needed after messages whose handling
        // may replace the type that owns this array.
        const GBuildingFeature feature = buildingType->activeFeatures[i];
        if (featureStates[i].state == EFS_ACTIVE && featureStates[i].boosting) {
            featureStates[i].boostCountdownMs -= elapsedMs;
            // The test is strict, so a countdown that lands exactly on 0 pays on the next tick.
            // The overshoot is dropped when the next third is set.
            if (featureStates[i].boostCountdownMs < 0) {
                featureStates[i].boostCountdownMs = feature.durationTime / 3;
                sendToLevel(new GBuildingIncomeMessage(this, getBoostAmount()));
                // The handler may have removed or stopped this feature. Its record is then left
                // alone for the rest of the tick.
                if (i >= featureStates.size() || featureStates[i].state != EFS_ACTIVE)
                    continue;
            }
        }
        // Taken only after the boost message, because a reference held across it could point into
        // a replaced array.
        SBuildingFeatureState& record = featureStates[i];
        record.timeLeftMs -= elapsedMs;
        f32 progress = 0.f;
        if (record.timeLeftMs > 0) {
            progress = getFeatureProgress(i);
        } else if (record.state == EFS_ACTIVE) {
            // Read before any message goes out, since the record may not outlive them. The flag in
            // the record itself stays set during recharging, so it means something only together
            // with EFS_ACTIVE.
            const bool boosting = record.boosting;
            record.state = EFS_RECHARGING;
            record.timeLeftMs = feature.rechargeTime;
            setChildrenState(featureStateName(i, "Stop"), nullptr);
            stopSound();
            if (BaseNode* icon = featureIcon(i))
                icon->setChildrenState(names().recharging, nullptr);
            // The closing payment of a boosted run. The record already says recharging, so a
            // handler sees the run as over.
            if (boosting)
                sendToLevel(new GBuildingIncomeMessage(this, getBoostAmount()));
            // A feature run as an operation is reported by that operation.
            if (!(operationState == EBO_FEATURE && buildingType->isSpecialPlace()))
                sendToLevel(new GFeatureEndedMessage(this, static_cast<s32>(i)));
            progress = 0.f;
        } else {
            // Removes the overshoot of the last tick, so an idle record holds exactly 0.
            record.timeLeftMs = 0;
            record.state = EFS_IDLE;
            if (BaseNode* icon = featureIcon(i))
                icon->setChildrenState(names().ready, nullptr);
            sendToLevel(new GBuildingMessage(this));
            progress = 1.f;
        }
        // Uses the local progress and a fresh icon lookup instead of the record, which the
        // messages above may have invalidated.
        showFeatureProgress(featureIcon(i), progress);
    }
}

// Either icon may be null, so callers test the result before using it.
BaseNode* GBuildingNode::featureIcon(u32 index) const
{
    return index == 0 ? feature1Icon.get() : feature2Icon.get();
}

void GBuildingNode::updateFeatureIcons()
{
    const u32 count = buildingType->activeFeatures.size();
    bool show1 = count >= 1 && isFeatureUnlocked(0);
    bool show2 = count >= 2 && isFeatureUnlocked(1);
    // These conditions hide both icons regardless of unlocking: visible workers text, another
    // owner, a building that is not operational, or a pyramid.
    if ((workersText && workersText->isVisible()) || !ownedByThePlayer || !isOperational() ||
        buildingType->type == EBK_PYRAMID)
        show1 = show2 = false;
    if (feature1Icon)
        feature1Icon->setVisible(show1);
    if (feature2Icon)
        feature2Icon->setVisible(show2);
    // A lone icon sits halfway between the two home positions: with homes at x 0 and 40 it stands
    // at 20. Both icons return home once both are shown.
    const core::vector3df midway = (feature1Home + feature2Home) * 0.5f;
    if (feature1Icon && show1)
        feature1Icon->setPosition(show2 ? feature1Home : midway);
    if (feature2Icon && show2)
        feature2Icon->setPosition(show1 ? feature2Home : midway);
}

// Splits a 26-high icon between child 0 and child 1; icons without both sprites are left as they
// are. The first part shrinks as progress grows: at 0.5 both are 13 high, and at 1 they are 3 and
// 23.
void GBuildingNode::showFeatureProgress(BaseNode* icon, f32 progress)
{
    if (!icon || icon->getChildCount() < 2)
        return;
    SpriteNode* fill = nodeCast<SpriteNode>(icon->getChild(0));
    SpriteNode* cap = nodeCast<SpriteNode>(icon->getChild(1));
    if (!fill || !cap)
        return;
    // At zero the first sprite covers the full 26 and the second is hidden, so no empty strip
    // remains.
    if (progress <= 0.f) {
        fill->setBounds(core::vector3df(28.f, 26.f, 0.f));
        cap->setVisible(false);
        fill->setImageStretchY(SpriteNode::EIS_CROP);
        return;
    }
    const f32 height = std::floor((1.f - progress) * 20.f) + 3.f;
    fill->setBounds(core::vector3df(28.f, height, 0.f));
    cap->setVisible(true);
    cap->setPosition(core::vector3df(0.f, height, 0.01f));
    cap->setBounds(core::vector3df(28.f, 26.f - height, 0.f));
    // The pivot moves by the same height as the sprite, which keeps its cropped image in step with
    // its new position.
    cap->setImagePivotPoint(core::vector2df(0.f, height));
    cap->setImageStretchY(SpriteNode::EIS_CROP);
    fill->setImageStretchY(SpriteNode::EIS_CROP);
}

// Cuts runs short and charges recharge time only for the part used. With a duration of 8000, 6000
// left and a recharge of 20000, a quarter was used, so 5000 remains to recharge. Unlike a run that
// ends in updateFeatures, this sends neither a closing boost payment nor an ended message.
void GBuildingNode::stopActiveFeatures()
{
    for (u32 i = 0; i < featureStates.size(); ++i) {
        SBuildingFeatureState& record = featureStates[i];
        // Cleared for every record, including those that are idle or recharging, before the active
        // ones are picked out.
        record.boosting = false;
        record.boostCountdownMs = 0;
        if (record.state != EFS_ACTIVE || i >= buildingType->activeFeatures.size())
            continue;
        const GBuildingFeature& feature = buildingType->activeFeatures[i];
        setChildrenState(featureStateName(i, "Stop"), nullptr);
        stopSound();
        record.state = EFS_RECHARGING;
        // A feature without a duration has none left to share out.
        record.timeLeftMs = feature.durationTime > 0
                                ? truncatedToS32((1. - static_cast<f64>(record.timeLeftMs) / feature.durationTime) *
                                                 feature.rechargeTime)
                                : feature.rechargeTime;
        if (BaseNode* icon = featureIcon(i))
            icon->setChildrenState(names().recharging, nullptr);
    }
}

// Changes only the look of the icons; the feature records keep their states and times.
void GBuildingNode::showFeaturesReady()
{
    for (BaseNode* icon : {feature1Icon.get(), feature2Icon.get()}) {
        if (!icon)
            continue;
        showFeatureProgress(icon, 1.f);
        icon->setChildrenState(names().ready, nullptr);
    }
}

} // namespace quorvane

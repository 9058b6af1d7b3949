// The level's recalculation (modifiers, bonuses, income, guests, rating), its
// completion, and the lists of the services its buildings provide.
#include "game/model/GGameLevelScene.h"

#include "game/model/GGameLevelSceneDetail.h"
#include "game/model/GGameMessages.h"

#include <algorithm>

namespace quorvane {

using namespace corvado;
using namespace levelscenedetail;

void GGameLevelScene::recalculate()
{
    // Kept for the end of the method, because the rating is rebuilt from its initial value on the
    // way.
    const f32 before = rating;
    dailyIncome = possibleIncome = 0.f;
    guests = possibleGuests = 0;
    rating = 0.f;
    if (configuration) {
        rating = configuration->initialRating;
        // The modifiers are rebuilt from nothing in each pass; without the reset, those of sold or
        // idle buildings would stay in force.
        configuration->modifierValues.reset();
        if (upgradeEffects)
            upgradeEffects->apply(*configuration);
        for (const CSharedRef<GBuildingNode>& building : buildings) {
            if (!building->isOperational())
                continue;
            const GBuildingType* type = building->getBuildingType();
            if (type->levelModifiers)
                type->levelModifiers->apply(*configuration);
            for (u32 i = 0; i < type->activeFeatures.size(); ++i) {
                const GBuildingFeature& feature = type->activeFeatures[i];
                // A feature contributes only in state 1, and only while its building is
                // operational.
                if (feature.levelModifiers && building->getFeatureState(i) == 1)
                    feature.levelModifiers->apply(*configuration);
            }
        }
        // Has to wait until all modifiers are applied, since the last building in the list may be
        // the one that changes this flag.
        if (!configuration->modifierValues.canBuildingsBroke) {
            for (const CSharedRef<GBuildingNode>& building : buildings)
                if (building->getCondition() == EBC_BROKEN)
                    building->setCondition(EBC_NONE);
        }
    }
    // A pass of its own, so that every building is updated before the first income is read below.
    for (const CSharedRef<GBuildingNode>& building : buildings)
        building->updateBonuses();
    const GLevelConfiguration* config = configuration.get();
    for (const CSharedRef<GBuildingNode>& building : buildings) {
        const GBuildingType* type = building->getBuildingType();
        if (!isBuilt(building.get()) || !building->isOwnedByThePlayer() || building->isForSale())
            continue;
        // Owned buildings that are built but not operational go into the possible totals, which
        // show what they would add once running.
        if (building->isOperational()) {
            dailyIncome += building->getIncome(nullptr);
            guests = addSaturated(guests, type->getGuestsCount(config));
        } else {
            possibleIncome += building->getIncome(type);
            possibleGuests = addSaturated(possibleGuests, type->getGuestsCount(config));
        }
    }
    // Possible totals include the current ones: 100 earned now and 40 from idle buildings give
    // 140.
    possibleIncome += dailyIncome;
    possibleGuests = addSaturated(possibleGuests, guests);
    // A recalculation never lowers the rating: with 3.5 before and 3.0 computed, 3.5 stays.
    rating = std::max(before, rating);
    postUp(new GLevelChangedMessage());
    // Objectives are asked about this level, so its totals and rating must be final by now.
    checkCompletion();
    refreshServiceLists();
}

void GGameLevelScene::checkCompletion()
{
    // Completed without a hint means the end was already reached, and returning here keeps it from
    // being announced twice. Completed with a hint means something still blocks it, so the check
    // runs again.
    if (completed && hintText.empty())
        return;
    hintText = L"";
    // Stands unless an objective objects; without a configuration only the building checks below
    // can delay the end.
    completed = true;
    // Every objective is asked: a latching one must see each moment.
    GObjective* firstUnmet = nullptr;
    u32 unmet = 0;
    if (configuration) {
        for (u32 i = 0; i < configuration->objectives.getCount(); ++i) {
            GObjective* objective = configuration->objectives.getObjective(i);
            if (objective->isComplete(*this))
                continue;
            completed = false;
            if (unmet++ == 0)
                firstUnmet = objective;
        }
    }
    // A hint is given only for the last open objective; with two or more unmet the text stays
    // empty.
    if (unmet == 1)
        hintText = firstUnmet->getCompletionHint();
    if (hintText.empty() && completed) {
        bool broken = false, dirty = false;
        for (const CSharedRef<GBuildingNode>& building : buildings) {
            if (!building->isOwnedByThePlayer())
                continue;
            const bool inWork = building->getOperationState() == EBO_WORK;
            // Work on a hotel counts as a breakdown, work on other kinds as dirt. A dirty hotel
            // that is not in work fails this test and is caught by the next.
            if (building->getBuildingType()->type == EBK_HOTEL && (building->getCondition() == EBC_BROKEN || inWork))
                broken = true;
            else if (building->getCondition() == EBC_DIRTY || inWork)
                dirty = true;
        }
        if (broken && dirty)
            hintText = L"%GamePlay_CompleteBlocked1Hint%";
        else if (dirty)
            hintText = L"%GamePlay_CompleteBlocked3Hint%";
        else if (broken)
            hintText = L"%GamePlay_CompleteBlocked2Hint%";
    }
    // With a hint set, completed stays true but the end is withheld until a later check finds
    // nothing in the way.
    if (!(completed && hintText.empty()))
        return;
    // A post without a parent would be lost, and the clock would stand with
    // the level never ended.
    if (getParent() && getSceneManager())
        postUp(new GLevelCompletedMessage());
    else
        completionUnannounced = true;
}

void GGameLevelScene::refreshServiceLists()
{
    providedServices.clear();
    idleServices.clear();
    for (const CSharedRef<GBuildingNode>& building : buildings) {
        if (!building->isOwnedByThePlayer() || !isBuilt(building.get()))
            continue;
        const GBuildingType* type = building->getBuildingType();
        // An upgrade still provides what the building provided before.
        if (building->getOperationState() == EBO_CONSTRUCTION && type->level > 0 && building->getPreviousType())
            type = building->getPreviousType();
        // One entry per building, so two providers of a service give two entries and losing one
        // leaves the service available.
        if (type->providedService != 0)
            providedServices.push_back(type->providedService);
        // A building under upgrade is listed as providing its old service but not as idle.
        if (building->getOperationState() == EBO_NONE)
            idleServices.push_back(type->providedService);
    }
}

void GGameLevelScene::dropUnservedRequests()
{
    for (const CSharedRef<GBuildingNode>& building : buildings) {
        // Conditions from EBC_CAFE_ORDER upward are looked up directly among the provided
        // services, so both must use the same numbers. The lists have to be fresh when this runs.
        if (building->isOwnedByThePlayer() && isBuilt(building.get()) &&
            building->getCondition() >= EBC_CAFE_ORDER &&
            providedServices.linear_search(building->getCondition()) < 0)
            building->setCondition(EBC_NONE);
    }
}

} // namespace quorvane

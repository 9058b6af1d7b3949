#pragma once
// One level's definition, read from the "LevelConfiguration.xml" of its
// folder: its texts, number and setting, its money, stock and day, its sale
// ranges and screen switches, the fixed purchase offers, the rating
// thresholds, its objectives and random requests, and the current values of
// the level modifiers. Counted and shared by the level, its buildings,
// operations and requests, and the screens that show it. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "game/model/GLevelModifierValues.h"
#include "game/model/GObjectiveList.h"
#include "game/model/GPurchaseOffer.h"
#include "game/model/GRequestList.h"

#include <irrlicht/irrArray.h>
#include <irrlicht/irrString.h>
#include <irrlicht/vector2d.h>

#include <vector>

namespace corvado {
class CProperties;
class IXMLReader;
} // namespace corvado

namespace quorvane {

class GValueTextRecorder;

class GLevelConfiguration : public virtual corvado::IReferenceCounted {
public:
    GLevelConfiguration();
    ~GLevelConfiguration() override;
    GLevelConfiguration(const GLevelConfiguration&) = delete;
    GLevelConfiguration& operator=(const GLevelConfiguration&) = delete;

    // Reads the "Level" element the reader stands on, or else the document's
    // root when it is one: its "Properties", "Objectives" and "RandomEvents"
    // children, passing over any other. False, with one error line (naming
    // documentName when given), when the root is not "Level" or the input
    // ends before its closing tag; what was read by then stays.
    bool load(corvado::IXMLReader* reader, const corvado::c8* documentName = nullptr);
    // load, for a level to be played: false also, with its one line, when no
    // "Properties" block was read (a "<Level/>" alone, a file cut early), or
    // when a goal's target was out of range (one no level reaches, or one
    // met before the level begins).
    bool loadWhole(corvado::IXMLReader* reader, const corvado::c8* documentName);

    // Takes the values named in the bag. Numbers and flags only from values of
    // their own type (any other gives 0 or false, the ranges {0, 0}, with a
    // warning naming the field), texts and name lists from any value's text;
    // absent names leave their members as they are. Numbers out of their
    // range are bounded, with a warning each; written, when given, holds the
    // block's texts as written, and an amount written as an infinity or not a
    // number (which the bag holds as 0) is bounded as such; a number written
    // as other text reads 0 with a warning. The warnings name the field, the
    // level and documentName when given. The fixed purchase offers are set
    // anew each time.
    void applyProperties(const corvado::CProperties& properties, const GValueTextRecorder* written = nullptr,
                         const corvado::c8* documentName = nullptr);

    // The threshold at index, or the last one past the list.
    corvado::s32 getRatingThreshold(corvado::u32 index) const;

    corvado::core::stringw name;
    corvado::core::stringw description;
    // The leading integer of the name (0 when it starts otherwise, the largest
    // s32 when it overflows); -1 until a Properties block is applied.
    corvado::s32 levelNumber = -1;
    // 4 is the winter setting.
    corvado::s32 settingIndex = 1;
    // Empty pieces kept.
    corvado::core::array<corvado::core::stringc> unlockLevels;
    corvado::core::array<corvado::CStringId> buildingsForBuild;
    GObjectiveList objectives;
    GRequestList randomEvents;
    // Seconds; -1 when none is given.
    corvado::s32 levelTime = -1;
    corvado::s32 score = 0;
    corvado::s32 expertScore = 0;
    // Seconds.
    corvado::s32 dayLength = 60;
    corvado::f32 initialMoney = 0.f;
    corvado::f32 initialRating = 0.f;
    corvado::f32 initialMaterials = 0.f;
    corvado::s32 initialWorkers = 0;
    corvado::f32 incomeBonus1 = 0.f;
    corvado::f32 incomeBonus2 = 0.f;
    corvado::core::array<corvado::CStringId> pyramidPlaces;
    corvado::f32 stationBonus1 = 0.f;
    corvado::f32 stationBonus2 = 0.f;
    corvado::core::array<corvado::CStringId> stationTypes1;
    corvado::core::array<corvado::CStringId> stationTypes2;
    // {min, max}, ms.
    corvado::core::vector2df sellTime{10000.f, 60000.f};
    corvado::core::vector2df buyRequestTime{10000.f, 60000.f};
    corvado::core::vector2df buyRequestWaiting{10000.f, 20000.f};
    // {min, max} factors.
    corvado::core::vector2df buyRequestPriceMultiplier{0.8f, 1.f};
    std::vector<corvado::CSharedRef<GPurchaseOffer>> materialsOffers;
    std::vector<corvado::CSharedRef<GPurchaseOffer>> workersOffers;
    bool isRatingOn = true;
    bool isClockOn = true;
    bool isBuildingLevelOn = true;
    bool isBuildingPlaceLuckinessOn = true;
    bool isSellOn = true;
    bool isNotOwnedDecorationsDirty = false;
    GLevelModifierValues modifierValues;
    corvado::core::array<corvado::s32> ratingThresholds;

private:
    bool read(corvado::IXMLReader* reader, const corvado::c8* documentName, bool needsProperties);
};

} // namespace quorvane

#pragma once
// One building type of the catalogue: texts, sounds, level, kind, times,
// costs, serve area, incomes, level modifiers and active features. Counted;
// the catalogue holds its records, and a building keeps a copy of its type's
// record (the copy shares the modifier list). Main thread.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "game/model/GBuildingFeature.h"
#include "game/model/GLevelModifierList.h"

namespace corvado {
class CProperties;
class IXMLReader;
}

namespace quorvane {

class GBuildingNode;
class GLevelConfiguration;

// What a type's Type value selects across the model and the menus. Hotels,
// attractions and decorations are built from the build lists; the kinds from
// the fishing centre on are special places a level holds unfinished, which
// the player restores and then runs through the special service button.
enum EBuildingKind : corvado::s32 {
    EBK_HOTEL = 0,      // guests and a daily income; stars, upgrades, the hotel buttons
    EBK_ATTRACTION = 1, // the attraction buttons; one of each name on a level
    EBK_DECORATION = 2, // the attraction buttons; gets dirty and is cleaned
    EBK_FISHING_CENTRE = 3,
    EBK_OBSERVATION_TOWER = 4,
    EBK_PYRAMID = 5,    // no feature icons; its show is a feature run as an operation
    EBK_STATION = 6,
    EBK_HEADQUARTERS = 7,
};

class GBuildingType : public virtual corvado::IReferenceCounted {
public:
    GBuildingType() = default;
    // Every field; the modifier list is shared, the features are copied.
    GBuildingType(const GBuildingType&) = default;
    GBuildingType& operator=(const GBuildingType&) = default;

    // The reader stands on a "Building" element. Reads its "Properties",
    // "LevelModifiers" and "ActiveFeature" children up to its closing tag
    // (none for a self-closing element), passing over any other; then a
    // ProvidedService other than 4 or 5 becomes 0 and a BoostedServeArea of
    // (0, 0) takes the ServeArea. False when the input ends first or a
    // property block is refused.
    bool read(corvado::IXMLReader* reader);

    // Takes the fields named in the bag: numbers only from values of their
    // own type (any other type gives 0, with a warning), texts and names from
    // any value's text; absent names leave their fields unchanged. Numbers
    // out of their range (costs below 0, not a number, guests beyond a
    // million, ...) are bounded, with a warning each.
    void applyProperties(const corvado::CProperties& properties);

    // The costs and guests on a level: the configuration's modifier values
    // apply; a null configuration gives the type's own values.
    corvado::f32 getBuildMaterialsCost(const GLevelConfiguration* configuration) const;
    // Less WorkersCostA, truncated, at least 1.
    corvado::s32 getBuildWorkersCost(const GLevelConfiguration* configuration) const;
    corvado::f32 getRepairMaterialsCost(const GLevelConfiguration* configuration) const;
    // WorkersCostA does not apply.
    corvado::s32 getRepairWorkersCost(const GLevelConfiguration* configuration) const;
    // Less WorkersCostA, truncated, at least 1.
    corvado::s32 getDestroyWorkersCost(const GLevelConfiguration* configuration) const;
    // Type 0 only: times GuestsCountM, rounded half up.
    corvado::s32 getGuestsCount(const GLevelConfiguration* configuration) const;
    // The bonus building gives the buildings in its serve area: 0 while it
    // runs an operation, BrokenServeAreaIncomeBonus while it has a condition.
    corvado::f32 getServeAreaIncomeBonus(const GBuildingNode* building) const;

    // Attractions and decorations: the attraction buttons, features run on
    // the building itself.
    bool hasAttractionButtons() const { return type == EBK_ATTRACTION || type == EBK_DECORATION; }
    // A special place: unfinished after every type change until restored,
    // features run as operations, neither sold nor demolished.
    bool isSpecialPlace() const { return type >= EBK_FISHING_CENTRE; }

    corvado::core::stringc displayName;
    corvado::core::stringw description;
    corvado::core::stringw fullDescription;
    corvado::f32 previewScale = 0.75f;
    corvado::CStringId builtSoundCue;
    corvado::CStringId selectedSoundCue;
    corvado::CStringId name;
    corvado::CStringId nextLevelName;
    corvado::s32 level = 0;
    // An EBuildingKind, kept as the number the file gives.
    corvado::s32 type = 0;
    corvado::CStringId buttonTemplate;
    corvado::f32 buildTime = 5000.f;   // ms
    corvado::f32 repairTime = 2000.f;  // ms
    corvado::f32 destroyTime = 1500.f; // ms
    // 4 or 5, the service a building of this type provides; else 0.
    corvado::s32 providedService = 0;
    corvado::core::vector2df serveArea{0.f, 0.f};        // width, height
    corvado::core::vector2df boostedServeArea{0.f, 0.f}; // width, height
    corvado::f32 serveAreaIncomeBonus = 0.f;             // percent
    corvado::f32 serveTime = 2000.f;                     // ms
    corvado::f32 serveIncome = 0.f;                      // money per guest
    corvado::f32 serveBoostedIncome = 0.f;               // money per guest
    corvado::f32 income = 0.f;                           // money per day
    corvado::f32 sellPrice = 0.f;
    corvado::f32 cost = 0.f;
    // Null when the file gives none.
    corvado::CSharedRef<GLevelModifierList> levelModifiers;
    // Indexed from 0 in file order.
    corvado::core::array<GBuildingFeature> activeFeatures;
    corvado::f32 brokenServeAreaIncomeBonus = 0.f; // percent
    corvado::f32 buildMaterialsCost = 10.f;
    corvado::s32 buildWorkersCost = 1;
    corvado::f32 repairMaterialsCost = 10.f;
    corvado::s32 repairWorkersCost = 1;
    corvado::s32 destroyWorkersCost = 1;
    corvado::s32 guestsCount = 0;
};

} // namespace quorvane

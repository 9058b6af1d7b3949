#pragma once
// The game's messages, EGM_GAME_MESSAGE to EGM_RAIN (EGM_UNUSED has no class):
// what the level, its buildings, operations and requests tell each other and
// the play screen. Buildings and building types are carried as counted
// references, so a posted message still holds them when it is delivered a step
// later. Main thread.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GGameMessage.h"

#include <irrlicht/vector2d.h>

namespace quorvane {

// The common head of the messages that carry one building.
template <class Self, corvado::s32 Id>
class TBuildingMessage : public corvado::TEventClass<Self, GGameMessage, Id> {
public:
    explicit TBuildingMessage(GBuildingNode* about) : building(corvado::CSharedRef<GBuildingNode>::share(about)) {}

    corvado::CSharedRef<GBuildingNode> building;
};

class GLevelCompletedMessage : public corvado::TEventClass<GLevelCompletedMessage, GGameMessage, EGM_LEVEL_COMPLETED> {
public:
    explicit GLevelCompletedMessage(bool isCompleted = true) : completed(isCompleted) {}

    bool completed;
};

class GDayEndedMessage : public corvado::TEventClass<GDayEndedMessage, GGameMessage, EGM_DAY_ENDED> {
public:
    GDayEndedMessage() = default;
};

class GBuildingSelectedMessage
    : public corvado::TEventClass<GBuildingSelectedMessage, GGameMessage, EGM_BUILDING_SELECTED> {
public:
    // Either may be null.
    GBuildingSelectedMessage(GBuildingNode* selected, GBuildingNode* before)
        : building(corvado::CSharedRef<GBuildingNode>::share(selected)),
          previous(corvado::CSharedRef<GBuildingNode>::share(before))
    {
    }

    corvado::CSharedRef<GBuildingNode> building;
    corvado::CSharedRef<GBuildingNode> previous;
};

class GLevelChangedMessage : public corvado::TEventClass<GLevelChangedMessage, GGameMessage, EGM_LEVEL_CHANGED> {
public:
    GLevelChangedMessage() = default;
};

class GBuildingConstructedMessage : public TBuildingMessage<GBuildingConstructedMessage, EGM_BUILDING_CONSTRUCTED> {
public:
    // type: the type built or upgraded to.
    GBuildingConstructedMessage(GBuildingNode* about, GBuildingType* type)
        : TBuildingMessage(about), buildingType(corvado::CSharedRef<GBuildingType>::share(type))
    {
    }

    corvado::CSharedRef<GBuildingType> buildingType;
};

class GBuildingRepairedMessage : public TBuildingMessage<GBuildingRepairedMessage, EGM_BUILDING_REPAIRED> {
public:
    using TBuildingMessage::TBuildingMessage;
};

class GBuildingCleanedMessage : public TBuildingMessage<GBuildingCleanedMessage, EGM_BUILDING_CLEANED> {
public:
    using TBuildingMessage::TBuildingMessage;
};

class GServiceReceivedMessage : public TBuildingMessage<GServiceReceivedMessage, EGM_SERVICE_RECEIVED> {
public:
    using TBuildingMessage::TBuildingMessage;
};

// The building is ready again: its serving ended (ended names that
// operation), or one of its features has recharged (ended is null).
class GBuildingMessage : public TBuildingMessage<GBuildingMessage, EGM_BUILDING> {
public:
    explicit GBuildingMessage(GBuildingNode* about, const GBuildingOperation* endedOperation = nullptr)
        : TBuildingMessage(about), ended(endedOperation)
    {
    }

    // Compared only, never called: the operation may be gone once handled.
    const GBuildingOperation* ended;
};

class GBuildingIncomeMessage : public TBuildingMessage<GBuildingIncomeMessage, EGM_BUILDING_INCOME> {
public:
    GBuildingIncomeMessage(GBuildingNode* about, corvado::f32 money) : TBuildingMessage(about), amount(money) {}

    corvado::f32 amount;
};

class GFeatureEndedMessage : public TBuildingMessage<GFeatureEndedMessage, EGM_FEATURE_ENDED> {
public:
    // index: 0-based, in the building type's active features.
    GFeatureEndedMessage(GBuildingNode* about, corvado::s32 index) : TBuildingMessage(about), featureIndex(index) {}

    corvado::s32 featureIndex;
};

class GBuildingDestroyedMessage : public TBuildingMessage<GBuildingDestroyedMessage, EGM_BUILDING_DESTROYED> {
public:
    using TBuildingMessage::TBuildingMessage;
};

// What an operation gives back to the stock.
class GOperationDoneMessage : public TBuildingMessage<GOperationDoneMessage, EGM_OPERATION_DONE> {
public:
    GOperationDoneMessage(GBuildingNode* about, corvado::f32 materialsBack, corvado::s32 workersBack)
        : TBuildingMessage(about), materials(materialsBack), workers(workersBack)
    {
    }

    corvado::f32 materials;
    corvado::s32 workers;
};

// The filters of a random request; an empty list means any.
class GRequestMessage : public corvado::TEventClass<GRequestMessage, GGameMessage, EGM_REQUEST> {
public:
    GRequestMessage(const corvado::core::array<corvado::CStringId>& types,
        const corvado::core::array<corvado::CStringId>& places)
        : buildingTypes(types), placeNames(places)
    {
    }

    corvado::core::array<corvado::CStringId> buildingTypes;
    corvado::core::array<corvado::CStringId> placeNames;
};

class GSellBuildingRequestMessage
    : public corvado::TEventClass<GSellBuildingRequestMessage, GRequestMessage, EGM_SELL_BUILDING_REQUEST> {
public:
    using TEventClass::TEventClass;
};

class GBrokenBuildingRequestMessage
    : public corvado::TEventClass<GBrokenBuildingRequestMessage, GRequestMessage, EGM_BROKEN_BUILDING_REQUEST> {
public:
    using TEventClass::TEventClass;
};

class GDirtyBuildingRequestMessage
    : public corvado::TEventClass<GDirtyBuildingRequestMessage, GRequestMessage, EGM_DIRTY_BUILDING_REQUEST> {
public:
    using TEventClass::TEventClass;
};

class GCafeBuildingRequestMessage
    : public corvado::TEventClass<GCafeBuildingRequestMessage, GRequestMessage, EGM_CAFE_BUILDING_REQUEST> {
public:
    using TEventClass::TEventClass;
};

class GLetterRequestMessage
    : public corvado::TEventClass<GLetterRequestMessage, GRequestMessage, EGM_LETTER_REQUEST> {
public:
    // money: {min, max}; wait: {min, max} ms.
    GLetterRequestMessage(const corvado::core::array<corvado::CStringId>& types,
        const corvado::core::array<corvado::CStringId>& places, const corvado::core::vector2df& money,
        const corvado::core::vector2df& wait)
        : TEventClass(types, places), moneyRange(money), waitRange(wait)
    {
    }

    corvado::core::vector2df moneyRange;
    corvado::core::vector2df waitRange;
};

class GTutorialModeMessage : public corvado::TEventClass<GTutorialModeMessage, GGameMessage, EGM_TUTORIAL_MODE> {
public:
    explicit GTutorialModeMessage(bool isOn) : on(isOn) {}

    bool on;
};

// Handed to the level directly; the sender reads the answer afterwards.
class GBuildingsExistQueryMessage
    : public corvado::TEventClass<GBuildingsExistQueryMessage, GGameMessage, EGM_BUILDINGS_EXIST_QUERY> {
public:
    explicit GBuildingsExistQueryMessage(const corvado::core::array<corvado::CStringId>& types, bool exist = false)
        : buildingTypes(types), answer(exist)
    {
    }

    corvado::core::array<corvado::CStringId> buildingTypes;
    bool answer;
};

// The range the level draws the rain's duration from, ms.
class GRainMessage : public corvado::TEventClass<GRainMessage, GGameMessage, EGM_RAIN> {
public:
    GRainMessage(corvado::s32 minMs, corvado::s32 maxMs) : min(minMs), max(maxMs) {}

    corvado::s32 min;
    corvado::s32 max;
};

} // namespace quorvane

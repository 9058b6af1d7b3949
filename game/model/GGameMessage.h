#pragma once
// The base of the game's own messages (category EEC_GAME, ids from 4096) and
// the two ways the model delivers them: posted to a node's parent through its
// scene manager, or sent to a receiver at once. Counted like every message;
// main thread only.
#include "engine/core/CEvent.h"

namespace corvado {
class BaseNode;
class IEventHandler;
} // namespace corvado

namespace quorvane {

// Every game message id. The base id and the level-completed message share 4096.
enum EGameMessageType : corvado::s32 {
    EGM_GAME_MESSAGE = corvado::EET_GAME,
    EGM_LEVEL_COMPLETED = corvado::EET_GAME,
    EGM_DAY_ENDED = 4097,
    EGM_BUILDING_SELECTED = 4098,
    EGM_UNUSED = 4099, // no class; nothing creates it
    EGM_LEVEL_CHANGED = 4100,
    EGM_BUILDING_CONSTRUCTED = 4101,
    EGM_BUILDING_REPAIRED = 4102,
    EGM_BUILDING_CLEANED = 4103,
    EGM_SERVICE_RECEIVED = 4104,
    EGM_BUILDING = 4105,
    EGM_BUILDING_INCOME = 4106,
    EGM_FEATURE_ENDED = 4107,
    EGM_BUILDING_DESTROYED = 4108,
    EGM_OPERATION_DONE = 4109,
    EGM_REQUEST = 4110,
    EGM_SELL_BUILDING_REQUEST = 4111,
    EGM_BROKEN_BUILDING_REQUEST = 4112,
    EGM_DIRTY_BUILDING_REQUEST = 4113,
    EGM_CAFE_BUILDING_REQUEST = 4114,
    EGM_LETTER_REQUEST = 4115,
    EGM_TUTORIAL_MODE = 4116,
    EGM_BUILDINGS_EXIST_QUERY = 4117,
    EGM_RAIN = 4118,
};

// Family base: never created alone. Every class of the family answers this
// class name; they are told apart by id only.
class GGameMessage : public corvado::TEventClass<GGameMessage, corvado::CEvent, EGM_GAME_MESSAGE> {
public:
    static const wchar_t* staticClassName() { return L"#thisClassName"; }

protected:
    GGameMessage() { category = corvado::EEC_GAME; }
};

// Queues message for sender's parent through sender's scene manager (mode 3:
// handled there, else passed up), then drops the caller's reference. Nothing
// is queued without a manager or a parent that takes game messages.
void postGameMessage(corvado::BaseNode* sender, GGameMessage* message);

// receiver's own handling at once and, when that leaves message unconsumed,
// its parents with mode 3; then drops the caller's reference. The answer is
// whether someone consumed it; false without a receiver.
bool sendGameMessage(corvado::IEventHandler* receiver, GGameMessage* message);

} // namespace quorvane

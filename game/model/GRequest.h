#pragma once
// One random event source of a level: a 500 ms timer that waits a drawn
// time, then sends its request message to the level, and either ends (the
// one-time kinds) or waits again (the regular kinds, until their last time).
// Made by GRequest::create from an "Event" element's Type; the configuration's
// request list owns it, and the timers manager it runs in holds it too. The
// receiver is lent: the level stops its requests before it goes. Main thread.
#include "engine/core/CStringId.h"
#include "engine/core/CTimerCallback.h"
#include "engine/core/Types.h"

#include <irrlicht/irrArray.h>
#include <irrlicht/irrString.h>
#include <irrlicht/vector2d.h>

namespace corvado {
class CTimersManager;
class IEventHandler;
class IXMLReader;
} // namespace corvado

namespace quorvane {

class GLevelValueSource;

class GRequest : public corvado::CTimerCallback {
public:
    static constexpr corvado::u32 tickMs = 500;

    // The kind named by type, compared exactly (case included); null for any
    // other text. The caller drops it.
    static GRequest* create(const corvado::core::stringw& type);

    // Reads the kind's attributes of the reader's current "Event" element;
    // missing ones give zero ranges and empty name lists. A period shorter
    // than a tick, or a letter's money beyond maxLevelAmount, is warned of
    // (the money bounded), named after source.
    virtual void read(corvado::IXMLReader* reader, const GLevelValueSource& source) = 0;
    // Arms the countdowns anew (also after a one-time request has fired),
    // keeps level as the receiver and moves the timer into timers.
    virtual void start(corvado::IEventHandler* level, corvado::CTimersManager* timers) = 0;
    // Forgets the receiver and leaves the timers manager.
    void stop();
    // Lent; null while stopped.
    corvado::IEventHandler* getReceiver() const { return receiver; }

    // A paused request keeps its place in the manager, and its countdowns stand.
    bool isPaused() const { return paused; }
    void setPaused(bool pause) { paused = pause; }

    // The id of the message it sends (EGM_SELL_BUILDING_REQUEST to
    // EGM_LETTER_REQUEST, or EGM_RAIN).
    corvado::s32 getMessageType() const { return messageType; }
    // The building types and the places its message names (empty: any).
    const corvado::core::array<corvado::CStringId>& getBuildingTypes() const { return buildingTypes; }
    const corvado::core::array<corvado::CStringId>& getPlaceNames() const { return placeNames; }

protected:
    explicit GRequest(corvado::s32 sentType);

    // The attributes of the message: the name filters, a letter's money and
    // wait ranges, the weather's duration range.
    void readMessageFields(corvado::IXMLReader* reader, const GLevelValueSource& source);
    // Keeps target as the receiver and moves the timer into timers (null: out
    // of any manager).
    void attach(corvado::IEventHandler* target, corvado::CTimersManager* timers);
    // The kind's message to the receiver; nothing without one.
    void fire();

    // ms; wide enough that a saturated range minus one tick cannot overflow.
    corvado::s64 countdown;

private:
    corvado::IEventHandler* receiver;
    corvado::s32 messageType;
    bool paused;
    corvado::core::array<corvado::CStringId> buildingTypes;
    corvado::core::array<corvado::CStringId> placeNames;
    corvado::core::vector2df moneyRange;
    corvado::core::vector2df waitRange;
    corvado::core::vector2di durationRange;
};

} // namespace quorvane

#pragma once
// One thing a tutorial hint waits for or makes the level do: the base of the
// fifteen kinds a script names by "Type". Made and loaded with its hint,
// started when the hint shows, updated while it is current, stopped when it
// ends; the hint holds it. Sees every message the tutorial receives and may
// swallow it (true). Main thread only.
#include "engine/core/CStringId.h"
#include "engine/core/IEventHandler.h"
#include "engine/core/Types.h"

namespace corvado {
class CEvent;
class IXMLReader;
} // namespace corvado

namespace quorvane {

// A player's click as a hint may count it later: on a control (its name, and
// its type's Name when it is a building that has one) or on a list's item.
struct GTutorialClick {
    // The click of msg, a control click (58) or a list-item press (61);
    // false for any other message.
    static bool of(const corvado::CEvent* msg, GTutorialClick& click);

    bool listItem = false;
    // The control's name, or the list's.
    corvado::CStringId name;
    corvado::CStringId buildingType;
    corvado::s32 item = -1;
};

class GTutorialAction : public corvado::IEventHandler {
public:
    // The action of a script's "Type"; null for a name no kind has. The
    // caller drops it.
    static GTutorialAction* create(const corvado::core::stringw& type);

    // requestTarget receives what the action sends (the level; null on the
    // map and in the shop); it outlives the hint.
    virtual void start(corvado::IEventHandler* requestTarget) {}
    virtual void update(corvado::u32 elapsedMs) {}
    virtual bool isDone() const = 0;
    virtual void stop() {}
    // Reads the attributes of the "Action" element the reader stands on.
    virtual void load(corvado::IXMLReader* reader) = 0;

    // Whether the action waits for a player's click (a control, a building
    // or a list item).
    virtual bool waitsForClick() const { return false; }
    // Whether click is the one it waits for.
    virtual bool accepts(const GTutorialClick& click) const { return false; }
    // A click the player made before the hint showed, which the host has
    // had: when it is the one the action waits for, the action is done
    // (true). Nothing is played.
    virtual bool countEarlierClick(const GTutorialClick& click) { return false; }
};

} // namespace quorvane

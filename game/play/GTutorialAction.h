#pragma once
// One thing a tutorial hint waits for or makes the level do: the base of the
// fifteen kinds a script names by "Type". Made and loaded with its hint,
// started when the hint shows, updated while it is current, stopped when it
// ends; the hint holds it. Sees every message the tutorial receives and may
// swallow it (true). Main thread only.
#include "engine/core/IEventHandler.h"
#include "engine/core/Types.h"

namespace corvado {
class IXMLReader;
} // namespace corvado

namespace quorvane {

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
};

} // namespace quorvane

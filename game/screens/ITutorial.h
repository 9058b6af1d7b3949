#pragma once
// What a screen that hosts a tutorial script (the map, the shop, the play
// screen) asks of it. The host gets one from IGameServices::createTutorial,
// holds its reference, loads the script into it and puts it in front of its
// own handling as a pre-handler, where the tutorial sees (and may swallow)
// the host's messages; it starts it on arrival, steps it on the host's timer
// and, before dropping it, takes it out of the pre-handler list and finishes
// it. Main thread only.
#include "engine/core/IEventHandler.h"

namespace corvado {
class IXMLReader;
} // namespace corvado

namespace quorvane {

class ITutorial : public corvado::IEventHandler {
public:
    // Reads the script from a fresh reader (lent; the host releases it).
    // requestTarget receives the messages the script's actions send (null:
    // none, as on the map and in the shop). False when the script was refused.
    virtual bool load(corvado::IXMLReader* reader, corvado::IEventHandler* requestTarget) = 0;
    // Shows the first hint.
    virtual void start() = 0;
    // One step of the host's timer; false once the tutorial has ended.
    virtual bool update(corvado::u32 periodMs) = 0;
    // Ends it at once (the skip button, the host leaving).
    virtual void finish() = 0;
};

} // namespace quorvane

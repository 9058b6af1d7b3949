#pragma once
// Hands Irrlicht's log lines to the engine log instead of standard output.
// Set as an Irrlicht device's event receiver; must outlive that device.
// Main thread only.
#include "engine/core/Types.h"

#include <irrlicht/IEventReceiver.h>

namespace corvado {

class CIrrlichtLogForwarder : public irr::IEventReceiver {
public:
    explicit CIrrlichtLogForwarder(const c8* hint = "Irrlicht") : hint(hint) {}
    bool OnEvent(const irr::SEvent& event) override;

private:
    const c8* hint;
};

} // namespace corvado

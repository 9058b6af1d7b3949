#pragma once
// Makes the widget nodes known to the node factory, so scene documents can
// name them, and gives the factory the message-box builder that the device's
// scene managers take. Called once at start-up, beside the game's own
// registrations. Main thread only.

namespace corvado {

class CNodeFactory;

void registerWidgetClasses(CNodeFactory& factory);

} // namespace corvado

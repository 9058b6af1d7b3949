#pragma once
// How a widget reaches the device's services (dictionary, clock, sounds):
// through the services of its SceneManager, or the process's device while it
// is in none. Main thread only.

namespace corvado {

class BaseNode;
class IDevice;

// Null when the node's manager runs on services that are no device.
IDevice* getNodeDevice(const BaseNode& node);

} // namespace corvado

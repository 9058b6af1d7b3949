#pragma once
// A line that names the running system, for the device's start-up log. Any thread.
#include "engine/core/Types.h"

namespace corvado {

// The kernel's name, release, version and machine ("Linux 6.1.0-18-amd64 #1
// SMP ... x86_64"); "Unknown system" when the kernel does not say.
core::stringc osGetSystemDescription();

} // namespace corvado

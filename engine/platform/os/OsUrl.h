#pragma once
// Opening a web address in the user's browser. Main thread.
#include "engine/core/Types.h"

namespace corvado {

// Hands an http or https address to xdg-open as its one argument, without a
// shell, and does not wait for it. Any other scheme, control characters,
// spaces or a missing host are refused. False (logged as a warning "Unable to
// open URL" with the address) when refused or when xdg-open cannot be started.
bool openUrl(const c8* address);

} // namespace corvado

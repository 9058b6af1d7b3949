#pragma once
// Threads and the process environment, as a driver that starts threads of its
// own needs them checked. Main thread.
#include "engine/core/Types.h"

namespace corvado {

// The processors this process may run on (its affinity mask), at least 1.
u32 osUsableProcessorCount();
// Whether count threads more can run at once: each is started and held until
// the last has started or one has failed, then all end. False when one could
// not start (a process limit).
bool osCanStartThreads(u32 count);
// The variable's value; null when it is not set.
const c8* osGetEnvironment(const c8* name);
// Sets the variable for this process and whatever it starts or loads later.
bool osSetEnvironment(const c8* name, const c8* value);

} // namespace corvado

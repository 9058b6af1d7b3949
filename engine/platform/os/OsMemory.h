#pragma once
// Buffers of many megabytes (a whole document read at once): on Linux they
// ask for huge pages, so that first touching them takes a few page faults
// instead of one per 4 KiB. Any thread.
#include <cstddef>

namespace corvado {

// bytes of uninitialised memory, or null when there is not enough. Released
// with releaseLargeBuffer only.
void* allocateLargeBuffer(std::size_t bytes);
void releaseLargeBuffer(void* buffer);

} // namespace corvado

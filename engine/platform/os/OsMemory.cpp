#include "engine/platform/os/OsMemory.h"

#include <cstdlib>

#include <sys/mman.h>

namespace corvado {

namespace {

const std::size_t hugePageBytes = std::size_t(2) << 20;
// Below this a buffer is an ordinary allocation.
const std::size_t largeFromBytes = std::size_t(8) << 20;

} // namespace

void* allocateLargeBuffer(std::size_t bytes)
{
    if (bytes < largeFromBytes)
        return std::malloc(bytes > 0 ? bytes : 1);
    void* buffer = nullptr;
    if (::posix_memalign(&buffer, hugePageBytes, bytes) != 0)
        return nullptr;
    // Only advice: where huge pages are off, the buffer is used as it is.
    ::madvise(buffer, bytes, MADV_HUGEPAGE);
    return buffer;
}

void releaseLargeBuffer(void* buffer)
{
    std::free(buffer);
}

} // namespace corvado

#include "engine/platform/EmitterProperties.h"

#include "engine/core/CContentKey.h"

namespace corvado {
namespace emitterprops {

IContentResolver* contentResolverOf(const CContentKey& key)
{
    // Until the content manager can be seen as a resolver here.
    (void)key;
    return nullptr;
}

} // namespace emitterprops
} // namespace corvado

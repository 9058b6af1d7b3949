#include "engine/platform/EmitterProperties.h"

#include "engine/core/CContentKey.h"
#include "engine/platform/CContentManager.h"

namespace corvado {
namespace emitterprops {

IContentResolver* contentResolverOf(const CContentKey& key)
{
    return key.manager;
}

} // namespace emitterprops
} // namespace corvado

/*
 * Answers a key's content manager as its resolver, a conversion that needs the manager's full
 * type.
 */
#include "engine/platform/particles/EmitterProperties.h"

#include "engine/core/CContentKey.h"
#include "engine/platform/content/CContentManager.h"

namespace corvado {
namespace emitterprops {

IContentResolver* contentResolverOf(const CContentKey& key)
{
    return key.manager;
}

} // namespace emitterprops
} // namespace corvado

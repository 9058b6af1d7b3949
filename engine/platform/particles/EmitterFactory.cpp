/*
 * Maps kind names to plain creator functions: the constructor enters the two built-in kinds, and
 * createEmitter looks a name up and calls its function with the key.
 */
#include "engine/platform/particles/EmitterFactory.h"

#include "engine/platform/particles/PointEmitter.h"
#include "engine/platform/particles/RectangleEmitter.h"

namespace corvado {

namespace {

// Each instance has the Creator signature, so its address can be stored in the map.
template <class Kind>
BaseEmitter* createKind(const CContentKey& key)
{
    return new Kind(key);
}

} // namespace

EmitterFactory::EmitterFactory()
{
    registerEmitter(PointEmitter::staticClassName(), &createKind<PointEmitter>);
    registerEmitter(RectangleEmitter::staticClassName(), &createKind<RectangleEmitter>);
}

EmitterFactory::~EmitterFactory() = default;

bool EmitterFactory::registerEmitter(const core::stringw& kindName, Creator creator)
{
    if (!creator)
        return false;
    // emplace never overwrites, so a built-in kind cannot be replaced later.
    return creators.emplace(kindName, creator).second;
}

BaseEmitter* EmitterFactory::createEmitter(const core::stringw& kindName, const CContentKey& key) const
{
    const auto found = creators.find(kindName);
    return found != creators.end() ? found->second(key) : nullptr;
}

} // namespace corvado

#pragma once
// The process-wide registry of emitter kinds: kind name (the "Type" of an
// emitter in a particle collection) to the function that makes one. Knows
// "PointEmitter" and "RectangleEmitter" from the start. A singleton, created
// on first use and destroyed at exit; main thread only.
#include "engine/core/CSingleton.h"
#include "engine/core/IEventHandler.h"

#include <map>

namespace corvado {

class BaseEmitter;
class CContentKey;

class EmitterFactory : public IEventHandler {
public:
    // A new emitter under key; the caller holds its creation reference.
    using Creator = BaseEmitter* (*)(const CContentKey& key);

    static EmitterFactory& Instance() { return CSingleton<EmitterFactory>::Instance(); }

    // Registers "PointEmitter", then "RectangleEmitter".
    EmitterFactory();
    ~EmitterFactory() override;

    // Enters the kind; false, the first creator kept, when the name is there
    // already, and false for a null creator.
    bool registerEmitter(const core::stringw& kindName, Creator creator);
    // A new emitter of the kind (compared exactly, letter case included), or
    // null when the kind is not registered.
    BaseEmitter* createEmitter(const core::stringw& kindName, const CContentKey& key) const;
    bool isRegistered(const core::stringw& kindName) const { return creators.count(kindName) != 0; }

private:
    std::map<core::stringw, Creator> creators;
};

} // namespace corvado

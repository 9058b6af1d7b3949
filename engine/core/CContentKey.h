#pragma once
// The key a content manager knows content by: the manager (may be null) and the
// content's name interned in CContentNameTable. Every node's constructor takes one.
#include "engine/core/CContentNameTable.h"

namespace corvado {

class CContentManager;

class CContentKey {
public:
    CContentKey() : manager(nullptr), nameId(-1) {}
    CContentKey(CContentManager* owner, const core::stringc& name)
        : manager(owner), nameId(CContentNameTable::Instance().intern(name))
    {
    }

    const core::stringc& getName() const { return CContentNameTable::Instance().getString(nameId); }

    CContentManager* manager;
    s32 nameId;
};

} // namespace corvado

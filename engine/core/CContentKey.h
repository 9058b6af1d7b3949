#pragma once
// The key a content manager knows content by: the manager, as the resolver
// that core sees of it (may be null), and the content's name interned in
// CContentNameTable. Every node's constructor takes one.
// A plain value; main thread.
#include "engine/core/CContentNameTable.h"

namespace corvado {

class IContentResolver;

class CContentKey {
public:
    CContentKey() : manager(nullptr), nameId(-1) {}
    CContentKey(IContentResolver* owner, const core::stringc& name)
        : manager(owner), nameId(CContentNameTable::Instance().intern(name))
    {
    }

    const core::stringc& getName() const { return CContentNameTable::Instance().getString(nameId); }

    IContentResolver* manager;
    s32 nameId;
};

} // namespace corvado

/*
 * Keeps handler entries in one vector sorted by id, so that set and find both reach an id by
 * binary search; a derived map starts as a copy of its parent's.
 */
#include "engine/core/CMessageMap.h"

#include <algorithm>

namespace corvado {

CMessageMap& CMessageMap::derive(const CMessageMap& parent)
{
    return *new CMessageMap(parent);
}

CMessageMap& CMessageMap::set(s32 id, Thunk thunk)
{
    auto at = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const SEntry& entry, s32 key) { return entry.id < key; });
    // The position found may hold a higher id, or be the end, so the id is compared before its
    // entry is replaced.
    if (at != entries.end() && at->id == id)
        at->thunk = thunk;
    else
        entries.insert(at, SEntry{id, thunk});
    return *this;
}

CMessageMap::Thunk CMessageMap::find(s32 id) const
{
    auto at = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const SEntry& entry, s32 key) { return entry.id < key; });
    return at != entries.end() && at->id == id ? at->thunk : nullptr;
}

} // namespace corvado

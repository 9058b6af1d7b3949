/*
 * Keeps two maps in step, text to id and id to text, so that a name interned again gets the id it
 * already has.
 */
#include "engine/core/CNameTable.h"

#include "engine/core/TextUtils.h"

namespace corvado {

CNameTable::CNameTable() : counter(0)
{
    ids.emplace(core::stringc(), -1);
    names.emplace(-1, core::stringc());
}

s32 CNameTable::intern(const core::stringc& name)
{
    auto inserted = ids.emplace(name, counter + 1);
    if (!inserted.second)
        return inserted.first->second;
    // Raised only after a real insertion, so repeated names leave no gaps.
    ++counter;
    names.emplace(counter, name);
    return counter;
}

const core::stringc& CNameTable::getString(s32 id) const
{
    auto found = names.find(id);
    return found == names.end() ? emptyStringc() : found->second;
}

} // namespace corvado

#include "game/model/GLevelProgress.h"

#include "engine/core/CProperties.h"
#include "engine/core/TextUtils.h"

namespace quorvane {

using namespace corvado;

bool isStorableProgressIndex(s32 index)
{
    return index >= 0 && index <= kMaxProgressIndex;
}

core::array<s32> readProgressList(const CProperties& profile, const c8* key, u32 minEntries)
{
    core::array<s32> values = parseIntList(profile.getString(key));
    while (values.size() < minEntries)
        values.push_back(0);
    return values;
}

void writeProgressList(CProperties& profile, const c8* key, const core::array<s32>& values)
{
    profile.setString(key, formatIntList(values));
}

} // namespace quorvane

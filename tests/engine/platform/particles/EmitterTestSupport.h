#pragma once
// Helpers for the emitter tests: a copy of the process-wide random generator
// that replays the draws an emitter is about to make, and values for bags.
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataVector2d.h"
#include "engine/core/CRandom.h"

#include <gtest/gtest.h>

namespace corvado {
namespace testing {

// The generator as it stands now: the same draws as CRandom::Instance() from here.
inline CRandom replayRandom(u32 seed)
{
    CRandom::Instance().seed(seed);
    return CRandom::Instance();
}

inline core::vector2df vec(f32 x, f32 y)
{
    return core::vector2df(x, y);
}

// The key names of the bag, in order.
inline std::vector<std::string> bagKeys(const CProperties& bag)
{
    std::vector<std::string> keys;
    for (u32 i = 0; i < bag.getCount(); ++i)
        keys.push_back(bag.getNameAt(i).c_str());
    return keys;
}

inline core::vector2df bagRange(const CProperties& bag, const char* key)
{
    const CPropertyDataVector2d* value = propertyCast<CPropertyDataVector2d>(bag.get(key));
    return value ? value->getValue() : core::vector2df(-999.f, -999.f);
}

} // namespace testing
} // namespace corvado

/*
 * Drives one results store through load, play time and close, checking that its running total
 * stays exact beyond what 32 bits can hold.
 */
#include "game/model/GResultsStore.h"

#include "engine/core/CSharedRef.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace quorvane;

TEST(GResultsStore, PlayTimeCountsPastThirtyTwoBits)
{
    CSharedRef<GResultsStore> store(new GResultsStore());
    EXPECT_TRUE(store->load());
    EXPECT_EQ(0u, store->getPlayTimeMs());
    // 30 days of 10 ms steps would wrap a signed 32-bit counter after 24.8 days.
    const u64 stepsPerDay = 24ull * 60 * 60 * 100;
    for (u64 step = 0; step < 30 * stepsPerDay; step += 100000)
        store->addPlayTime(10u * 100000u);
    EXPECT_EQ(30ull * 24 * 60 * 60 * 1000, store->getPlayTimeMs());
    // The 30 days make 2,592,000,000 ms, which an unsigned 32-bit counter still holds; this
    // addition carries the sum past 4,294,967,295.
    store->addPlayTime(0xFFFFFFFFu);
    EXPECT_EQ(30ull * 24 * 60 * 60 * 1000 + 0xFFFFFFFFull, store->getPlayTimeMs());
    store->addResult("level1", SLevelResult{L"Player", -1, 300});
    EXPECT_TRUE(store->close());
}

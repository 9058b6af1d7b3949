/*
 * Drives a result count by hand in ticks of 30 ms. One test runs it to its end from several pairs
 * of shown and target values and expects both shown values to rest exactly on their targets; the
 * other follows single ticks through the wait and into the first counting steps.
 */
#include "game/screens/GResultCount.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace corvado;

// Ticks of 30 ms until the count has finished; -1 when it never does.
int ticksToFinish(GResultCount& count)
{
    for (int tick = 1; tick <= 1000; ++tick) {
        count.tick(30);
        if (count.state == GResultCount::ERC_FINISHED)
            return tick;
    }
    return -1;
}

TEST(GResultCount, TheShownValuesMoveTowardTheirTargetsAndStopOnThemWhateverTheirSign)
{
    const struct {
        const char* what;
        f32 timeShown;
        s32 timeTarget;
        f32 scoreShown;
        s32 scoreTarget;
    } cases[] = {
        {"counting up", 0.f, 65000, 0.f, 1000},
        {"a time that starts at its target", 65432.5f, 65432, 0.f, 1000},
        {"a target of 0", 0.f, 0, 0.f, 0},
        {"a value above a target of 0", 0.4f, 0, 0.f, 0},
        {"a negative target", 0.f, 30000, 0.f, -500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GResultCount count;
        count.start(c.timeShown, c.timeTarget, c.scoreShown, c.scoreTarget);
        EXPECT_EQ(GResultCount::ERC_WAITING, count.state);
        const int ticks = ticksToFinish(count);
        EXPECT_LT(0, ticks) << "the count ends";
        // Three waiting ticks plus 1 / 0.75 s of counting, about 44.4 ticks and so 45, make 48;
        // the bound leaves two spare.
        EXPECT_GE(50, ticks) << "within 100 ms and about 1.33 s";
        EXPECT_EQ(static_cast<f32>(c.timeTarget), count.shownTime);
        EXPECT_EQ(static_cast<f32>(c.scoreTarget), count.shownScore);
    }
}

TEST(GResultCount, WaitsOneHundredMillisecondsThenCountsThreeQuartersOfTheTargetPerSecond)
{
    GResultCount count;
    count.start(0.f, 0, 0.f, 1000);
    EXPECT_FALSE(count.tick(30));
    EXPECT_FALSE(count.tick(30));
    EXPECT_FALSE(count.tick(30));
    EXPECT_EQ(0.f, count.shownScore);
    EXPECT_TRUE(count.tick(30)) << "the tick that ends the wait counts";
    // 1000 * 0.75 * 0.03 s = 22.5: the fourth tick reaches 120 ms and counts with its full 30 ms,
    // not with the 20 ms past the wait.
    EXPECT_FLOAT_EQ(22.5f, count.shownScore);
    EXPECT_TRUE(count.tick(30));
    EXPECT_FLOAT_EQ(45.f, count.shownScore);
}

} // namespace
} // namespace quorvane

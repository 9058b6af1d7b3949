/*
 * Checks that a CThread runs its body once for each successful start, refuses a second start
 * before join, and can be started again afterwards.
 */
#include "engine/platform/sound/CThread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace corvado;

namespace {

class CountingThread : public CThread {
public:
    // Joined here because run() uses runs, which no longer exists when the base destructor is
    // reached.
    ~CountingThread() override { join(); }
    std::atomic<int> runs{0};

protected:
    s32 run() override
    {
        ++runs;
        return 0;
    }
};

} // namespace

TEST(CThread, RunsItsBodyOncePerStart)
{
    CountingThread thread;
    EXPECT_FALSE(thread.isStarted());
    thread.join(); // nothing to wait for
    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(thread.isStarted());
    // Refused until join(), even if the body has already returned.
    EXPECT_FALSE(thread.start());
    thread.join();
    EXPECT_FALSE(thread.isStarted());
    EXPECT_EQ(1, thread.runs.load());
    ASSERT_TRUE(thread.start());
    thread.join();
    EXPECT_EQ(2, thread.runs.load());
}

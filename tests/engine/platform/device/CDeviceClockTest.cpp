/*
 * Checks that the device time advances only at ticks, by the real time passed since the tick
 * before, and leaves out stopped spans. The fake clock is moved by hand, so the expected times are
 * exact.
 */
#include "engine/platform/device/CDeviceClock.h"

#include "tests/engine/platform/device/DeviceTestSupport.h"

#include <gtest/gtest.h>

namespace corvado {
namespace test {
namespace {

TEST(CDeviceClock, TheDeviceTimeMovesAtTicksAndStandsWhileStopped)
{
    CSharedRef<FakeClock> clock(new FakeClock);
    EXPECT_EQ(0u, clock->getTime());
    clock->tick();
    EXPECT_EQ(0u, clock->getTime());
    clock->advance(25);
    EXPECT_EQ(0u, clock->getTime()) << "only a tick moves the device time";
    // The fake's real clock starts at 1000, so 25 ms later it reads 1025, while the device time
    // counts from 0.
    EXPECT_EQ(1025u, clock->getRealTime());
    clock->tick();
    EXPECT_EQ(25u, clock->getTime());

    clock->stop();
    clock->stop();
    EXPECT_TRUE(clock->isStopped());
    clock->advance(500);
    clock->tick();
    EXPECT_EQ(25u, clock->getTime());
    clock->start();
    clock->start();
    EXPECT_FALSE(clock->isStopped());
    EXPECT_EQ(25u, clock->getTime());
    clock->advance(5);
    clock->tick();
    EXPECT_EQ(30u, clock->getTime()) << "the stopped span does not count";

    clock->setTime(1000);
    clock->advance(3);
    clock->tick();
    EXPECT_EQ(1003u, clock->getTime());
}

TEST(CDeviceClock, TheDeviceTimeSurvivesTheWrapOfTheRealClock)
{
    CSharedRef<FakeClock> clock(new FakeClock);
    clock->nowMs = 0xFFFFFFF0u;
    clock->tick();
    // The real clock goes from 0xFFFFFFF0 past zero to 0x10; the unsigned difference is still
    // 0x20.
    clock->advance(0x20);
    clock->tick();
    EXPECT_EQ(0x20u, clock->getTime());
}

} // namespace
} // namespace test
} // namespace corvado

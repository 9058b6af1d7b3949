/*
 * Computes device time as base plus the real time between startReal and the latest tick, so it
 * holds still within a frame. Stopping folds the elapsed time into base; starting or setting moves
 * both real-time marks to now.
 */
#include "engine/platform/device/CDeviceClock.h"

#include <chrono>
#include <thread>

namespace corvado {

CDeviceClock::CDeviceClock() : started(false), stopped(false), base(0), startReal(0), tickReal(0) {}

u32 CDeviceClock::getRealTime() const
{
    return readRealTime();
}

u32 CDeviceClock::getTime() const
{
    if (!started || stopped)
        return base;
    // With base 500, startReal 1000 and tickReal 1016 this gives 516. Across the wrap, 4 minus
    // 4294967290 still gives 10.
    return base + (tickReal - startReal);
}

void CDeviceClock::ensureStarted()
{
    if (started)
        return;
    started = true;
    startReal = tickReal = readRealTime();
}

void CDeviceClock::setTime(u32 timeMs)
{
    ensureStarted();
    base = timeMs;
    startReal = tickReal = readRealTime();
}

void CDeviceClock::stop()
{
    if (stopped)
        return;
    // Must be read before stopped is set, since getTime then answers base alone.
    base = getTime();
    stopped = true;
}

void CDeviceClock::start()
{
    if (!stopped)
        return;
    ensureStarted();
    stopped = false;
    // The stopped span does not count: the device time goes on from base.
    startReal = tickReal = readRealTime();
}

void CDeviceClock::tick()
{
    ensureStarted();
    tickReal = readRealTime();
}

void CDeviceClock::sleep(u32 ms)
{
    wait(ms);
}

u32 CDeviceClock::readRealTime() const
{
    // Truncated to 32 bits: every user takes differences, which survive the wrap.
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<u32>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

void CDeviceClock::wait(u32 ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace corvado

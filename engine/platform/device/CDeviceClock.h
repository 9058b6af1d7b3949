#pragma once
// The device clock in milliseconds: a real clock, and the device time that
// stands while stopped and moves only at tick() (once per frame pass). Owned by
// the device; main thread only. Tests override readRealTime and wait to run a
// frame loop on a clock they move by hand.
#include "engine/core/IReferenceCounted.h"

namespace corvado {

class CDeviceClock : public virtual IReferenceCounted {
public:
    CDeviceClock();

    // The real clock now (monotonic, wraps round at 2^32).
    u32 getRealTime() const;
    // The device time as of the last tick (0 before the first one).
    u32 getTime() const;
    // The device time becomes timeMs from now on.
    void setTime(u32 timeMs);
    // Stopping a stopped clock and starting a running one change nothing.
    void stop();
    void start();
    bool isStopped() const { return stopped; }
    // Brings the device time up to the real clock (unless stopped).
    void tick();
    // The calling thread waits for ms milliseconds.
    void sleep(u32 ms);

protected:
    // Milliseconds of a monotonic clock since some fixed moment.
    virtual u32 readRealTime() const;
    virtual void wait(u32 ms);

private:
    // Starts the real-time bookkeeping on first use (never in the constructor:
    // readRealTime is virtual).
    void ensureStarted();

    bool started;
    bool stopped;
    // Device time at startReal; real time when the clock was last started or
    // set; real time of the last tick.
    u32 base;
    u32 startReal;
    u32 tickReal;
};

} // namespace corvado

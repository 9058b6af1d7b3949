#pragma once
// Calls a set of CTimerCallbacks, each at its own period, whenever it is told
// that time has passed (update, or the device's CEventTimeElapsed). Disabling
// it stops its clock and all its callbacks together. Each scheduled callback
// holds one reference to its owner. Made by the device for its creator, who
// owns it; main thread only.
#include "engine/core/IEventHandler.h"

#include <vector>

namespace corvado {

class CEventTimeElapsed;
class CTimerCallback;

class CTimersManager : public IEventHandler {
public:
    CTimersManager();
    // Every callback still scheduled is unregistered and released.
    ~CTimersManager() override;

    static const CMessageMap& getMessageMap();
    bool handleMessage(CEvent* msg) override;

    // Schedules callback at the manager's clock plus its period and grabs it.
    // During an update the entry waits for the update's end; a callback
    // removed earlier in the same update simply stays scheduled with its old
    // due time. Nothing for null; a callback already scheduled is not checked.
    virtual void add(CTimerCallback* callback);
    // Unschedules callback and releases it; during an update the entry is
    // released by the update's sweep. Nothing when it is not scheduled here.
    virtual void remove(CTimerCallback* callback);
    // A disabled manager's clock stands: its callbacks are neither called nor
    // lose time, and resume without catching up the paused interval.
    virtual void setEnabled(bool enable);
    virtual bool isEnabled() const;
    // The clock: the enabled time updates have added up (wraps at 2^32).
    u32 getNowMs() const { return nowMs; }

    // Advances the clock by elapsedMs (when enabled) and calls every callback
    // that is due, as many times as its period fits into its lateness (a
    // period of 0: once). Then releases the callbacks that were removed, that
    // asked to be removed, or whose owner only this manager still holds (also
    // while disabled), and schedules the callbacks added meanwhile. A call
    // from inside one of its own callbacks does nothing.
    virtual void update(u32 elapsedMs);
    // update with the message's time; never consumes the message, so it goes
    // on to the device's other receivers.
    virtual bool onTimeElapsed(CEventTimeElapsed* msg);

private:
    struct SEntry {
        CTimerCallback* callback;
        u32 dueMs;
    };

    // The clock wraps at 2^32: compared by signed distance, so a due time past
    // the wrap is not taken as long overdue.
    bool isDue(u32 dueMs) const { return static_cast<s32>(nowMs - dueMs) >= 0; }
    void runDueCallbacks();
    void sweep();
    void schedulePendingAdds();

    bool enabled;
    bool updating;
    u32 nowMs;
    std::vector<SEntry> entries;
    std::vector<SEntry> pendingAdds;
    std::vector<CTimerCallback*> pendingRemoves;
};

} // namespace corvado

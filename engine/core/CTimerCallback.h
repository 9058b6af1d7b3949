#pragma once
// A periodic callback: an object inherits it as a second base to be called every
// getPeriodMs() milliseconds by the CTimersManager it is registered in. The
// object and its callback share one reference count, so a manager that holds
// the callback holds its owner alive. Main thread only.
#include "engine/core/IReferenceCounted.h"

namespace corvado {

class CTimersManager;

class CTimerCallback : public virtual IReferenceCounted {
public:
    CTimerCallback() : period(30), manager(nullptr) {}
    // A copy keeps the period but is registered nowhere.
    CTimerCallback(const CTimerCallback& other) : IReferenceCounted(), period(other.period), manager(nullptr) {}
    CTimerCallback& operator=(const CTimerCallback& other);
    // Leaves its manager first.
    ~CTimerCallback() override;

    // The work, called with the period in force; false asks to be removed
    // from the manager.
    virtual bool onTimer(u32 periodMs) = 0;

    u32 getPeriodMs() const { return period; }
    // 0 means: once in every update of the manager.
    void setPeriodMs(u32 periodMs) { period = periodMs; }

    // The manager it is registered in, or null.
    CTimersManager* getManager() const { return manager; }
    // Moves the callback: removed from the current manager, added to
    // newManager (when not null); nothing when newManager is the current one.
    void setManager(CTimersManager* newManager);

private:
    friend class CTimersManager;

    u32 period;
    CTimersManager* manager;
};

} // namespace corvado

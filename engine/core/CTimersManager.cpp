#include "engine/core/CTimersManager.h"

#include "engine/core/CEventSystem.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/CTimerCallback.h"

#include <algorithm>

namespace corvado {

// A callback is scheduled here exactly while its manager link points here. Every
// test below reads that link, not a null check: a callback moved to another
// manager during an update has a link to the other manager, and this manager
// neither calls it again nor keeps it.

CTimersManager::CTimersManager() : enabled(true), updating(false), nowMs(0)
{
    mask = EEC_FLOW;
    entries.reserve(1024);
}

CTimersManager::~CTimersManager()
{
    // Taken out first: releasing an owner may run code that reaches this manager.
    std::vector<SEntry> held;
    held.swap(entries);
    held.insert(held.end(), pendingAdds.begin(), pendingAdds.end());
    pendingAdds.clear();
    for (const SEntry& entry : held) {
        if (entry.callback->manager == this)
            entry.callback->manager = nullptr;
    }
    for (const SEntry& entry : held)
        entry.callback->drop();
}

const CMessageMap& CTimersManager::getMessageMap()
{
    static const CMessageMap& map =
        CMessageMap::derive(IEventHandler::getMessageMap()).on<&CTimersManager::onTimeElapsed>();
    return map;
}

bool CTimersManager::handleMessage(CEvent* msg)
{
    return handleWithMap(getMessageMap(), msg);
}

void CTimersManager::add(CTimerCallback* callback)
{
    if (!callback)
        return;
    if (updating) {
        auto removed = std::find(pendingRemoves.begin(), pendingRemoves.end(), callback);
        if (removed != pendingRemoves.end()) {
            // Its entry is still here, untouched by this update's sweep so far.
            pendingRemoves.erase(removed);
            callback->manager = this;
            return;
        }
    }
    callback->manager = this;
    callback->grab();
    const SEntry entry{callback, nowMs + callback->period};
    if (updating)
        pendingAdds.push_back(entry);
    else
        entries.push_back(entry);
}

void CTimersManager::remove(CTimerCallback* callback)
{
    if (!callback)
        return;
    const bool scheduledHere = callback->manager == this;
    if (scheduledHere)
        callback->manager = nullptr;
    if (updating) {
        // The sweep releases it; add may still take it back before then.
        if (scheduledHere)
            pendingRemoves.push_back(callback);
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].callback == callback) {
            entries[i] = entries.back();
            entries.pop_back();
            callback->drop();
            return;
        }
    }
}

void CTimersManager::setEnabled(bool enable)
{
    enabled = enable;
}

bool CTimersManager::isEnabled() const
{
    return enabled;
}

void CTimersManager::update(u32 elapsedMs)
{
    // A nested update would sweep the array that the outer one is walking.
    if (updating)
        return;
    // A callback may release the last reference to this manager.
    CKeepAlive self(this);
    updating = true;
    if (isEnabled()) {
        nowMs += elapsedMs;
        runDueCallbacks();
    }
    sweep();
    schedulePendingAdds();
    updating = false;
}

void CTimersManager::runDueCallbacks()
{
    // Entries neither move nor grow while updating: adds and removes wait.
    for (size_t i = 0; i < entries.size(); ++i) {
        CTimerCallback* callback = entries[i].callback;
        if (callback->manager != this || !isDue(entries[i].dueMs))
            continue;
        for (;;) {
            // Disabled from inside a callback: the rest stop at once too.
            if (!isEnabled())
                return;
            const u32 period = callback->period;
            if (!callback->onTimer(period)) {
                if (callback->manager == this)
                    callback->manager = nullptr;
                break;
            }
            // The period as the call left it.
            entries[i].dueMs += callback->period;
            if (period == 0 || callback->manager != this || !isDue(entries[i].dueMs))
                break;
        }
    }
}

void CTimersManager::sweep()
{
    for (size_t i = 0; i < entries.size();) {
        CTimerCallback* callback = entries[i].callback;
        // A count of 1 is this entry's own: nobody else holds the owner.
        if (callback->manager == this && callback->getReferenceCount() > 1) {
            ++i;
            continue;
        }
        if (callback->manager == this)
            callback->manager = nullptr;
        entries[i] = entries.back();
        entries.pop_back();
        callback->drop();
    }
    std::vector<CTimerCallback*>().swap(pendingRemoves);
}

void CTimersManager::schedulePendingAdds()
{
    // By index and by value: releasing an owner may add further callbacks.
    for (size_t i = 0; i < pendingAdds.size(); ++i) {
        const SEntry entry = pendingAdds[i];
        // Added and removed again within the update: nothing to keep.
        if (entry.callback->manager == this)
            entries.push_back(entry);
        else
            entry.callback->drop();
    }
    pendingAdds.clear();
}

bool CTimersManager::onTimeElapsed(CEventTimeElapsed* msg)
{
    update(msg->elapsedMs);
    return false;
}

} // namespace corvado

#include "engine/core/CTimerCallback.h"

#include "engine/core/CKeepAlive.h"
#include "engine/core/CTimersManager.h"

namespace corvado {

CTimerCallback& CTimerCallback::operator=(const CTimerCallback& other)
{
    period = other.period;
    return *this;
}

CTimerCallback::~CTimerCallback()
{
    if (manager)
        manager->remove(this);
}

void CTimerCallback::setManager(CTimersManager* newManager)
{
    if (newManager == manager)
        return;
    // The old manager may hold the last reference to the owner.
    CKeepAlive self(this);
    if (manager)
        manager->remove(this);
    if (newManager)
        newManager->add(this);
}

} // namespace corvado

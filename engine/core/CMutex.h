#pragma once
// A recursive lock: the thread that holds it may lock it again. Used for the
// singletons' class locks and by the audio driver around its streamed sounds.
#include "engine/core/IReferenceCounted.h"

#include <mutex>

namespace corvado {

class CMutex : public virtual IReferenceCounted {
public:
    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }

private:
    std::recursive_mutex mutex;
};

// Holds a CMutex for one scope.
class CMutexLock {
public:
    explicit CMutexLock(CMutex& m) : mutex(m) { mutex.lock(); }
    ~CMutexLock() { mutex.unlock(); }
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

private:
    CMutex& mutex;
};

} // namespace corvado

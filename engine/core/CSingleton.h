#pragma once
// How the process-wide services exist once: Loki's SingletonHolder with our own
// class lock (a recursive CMutex), creation and lifetime policies. Created on
// first use, destroyed by the exit processing in reverse order of creation.
// Any thread: the class lock guards creation.
#include "engine/core/CMutex.h"

#include <loki/Singleton.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <type_traits>

namespace corvado {

// Class-level lock policy for Loki. The lock is made the first time a class has
// to create its instance and released at exit; it is registered with the exit
// processing before the instance's destroy routine, so it outlives the instance.
template <class Host, class MutexPolicy>
class CClassLock {
public:
    class Lock {
    public:
        Lock() : mutex(acquire()) { mutex.lock(); }
        explicit Lock(const CClassLock&) : Lock() {}
        explicit Lock(const CClassLock*) : Lock() {}
        ~Lock() { mutex.unlock(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        CMutex& mutex;
    };

    typedef volatile Host VolatileType;

private:
    static CMutex*& slot()
    {
        static CMutex* mutex = nullptr;
        return mutex;
    }

    static CMutex& acquire()
    {
        // Never destroyed: the logger may be re-created while exit handlers run.
        static std::mutex* guard = new std::mutex;
        std::lock_guard<std::mutex> hold(*guard);
        CMutex*& mutex = slot();
        if (!mutex) {
            mutex = new CMutex;
            std::atexit(&release);
        }
        return *mutex;
    }

    static void release()
    {
        CMutex*& mutex = slot();
        if (mutex) {
            mutex->drop();
            mutex = nullptr;
        }
    }
};

template <class T>
class CSingleton;

// Counted services are destroyed by dropping the holder's reference (someone who
// still holds one keeps the object alive); the rest are deleted.
template <class T>
struct CCreateSingleton {
    static T* Create()
    {
        T* made = new T;
        CSingleton<T>::published() = nullptr;
        return made;
    }
    static void Destroy(T* p)
    {
        if constexpr (std::is_base_of_v<IReferenceCounted, T>)
            p->drop();
        else
            delete p;
    }
};

// Use after destruction throws, on every later call too.
template <class T>
struct CDefaultSingletonLifetime {
    static void ScheduleDestruction(T*, Loki::atexit_pfn_t destroy) { std::atexit(destroy); }
    static void OnDeadReference()
    {
        dead() = true;
        throw std::logic_error("Dead Reference Detected");
    }
    static bool& dead()
    {
        static bool flag = false;
        return flag;
    }
};

// Use after destruction creates the object anew, and registers it again, so the
// new one is destroyed by the exit processing too.
template <class T>
struct CPhoenixSingletonLifetime {
    static void ScheduleDestruction(T*, Loki::atexit_pfn_t destroy) { std::atexit(destroy); }
    static void OnDeadReference() {}
    static bool& dead()
    {
        static bool flag = false;
        return flag;
    }
};

template <class T>
struct CSingletonTraits {
    template <class U>
    using Lifetime = CDefaultSingletonLifetime<U>;
};

// The accessor. A class whose constructor may reach its own Instance() calls
// publish(this) first, so such a call returns the object being built.
template <class T>
class CSingleton {
public:
    template <class U>
    using Lifetime = typename CSingletonTraits<T>::template Lifetime<U>;
    using Holder = Loki::SingletonHolder<T, CCreateSingleton, Lifetime, CClassLock, CMutex>;

    static T& Instance()
    {
        if (T* building = published())
            return *building;
        if (Lifetime<T>::dead())
            throw std::logic_error("Dead Reference Detected");
        return Holder::Instance();
    }

    static void publish(T* self) { published() = self; }

private:
    friend struct CCreateSingleton<T>;
    static T*& published()
    {
        static T* building = nullptr;
        return building;
    }
};

} // namespace corvado

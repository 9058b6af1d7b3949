#pragma once
// A worker thread whose body is the virtual run(). A class deriving from it
// must stop its body and join in its own destructor: by the time this base's
// destructor joins, the derived part is already gone.
#include "engine/core/Types.h"

#include <thread>

namespace corvado {

class CThread {
public:
    CThread() = default;
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // False when a thread already runs, or none could be started (logged).
    bool start();
    // Waits for the thread without a time limit; nothing when none runs.
    void join();
    bool isStarted() const { return thread.joinable(); }

protected:
    virtual s32 run() { return 0; }

private:
    std::thread thread;
};

} // namespace corvado

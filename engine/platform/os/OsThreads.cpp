#include "engine/platform/os/OsThreads.h"

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <vector>

namespace corvado {

namespace {

// The probe's threads only wait: a small stack each.
constexpr size_t probeStackBytes = 64 * 1024;

struct SProbeGate {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t opened = PTHREAD_COND_INITIALIZER;
    bool open = false;
};

void* waitAtGate(void* argument)
{
    SProbeGate* gate = static_cast<SProbeGate*>(argument);
    pthread_mutex_lock(&gate->mutex);
    while (!gate->open)
        pthread_cond_wait(&gate->opened, &gate->mutex);
    pthread_mutex_unlock(&gate->mutex);
    return nullptr;
}

// The threads of this process; 0 when /proc does not tell.
u32 countOwnThreads()
{
    DIR* folder = opendir("/proc/self/task");
    if (!folder)
        return 0;
    u32 count = 0;
    while (const dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(folder);
    return count;
}

// A joined thread still counts against the process limit until the kernel
// has released it, a moment later: the probe leaves no such thread behind
// for the next start to run into.
void waitForThreadsGone(u32 before)
{
    if (before == 0)
        return;
    const timespec pause = {0, 1000000};
    for (int i = 0; i < 200 && countOwnThreads() > before; ++i)
        nanosleep(&pause, nullptr);
}

} // namespace

u32 osUsableProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<u32>(count);
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<u32>(online) : 1u;
}

bool osCanStartThreads(u32 count)
{
    const u32 before = countOwnThreads();
    SProbeGate gate;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(&attributes, probeStackBytes);
    std::vector<pthread_t> started;
    started.reserve(count);
    bool all = true;
    for (u32 i = 0; i < count && all; ++i) {
        pthread_t thread;
        all = pthread_create(&thread, &attributes, waitAtGate, &gate) == 0;
        if (all)
            started.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
    pthread_mutex_lock(&gate.mutex);
    gate.open = true;
    pthread_cond_broadcast(&gate.opened);
    pthread_mutex_unlock(&gate.mutex);
    for (pthread_t thread : started)
        pthread_join(thread, nullptr);
    waitForThreadsGone(before);
    return all;
}

const c8* osGetEnvironment(const c8* name)
{
    return name ? getenv(name) : nullptr;
}

bool osSetEnvironment(const c8* name, const c8* value)
{
    return name && value && setenv(name, value, 1) == 0;
}

} // namespace corvado

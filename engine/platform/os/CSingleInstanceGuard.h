#pragma once
// Keeps the game to one running copy: the first start holds an exclusive lock
// on a lock file (the kernel lets go when the process dies, however it dies)
// and writes its window id into it; a later start finds the lock taken, reads
// the id and can raise that window. One object per process, made by the entry
// point and kept until exit. Main thread only.
#include "engine/core/Types.h"

namespace corvado {

class CSingleInstanceGuard {
public:
    // The lock file is "<name>.lock" (characters other than letters, digits,
    // '-', '_' and '.' become '_') in folder, the per-user data folder, which
    // is the same for every start of one user whatever the environment
    // ($XDG_RUNTIME_DIR is not used: with and without it two starts would
    // lock two files). When that file cannot be used (something else is in
    // its way) "<name>.fallback.lock" beside it is; when neither can, the
    // failure is logged and the game runs unguarded.
    CSingleInstanceGuard(const c8* name, const c8* folder);
    ~CSingleInstanceGuard();
    CSingleInstanceGuard(const CSingleInstanceGuard&) = delete;
    CSingleInstanceGuard& operator=(const CSingleInstanceGuard&) = delete;

    // True only when another live process holds the lock.
    bool isAnotherInstanceRunning() const { return anotherRunning; }
    // This process holds the lock.
    bool isGuarded() const { return lockFd >= 0; }
    // The running instance's window id as read at construction; 0 when it has
    // not stored one yet.
    u64 getRunningInstanceWindow() const { return runningWindow; }
    // Restores and raises the running instance's window. False without one.
    // While another instance runs, one line says what became of it and that
    // this start ends.
    bool activateRunningInstance() const;

    // Stores our window id for later starts; false when not guarded or the
    // write failed.
    bool setWindowHandle(u64 windowId);

    // The lock file in use (held or found taken); empty without one.
    const core::stringc& getLockPath() const { return lockPath; }

private:
    int lockFd;
    bool anotherRunning;
    u64 runningWindow;
    core::stringc lockPath;
};

} // namespace corvado

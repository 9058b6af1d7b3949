/*
 * Finds the data folders and the program's own folder from the environment, the password database
 * and /proc. Each lookup accepts only absolute paths and falls through to its next source
 * otherwise. Results are copied into engine strings, and the folders are not checked for
 * existence.
 */
#include "engine/platform/os/OsPaths.h"

#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace corvado {

namespace {

core::stringc homeFolder()
{
    const c8* home = std::getenv("HOME");
    // An unset, empty or relative HOME falls through to the password database.
    if (home && home[0] == '/')
        return core::stringc(home);
    long capacity = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit.
    if (capacity < 1024)
        capacity = 16384;
    std::vector<c8> buffer(static_cast<size_t>(capacity));
    struct passwd record;
    struct passwd* found = nullptr;
    // A user without an entry gives 0 with found still null, so both are tested. The text of
    // pw_dir lies in buffer and has to be copied before returning.
    if (::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return core::stringc(found->pw_dir);
    return core::stringc();
}

} // namespace

core::stringc osGetUserDataHome()
{
    // The XDG rules ignore a relative value.
    const c8* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return core::stringc(dataHome);
    core::stringc home = homeFolder();
    if (home.empty())
        return home;
    // A home of "/" gives "/.local/share", not a doubled slash.
    if (home.lastChar() != '/')
        home += "/";
    home += ".local/share";
    return home;
}

core::stringc osGetSharedDataHome()
{
    const c8* dirs = std::getenv("XDG_DATA_DIRS");
    if (dirs) {
        const c8* start = dirs;
        // The end of the text closes an entry just as ':' does, so the last one is tested too.
        // From ":rel:/opt/share/:/usr/share" the empty and the relative entry are passed over and
        // "/opt/share" is returned.
        for (const c8* p = dirs;; ++p) {
            if (*p == ':' || *p == 0) {
                if (p > start && start[0] == '/') {
                    core::stringc entry(start, static_cast<u32>(p - start));
                    // The size test keeps an entry of "/" from becoming empty.
                    while (entry.size() > 1 && entry.lastChar() == '/')
                        entry = entry.subString(0, entry.size() - 1);
                    return entry;
                }
                if (*p == 0)
                    break;
                start = p + 1;
            }
        }
    }
    return core::stringc("/usr/local/share");
}

core::stringc osGetExecutableFolder()
{
    // readlink does not end the text and truncates silently: a result that
    // fills the buffer may be cut, so grow it and ask again.
    for (size_t capacity = 1024; capacity <= (1u << 20); capacity *= 4) {
        std::vector<c8> buffer(capacity);
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), capacity);
        if (length <= 0)
            return core::stringc();
        if (static_cast<size_t>(length) >= capacity)
            continue;
        // A program deleted while it runs reads as "<path> (deleted)"; its
        // folder may still be there.
        core::stringc path(buffer.data(), static_cast<u32>(length));
        const core::stringc deleted(" (deleted)");
        if (path.size() > deleted.size() && path.subString(path.size() - deleted.size(), deleted.size()) == deleted)
            path = path.subString(0, path.size() - deleted.size());
        if (path.empty() || path[0] != '/')
            return core::stringc();
        const s32 slash = path.findLast('/');
        // A program directly in the root, such as "/init", has its only slash at 0, and its folder
        // is "/" rather than an empty text.
        return slash <= 0 ? core::stringc("/") : path.subString(0, static_cast<u32>(slash));
    }
    return core::stringc();
}

bool osEnterExecutableFolder()
{
    const core::stringc folder = osGetExecutableFolder();
    return !folder.empty() && ::chdir(folder.c_str()) == 0;
}

} // namespace corvado

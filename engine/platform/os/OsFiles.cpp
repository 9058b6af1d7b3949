/*
 * Wraps POSIX descriptors and folder calls so that callers see only engine types and plain
 * results. A COsFile owns one descriptor, with -1 meaning closed; both open calls go through
 * openRegular, which hands back a descriptor only for a regular file. To replace a file without a
 * half-written state, a caller can use createBeside, writeAll, sync and close, then osRenameFile
 * and osSyncFolder, in that order. The transfer loops carry on after short transfers and
 * interrupted calls.
 */
#include "engine/platform/os/OsFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace corvado {

namespace {

EOsFileKind kindOf(const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return EOFK_FILE;
    if (S_ISDIR(info.st_mode))
        return EOFK_FOLDER;
    return EOFK_OTHER;
}

// Reads and writes in pieces the kernel always accepts whole on a regular file.
const u64 maxChunk = 1u << 30;

// Opened without waiting (a FIFO's open would wait for its other end), then
// kept only when it is a regular file, in blocking mode again.
int openRegular(const c8* path, int flags, EOsFileKind* refused)
{
    // Set first, so a failure of the open itself leaves EOFK_NONE behind.
    if (refused)
        *refused = EOFK_NONE;
    int handle;
    do
        handle = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    while (handle < 0 && errno == EINTR);
    if (handle < 0)
        return -1;
    // The check asks the open descriptor, not the path, so it describes the very file that was
    // opened even if the path is replaced meanwhile.
    struct stat info;
    const bool known = ::fstat(handle, &info) == 0;
    const bool regular = known && S_ISREG(info.st_mode);
    const int status = regular ? ::fcntl(handle, F_GETFL) : -1;
    // O_NONBLOCK was needed for the open only; the other status flags, such as O_APPEND, are kept.
    if (!regular || status < 0 || ::fcntl(handle, F_SETFL, status & ~O_NONBLOCK) != 0) {
        if (refused && known && !regular)
            *refused = kindOf(info);
        ::close(handle);
        return -1;
    }
    return handle;
}

} // namespace

COsFile::~COsFile()
{
    if (fd >= 0)
        ::close(fd);
}

COsFile& COsFile::operator=(COsFile&& other) noexcept
{
    // Without this test a self-assignment would close the descriptor and then lose it.
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

bool COsFile::openForReading(const c8* path, EOsFileKind* refused)
{
    // An object that is already open gives up its old descriptor first, which would leak
    // otherwise. If the new open fails, the object stays closed.
    close();
    fd = openRegular(path, O_RDONLY, refused);
    return fd >= 0;
}

bool COsFile::openForAppending(const c8* path, EOsFileKind* refused)
{
    close();
    fd = openRegular(path, O_WRONLY | O_CREAT | O_APPEND, refused);
    return fd >= 0;
}

// For the target "save/a.xml" in process 812 the first candidate is "save/.a.xml.812-0.tmp", the
// next "save/.a.xml.812-1.tmp". The same folder means the same file system in the usual case,
// which a later rename onto the target needs. On failure createdPath is not touched.
bool COsFile::createBeside(const c8* target, core::stringc& createdPath)
{
    close();
    const c8* slash = std::strrchr(target, '/');
    // The length includes the slash; a target without one gives an empty folder, so the file lands
    // in the working folder.
    core::stringc folder = slash ? core::stringc(target, static_cast<u32>(slash - target + 1)) : core::stringc();
    const c8* base = slash ? slash + 1 : target;
    // Exclusive creation decides; the process id only makes a clash unlikely.
    for (u32 attempt = 0; attempt < 1000; ++attempt) {
        c8 suffix[48];
        std::snprintf(suffix, sizeof(suffix), ".%ld-%u.tmp", static_cast<long>(::getpid()), attempt);
        core::stringc candidate = folder;
        candidate += ".";
        candidate += base;
        candidate += suffix;
        int handle;
        do
            handle = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        while (handle < 0 && errno == EINTR);
        if (handle >= 0) {
            fd = handle;
            createdPath = candidate;
            return true;
        }
        // Only a name already taken is worth another number; other errors, such as a missing
        // folder, end the search at once.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool COsFile::isMadeBeside(const c8* name, const c8* targetName)
{
    // "." target "." digits "-" digits ".tmp"
    const size_t targetLength = std::strlen(targetName);
    // The order of the tests matters: the character after the target name is read only once the
    // comparison has shown that name is long enough.
    if (name[0] != '.' || std::strncmp(name + 1, targetName, targetLength) != 0 || name[1 + targetLength] != '.')
        return false;
    const c8* at = name + 2 + targetLength;
    // With ".a.xml.812-0.tmp" and "a.xml", at starts on the 8. The first pass takes 812 and needs
    // '-', the second takes 0 and needs '.', which leaves "tmp". An empty run of digits is
    // refused.
    for (int part = 0; part < 2; ++part) {
        const c8* digits = at;
        while (*at >= '0' && *at <= '9')
            ++at;
        if (at == digits || *at != (part == 0 ? '-' : '.'))
            return false;
        ++at;
    }
    return std::strcmp(at, "tmp") == 0;
}

void COsFile::copyPermissionsFrom(const c8* path)
{
    struct stat info;
    // The mask strips the file type from st_mode and keeps the set-id and sticky bits. Unlike the
    // mode given to open, fchmod is not reduced by the umask.
    if (fd >= 0 && ::stat(path, &info) == 0 && S_ISREG(info.st_mode))
        ::fchmod(fd, info.st_mode & 07777);
}

// A result below size means the end of the file was met. After -1 the buffer may hold some bytes
// and the position may have moved, so seek before trying again.
s64 COsFile::read(void* buffer, u64 size)
{
    u8* out = static_cast<u8*>(buffer);
    u64 done = 0;
    while (done < size) {
        const u64 piece = size - done < maxChunk ? size - done : maxChunk;
        const ssize_t got = ::read(fd, out + done, piece);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<u64>(got);
    }
    return static_cast<s64>(done);
}

s64 COsFile::readAt(void* buffer, u64 size, s64 offset) const
{
    u8* out = static_cast<u8*>(buffer);
    u64 done = 0;
    while (done < size) {
        const u64 piece = size - done < maxChunk ? size - done : maxChunk;
        // pread leaves the descriptor's position alone, so each piece must work out its own offset
        // from done.
        const ssize_t got = ::pread(fd, out + done, piece, static_cast<off_t>(offset + static_cast<s64>(done)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<u64>(got);
    }
    return static_cast<s64>(done);
}

// After false, part of the buffer may already be in the file.
bool COsFile::writeAll(const void* buffer, u64 size)
{
    const u8* in = static_cast<const u8*>(buffer);
    u64 done = 0;
    while (done < size) {
        const u64 piece = size - done < maxChunk ? size - done : maxChunk;
        const ssize_t put = ::write(fd, in + done, piece);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Going on after a write of no bytes could loop forever.
        if (put == 0)
            return false;
        done += static_cast<u64>(put);
    }
    return true;
}

bool COsFile::seekTo(s64 offset)
{
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

s64 COsFile::getSize() const
{
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return -1;
    return static_cast<s64>(info.st_size);
}

bool COsFile::sync()
{
    int result;
    do
        result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

bool COsFile::close()
{
    // Closing twice is harmless, which lets the open calls close without asking.
    if (fd < 0)
        return true;
    const int result = ::close(fd);
    // Cleared even after an error: a second close of the same number could hit a descriptor that
    // another thread has just been given.
    fd = -1;
    // Linux releases the descriptor even when close is interrupted.
    return result == 0 || errno == EINTR;
}

EOsFileKind osGetFileKind(const c8* path)
{
    struct stat info;
    if (::stat(path, &info) != 0)
        return EOFK_NONE;
    return kindOf(info);
}

bool osRemoveFile(const c8* path)
{
    return ::unlink(path) == 0;
}

// An existing file at the new path is replaced in one step; a rename across file systems fails.
bool osRenameFile(const c8* from, const c8* to)
{
    return ::rename(from, to) == 0;
}

bool osSyncFolder(const c8* path)
{
    // The name of a file is stored in its folder, so syncing the file alone does not cover a
    // rename; the folder itself has to be opened and synced.
    const int handle = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool synced = ::fsync(handle) == 0;
    ::close(handle);
    return synced;
}

bool osMakeFolder(const c8* path, u32 mode)
{
    if (::mkdir(path, static_cast<mode_t>(mode)) == 0)
        return true;
    // mkdir also reports EEXIST when a file has that name, so the kind decides. A link to a folder
    // counts as one.
    return errno == EEXIST && osGetFileKind(path) == EOFK_FOLDER;
}

bool osMakeFolders(const c8* path, u32 mode)
{
    const core::stringc whole(path ? path : "");
    // Starting at 1 skips the root, and doubled slashes count once: "/a//b/c" makes "/a", "/a//b"
    // and then the whole path. Results on the way are not checked, since the last call fails if a
    // parent is missing.
    for (u32 i = 1; i < whole.size(); ++i) {
        if (whole[i] == '/' && whole[i - 1] != '/')
            osMakeFolder(whole.subString(0, i).c_str(), mode);
    }
    return !whole.empty() && osMakeFolder(whole.c_str(), mode);
}

bool osListFolder(const c8* path, core::array<SOsFolderEntry>& entries)
{
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    DIR* listing = ::fdopendir(folder);
    // Once fdopendir succeeds, the descriptor belongs to the listing and closedir closes it; only
    // on failure is it closed here.
    if (!listing) {
        ::close(folder);
        return false;
    }
    // Cleared only now, so a folder that cannot be opened leaves the caller's entries as they
    // were.
    entries.clear();
    while (struct dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        SOsFolderEntry item;
        item.name = entry->d_name;
        // Some file systems report no type in d_type, so those entries are asked for one by one,
        // as links are. A link to nothing stays in the list with EOFK_NONE.
        struct stat info;
        // Links count as what they point at.
        if (entry->d_type == DT_REG)
            item.kind = EOFK_FILE;
        else if (entry->d_type == DT_DIR)
            item.kind = EOFK_FOLDER;
        else if (::fstatat(::dirfd(listing), entry->d_name, &info, 0) == 0)
            item.kind = kindOf(info);
        else
            item.kind = EOFK_NONE;
        entries.push_back(item);
    }
    ::closedir(listing);
    return true;
}

core::stringc osGetWorkingFolder()
{
    for (size_t capacity = 1024; capacity <= (1u << 20); capacity *= 4) {
        core::array<c8> buffer;
        buffer.set_used(static_cast<u32>(capacity));
        if (::getcwd(buffer.pointer(), capacity))
            return core::stringc(buffer.const_pointer());
        // ERANGE means the buffer was too small, so a four times larger one is tried, up to 1 MiB;
        // a larger buffer does not cure other errors.
        if (errno != ERANGE)
            break;
    }
    return core::stringc();
}

bool osSetWorkingFolder(const c8* path)
{
    // The working folder belongs to the whole process, so relative paths change their meaning for
    // every thread.
    return ::chdir(path) == 0;
}

} // namespace corvado

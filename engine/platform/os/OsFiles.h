#pragma once
// Files and folders on the local disk, in engine types: paths are narrow text
// with '/' as separator. The file classes, the file system and the archives
// reach the disk only through these. Any thread; one COsFile per thread.
#include "engine/core/Types.h"

namespace corvado {

enum EOsFileKind {
    EOFK_NONE = 0,   // nothing there, or not reachable
    EOFK_FILE = 1,   // a regular file (after following links)
    EOFK_FOLDER = 2,
    EOFK_OTHER = 3,  // device, pipe, socket
};

struct SOsFolderEntry {
    core::stringc name;
    EOsFileKind kind;
};

// One open descriptor, closed by the destructor unless close() came first.
class COsFile {
public:
    COsFile() : fd(-1) {}
    ~COsFile();
    COsFile(COsFile&& other) noexcept : fd(other.fd) { other.fd = -1; }
    COsFile& operator=(COsFile&& other) noexcept;
    COsFile(const COsFile&) = delete;
    COsFile& operator=(const COsFile&) = delete;

    // Only regular files open: the open never waits (a FIFO without a
    // writer), and a folder, FIFO, device or socket is refused, its kind in
    // refused (when given; EOFK_NONE for any other failure).
    bool openForReading(const c8* path, EOsFileKind* refused = nullptr);
    // Creates the file when missing; every write goes to its end. Refuses
    // what is not a regular file, as openForReading does.
    bool openForAppending(const c8* path, EOsFileKind* refused = nullptr);
    // A new file beside target (same folder), named from target and made with
    // exclusive creation, so it never replaces anything. createdPath: its path.
    bool createBeside(const c8* target, core::stringc& createdPath);
    // Whether a file name is one that createBeside makes for a target of the
    // name targetName (both without folder).
    static bool isMadeBeside(const c8* name, const c8* targetName);
    // Gives the open file the permission bits of the file at path, if there is one.
    void copyPermissionsFrom(const c8* path);

    bool isOpen() const { return fd >= 0; }
    // Reads until size bytes or the end: the count read, -1 on an error.
    s64 read(void* buffer, u64 size);
    // The same at an absolute offset; the descriptor's position is not used.
    s64 readAt(void* buffer, u64 size, s64 offset) const;
    // True when every byte was written.
    bool writeAll(const void* buffer, u64 size);
    bool seekTo(s64 offset);
    // -1 on an error.
    s64 getSize() const;
    // Data and metadata reach the disk.
    bool sync();
    // False when the kernel reports an error for the last writes.
    bool close();

private:
    int fd;
};

EOsFileKind osGetFileKind(const c8* path);
// Removes a file (not a folder).
bool osRemoveFile(const c8* path);
bool osRenameFile(const c8* from, const c8* to);
// Makes a rename inside the folder durable.
bool osSyncFolder(const c8* path);
// Makes one folder with the permission bits in mode (less the umask); true
// when the folder exists afterwards, also when it was there before.
bool osMakeFolder(const c8* path, u32 mode);
// osMakeFolder for every missing folder of path, from the top down; true when
// path is a folder afterwards.
bool osMakeFolders(const c8* path, u32 mode);
// The entries of a folder without "." and "..", in the order the disk gives.
bool osListFolder(const c8* path, core::array<SOsFolderEntry>& entries);
// Empty on failure.
core::stringc osGetWorkingFolder();
bool osSetWorkingFolder(const c8* path);

} // namespace corvado

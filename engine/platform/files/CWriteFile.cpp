/*
 * Collects written bytes in a 64 KiB buffer and passes them on to an open file: the target itself
 * when appending, otherwise a temporary one that takes over the target's name at the end. Writing
 * and seeking share one position and one size, which count buffered bytes too. The first failed
 * write or seek is remembered, so later ones are refused and closing reports failure.
 */
#include "engine/platform/files/CWriteFile.h"

#include "engine/core/CEngineLog.h"

#include <climits>
#include <cstring>
#include <utility>

namespace corvado {

namespace {

const size_t bufferCapacity = 64 * 1024;

// "data/a.xml" gives "data", "/a.xml" gives "/", and a bare "a.xml" gives ".".
core::stringc folderOf(const core::stringc& path)
{
    const s32 slash = path.findLast('/');
    if (slash < 0)
        return core::stringc(".");
    if (slash == 0)
        return core::stringc("/");
    return path.subString(0, static_cast<u32>(slash));
}

} // namespace

CWriteFile* CWriteFile::create(const core::stringc& diskPath, bool append)
{
    if (diskPath.empty())
        return nullptr;
    COsFile opened;
    core::stringc temporary;
    if (append) {
        EOsFileKind refused = EOFK_NONE;
        if (!opened.openForAppending(diskPath.c_str(), &refused)) {
            if (refused != EOFK_NONE)
                CEngineLog::Instance().log("Not a regular file, not written", diskPath.c_str(), ELS_ERROR);
            return nullptr;
        }
    } else {
        if (osGetFileKind(diskPath.c_str()) == EOFK_FOLDER || !opened.createBeside(diskPath.c_str(), temporary))
            return nullptr;
        // The rename puts this new file in the old one's place, so it has to carry the old
        // permissions.
        opened.copyPermissionsFrom(diskPath.c_str());
    }
    return new CWriteFile(std::move(opened), diskPath, temporary, append);
}

CWriteFile::CWriteFile(COsFile&& opened, const core::stringc& target, const core::stringc& temporary, bool appending)
    : file(std::move(opened)), path(target), temporaryPath(temporary), append(appending), failed(false), closed(false),
      closeResult(false), pos(0), size(0)
{
    buffer.reserve(bufferCapacity);
}

CWriteFile::~CWriteFile()
{
    close();
}

bool CWriteFile::flush()
{
    if (buffer.empty())
        return !failed;
    if (!failed && !file.writeAll(buffer.data(), buffer.size()))
        failed = true;
    // Emptied on failure too: those bytes are dropped, not retried.
    buffer.clear();
    return !failed;
}

s32 CWriteFile::write(const void* data, u32 sizeToWrite)
{
    if (closed || failed || !data)
        return 0;
    // The count is returned as an s32, so a larger request is cut short.
    if (sizeToWrite > static_cast<u32>(INT_MAX))
        sizeToWrite = static_cast<u32>(INT_MAX);
    // With 60000 bytes waiting, 10000 more would make 70000, over 65536: the 60000 go out first,
    // keeping the order, and the 10000 are buffered. A block of 70000 skips the buffer.
    if (buffer.size() + sizeToWrite > bufferCapacity) {
        if (!flush())
            return 0;
        if (sizeToWrite >= bufferCapacity) {
            if (!file.writeAll(data, sizeToWrite)) {
                failed = true;
                return 0;
            }
            pos += static_cast<long>(sizeToWrite);
            if (pos > size)
                size = pos;
            return static_cast<s32>(sizeToWrite);
        }
    }
    const u8* bytes = static_cast<const u8*>(data);
    buffer.insert(buffer.end(), bytes, bytes + sizeToWrite);
    pos += static_cast<long>(sizeToWrite);
    if (pos > size)
        size = pos;
    return static_cast<s32>(sizeToWrite);
}

bool CWriteFile::seek(long finalPos, bool relativeMovement)
{
    if (closed || failed || append)
        return false;
    const long target = relativeMovement ? pos + finalPos : finalPos;
    if (target < 0 || target > size)
        return false;
    // Waiting bytes belong at the old position, so they go out before the file moves.
    if (!flush() || !file.seekTo(target)) {
        failed = true;
        return false;
    }
    pos = target;
    return true;
}

long CWriteFile::getPos() const
{
    // In append mode this counts from 0 at opening, not from the file's start.
    return pos;
}

const core::stringc& CWriteFile::getFileName() const
{
    return path;
}

void CWriteFile::discard()
{
    if (closed)
        return;
    // Set first, so the destructor's close() returns early and renames nothing.
    closed = true;
    closeResult = false;
    buffer.clear();
    file.close();
    if (!append)
        osRemoveFile(temporaryPath.c_str());
}

bool CWriteFile::close()
{
    if (closed)
        return closeResult;
    closed = true;
    bool ok = flush();
    // The call stands left of && so that sync and close run even after a failure.
    ok = file.sync() && ok;
    ok = file.close() && ok;
    if (!append) {
        if (ok && !osRenameFile(temporaryPath.c_str(), path.c_str()))
            ok = false;
        if (ok)
            osSyncFolder(folderOf(path).c_str()); // the data is in place already; this only makes the rename last
        else
            osRemoveFile(temporaryPath.c_str());
    }
    if (!ok)
        CEngineLog::Instance().log("Could not write file", path.c_str(), ELS_ERROR);
    closeResult = ok;
    return ok;
}

} // namespace corvado

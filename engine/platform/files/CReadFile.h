#pragma once
// A file on disk open for reading. Made by the file system and the folder
// archive; the caller drops it. One thread at a time, except readAt.
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/os/OsFiles.h"

namespace corvado {

class CReadFile : public IReadFile {
public:
    // diskPath as the disk names it ('/' separators); name is what
    // getFileName reports. Null when the file does not open; a folder, FIFO,
    // device or socket is refused without waiting, with a log line.
    static CReadFile* open(const core::stringc& diskPath, const core::stringc& name);

    s32 read(void* buffer, u32 sizeToRead) override;
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getSize() const override;
    long getPos() const override;
    const core::stringc& getFileName() const override;

    // Reads at an absolute position without moving this file's position.
    s32 readAt(long position, void* buffer, u32 sizeToRead) const;

private:
    CReadFile(COsFile&& opened, long fileSize, const core::stringc& fileName);

    COsFile file;
    long size;
    long pos;
    core::stringc name;
};

} // namespace corvado

#pragma once
// A file on disk open for writing. Replacing a file is safe: the bytes go to a
// new file beside it, which close() flushes, syncs and renames over the old
// one, so a crash or a full disk never loses the old file. Made by the file
// system (createAndWriteFile); the caller drops it. One thread at a time.
#include "engine/platform/files/IWriteFile.h"
#include "engine/platform/os/OsFiles.h"

#include <vector>

namespace corvado {

class CWriteFile : public IWriteFile {
public:
    // diskPath as the disk names it. append: writes go straight to the end of
    // the file (made when missing), without the safe replacement. Null when
    // the file cannot be made.
    static CWriteFile* create(const core::stringc& diskPath, bool append);
    // Closes when close() was not called; a failure is logged there.
    ~CWriteFile() override;
    CWriteFile(const CWriteFile&) = delete;
    CWriteFile& operator=(const CWriteFile&) = delete;

    // Bytes are buffered: a full disk may show only at close().
    s32 write(const void* buffer, u32 sizeToWrite) override;
    // Within what was written; refused in append mode.
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getPos() const override;
    const core::stringc& getFileName() const override;

    // Writes out, syncs, closes and puts the file in place. True when every
    // write, the sync, the close and the rename succeeded; on false the old
    // file is as it was, the new bytes are gone, and the failure is logged.
    // Later writes fail; a second call repeats the first result.
    bool close();
    // Gives up: the new bytes are removed and the old file stays as it was
    // (append mode keeps what was written). close() then gives false.
    void discard();
    // False once a write or flush failed.
    bool isOk() const { return !failed; }

    // Whether name (without folder) is a temporary file that replacing a file
    // named targetName makes, which an interrupted replacement leaves behind.
    static bool isTemporaryOf(const core::stringc& name, const core::stringc& targetName)
    {
        return COsFile::isMadeBeside(name.c_str(), targetName.c_str());
    }

private:
    CWriteFile(COsFile&& opened, const core::stringc& target, const core::stringc& temporary, bool appending);
    bool flush();

    COsFile file;
    core::stringc path;
    core::stringc temporaryPath; // empty in append mode
    bool append;
    bool failed;
    bool closed;
    bool closeResult;
    long pos;
    long size;
    std::vector<u8> buffer;
};

} // namespace corvado

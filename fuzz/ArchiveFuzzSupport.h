#pragma once
// Walks a mounted archive the way the file system uses one: every entry is
// looked up by name and opened, and what opens is read to its end.
#include "engine/core/CSharedRef.h"
#include "engine/platform/files/IFileArchive.h"
#include "engine/platform/files/IReadFile.h"

namespace corvado {
namespace fuzz {

inline void walkArchive(IFileArchive* archive)
{
    if (!archive)
        return;
    // Enough entries to reach every code path; a directory of thousands of
    // entries would only make each input slow.
    const u32 count = archive->getFileCount() < 64 ? archive->getFileCount() : 64;
    u8 buffer[4096];
    for (u32 i = 0; i <= count; ++i) {
        const SArchiveEntry* entry = archive->getFileEntry(i);
        if (entry)
            archive->findFile(entry->fullName);
        CSharedRef<IReadFile> file(archive->openFile(static_cast<s32>(i)));
        if (!file)
            continue;
        file->getSize();
        while (file->read(buffer, sizeof(buffer)) > 0) {
        }
        file->seek(0);
        file->read(buffer, 1);
    }
    archive->findFile("missing/file.txt");
    archive->openFile(-1);
}

} // namespace fuzz
} // namespace corvado

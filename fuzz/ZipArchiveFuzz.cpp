// The ZIP archive over any bytes: the loader's probe, the directory, and every
// entry opened (stored, or inflated and checked).
#include "ArchiveFuzzSupport.h"
#include "FuzzSupport.h"
#include "engine/platform/files/CZipArchive.h"
#include "engine/platform/files/CZipArchiveLoader.h"

using namespace corvado;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::silenceLog(), true);
    (void)ready;
    CSharedRef<IReadFile> file = fuzz::inputFile(data, size, "fuzz.zip");
    CSharedRef<CZipArchiveLoader> loader(new CZipArchiveLoader(nullptr));
    loader->canLoad(file.get());
    file->seek(0);
    for (int mode = 0; mode < 2; ++mode) {
        CSharedRef<IFileArchive> archive(loader->createArchive(file.get(), mode == 1, mode == 1));
        fuzz::walkArchive(archive.get());
        file->seek(0);
    }
    return 0;
}

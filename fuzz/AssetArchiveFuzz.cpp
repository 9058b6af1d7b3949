// The asset archive over any bytes with a fixed key: the loader's probe, the
// header and directory checks, and every entry read whole and deciphered.
#include "ArchiveFuzzSupport.h"
#include "FuzzSupport.h"
#include "engine/platform/files/CAssetArchive.h"
#include "engine/platform/files/CAssetArchiveLoader.h"

using namespace corvado;

namespace {

// The seed corpus was packed with this key (qcapack --key-file).
const char* const fuzzKey = "FuzzKey-0123456789";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::silenceLog(), true);
    (void)ready;
    CSharedRef<IReadFile> file = fuzz::inputFile(data, size, "fuzz.qca");
    CSharedRef<CAssetArchiveLoader> loader(new CAssetArchiveLoader(nullptr));
    loader->canLoad(file.get());
    file->seek(0);
    for (int mode = 0; mode < 2; ++mode) {
        CSharedRef<IFileArchive> archive(CAssetArchive::create(file.get(), fuzzKey, mode == 1, mode == 1));
        fuzz::walkArchive(archive.get());
        if (archive)
            archive->findFile(mode == 1 ? "STRINGS/DICTIONARY.XML" : "strings\\Dictionary.xml");
        file->seek(0);
    }
    return 0;
}

// The image registry over any bytes, under a name of every format it reads and
// one it does not: each loader as the registry picks it (by the name, then by
// the content), behind the registry's header check. A loaded image is read
// through to its last byte, so that a buffer smaller than its size shows.
#include "FuzzSupport.h"
#include "engine/platform/graphics/CImage.h"
#include "engine/platform/graphics/ImageHeaders.h"

#include <algorithm>

using namespace corvado;

namespace {

// An input that claims a size the registry takes, above a megapixel (a few
// bytes of run-length data can fill 17 megapixels), is left out: decoding it
// under the sanitizers takes seconds a name and runs the code a small one
// runs. Sizes the registry refuses are still tried.
bool claimsALargeAllowedSize(const uint8_t* data, size_t size)
{
    const u32 count = static_cast<u32>(std::min<size_t>(size, 1u << 20));
    for (auto read : {readBmpHeader, readJpegHeader, readTgaHeader, readPcxHeader, readPngHeader, readWalHeader,
                      readPnmHeader}) {
        const SImageHeader header = read(data, count);
        if (header.recognised && imageSizeAllowed(header.width, header.height) &&
            header.width * header.height > (u64(1) << 20))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::silenceLog(), true);
    (void)ready;
    if (claimsALargeAllowedSize(data, size))
        return 0;
    static const char* const names[] = {"fuzz.bmp", "fuzz.jpg", "fuzz.tga", "fuzz.pcx",
                                        "fuzz.png", "fuzz.wal", "fuzz.ppm", "fuzz.dat"};
    for (const char* name : names) {
        CSharedRef<IReadFile> file = fuzz::inputFile(data, size, name);
        CSharedRef<CImage> image(CImageLoaderRegistry::Instance().loadImage(file.get(), CContentKey(nullptr, name)));
        if (!image)
            continue;
        video::IImage* pixels = image->getImage();
        const u8* bytes = static_cast<const u8*>(pixels->lock());
        const u32 count = pixels->getImageDataSizeInBytes();
        // A byte in every 64 and the last: a buffer smaller than the size
        // shows, and an image of tens of megabytes does not take seconds.
        u32 sum = 0;
        for (u32 i = 0; bytes && i < count; i += 64)
            sum += bytes[i];
        if (bytes && count > 0)
            sum += bytes[count - 1];
        pixels->unlock();
        if (sum == 0xffffffffu)
            std::abort(); // keeps the sum from being optimised away
    }
    return 0;
}

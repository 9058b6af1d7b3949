// The image registry over any bytes, under a name of every format it reads and
// one it does not: each loader as the registry picks it (by the name, then by
// the content), behind the registry's header check. A loaded image is read
// whole, so that a buffer smaller than its size shows.
#include "FuzzSupport.h"
#include "engine/platform/graphics/CImage.h"

using namespace corvado;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::silenceLog(), true);
    (void)ready;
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
        u32 sum = 0;
        for (u32 i = 0; bytes && i < count; ++i)
            sum += bytes[i];
        pixels->unlock();
        if (sum == 0xffffffffu)
            std::abort(); // keeps the sum from being optimised away
    }
    return 0;
}

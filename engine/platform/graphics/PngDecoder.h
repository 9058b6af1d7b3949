#pragma once
// PNG decoding straight through libpng into memory of its own: no Irrlicht
// object, no log, no shared state, so it may run on any thread (the start-up
// decodes the first logo on a worker with it). The pixels come out as
// Irrlicht's PNG loader makes them: A8R8G8B8 when the file has alpha (a
// channel or a transparency chunk), else R8G8B8, with the same expansion and
// gamma handling, so an image made from them equals the registry's.
#include "engine/core/Types.h"

#include <memory>
#include <string>

namespace irr {
namespace video {
class IImage;
class IVideoDriver;
} // namespace video
} // namespace irr

namespace corvado {

struct SDecodedPng {
    u32 width = 0;
    u32 height = 0;
    bool hasAlpha = false;           // A8R8G8B8 (4 bytes a pixel), else R8G8B8 (3)
    std::unique_ptr<u8[]> pixels;    // rows top down, no padding
    u32 bytesPerPixel() const { return hasAlpha ? 4 : 3; }
};

// Decodes the PNG file in data. A file without the PNG header, with a size
// imageSizeAllowed refuses, or that libpng cannot read gives false and a
// reason in error (what the caller may log); libpng's warnings are dropped.
bool decodePng(const u8* data, size_t size, SDecodedPng& image, std::string& error);

// An Irrlicht image over the decoded pixels, which it takes over (image is
// emptied); made by driver (the registry's NULL driver). Null when image holds
// nothing. Main thread.
video::IImage* makeIrrlichtImage(video::IVideoDriver* driver, SDecodedPng& image);

} // namespace corvado

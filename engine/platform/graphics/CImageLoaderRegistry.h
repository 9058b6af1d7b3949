#pragma once
// The process-wide list of image loaders and writers: every image the engine
// reads from a file and every image it writes goes through it. Loaders: BMP,
// JPEG, TGA, PCX and PPM (also PGM and PBM), bounded decoders of our own
// (Irrlicht 1.8's trust the file), and Irrlicht's PNG and WAL loaders; before
// any loader sees a file, the registry reads the size its header claims and
// refuses an impossible one. Writers: BMP, JPEG, TGA, PCX (which writes
// nothing), PNG, PPM. Irrlicht's come from an Irrlicht NULL device that the
// registry creates on first use, so they work before any window exists.
// Main thread only.
#include "engine/core/CSingleton.h"
#include "engine/core/IEventHandler.h"

#include "engine/platform/graphics/CIrrlichtLogForwarder.h"

#include <memory>
#include <vector>

namespace irr {
class IrrlichtDevice;
namespace video {
class IImage;
class IImageLoader;
class IImageWriter;
class IVideoDriver;
} // namespace video
} // namespace irr

namespace corvado {

class CContentKey;
class CImage;
class IReadFile;
class IWriteFile;

class CImageLoaderRegistry : public IEventHandler {
public:
    static CImageLoaderRegistry& Instance() { return CSingleton<CImageLoaderRegistry>::Instance(); }

    // Quality that stands for "none given": JPEG is then written at 100.
    static constexpr s32 defaultQuality = -1;

    CImageLoaderRegistry();
    ~CImageLoaderRegistry() override;

    // Files larger than this are not read.
    static constexpr long maxFileSize = 256L * 1024 * 1024;

    // The image in the file (read whole from its start), with key attached,
    // or null. Loaders whose extension test accepts the file's name try
    // first, in order; then every other loader whose content test recognises
    // the file, in order. A loader gets the file only when the file holds its
    // format's header and the size that header claims is allowed
    // (imageSizeAllowed); when no loader made an image and a size was
    // refused, the line "Image size refused" names the file and that size.
    // The caller drops the result.
    CImage* loadImage(IReadFile* file, const CContentKey& key) const;

    // Writes image with the first writer, in order, whose extension test
    // accepts the file's name and that succeeds. quality goes to the writer
    // (JPEG: 1 to 100), defaultQuality meaning 100.
    bool writeImage(IWriteFile* file, video::IImage* image, s32 quality = defaultQuality) const;

    u32 getLoaderCount() const { return u32(formats.size()); }
    u32 getWriterCount() const { return u32(writers.size()); }

    // The NULL driver behind the registry, for making images in memory
    // (createImage); lent, null when Irrlicht could not make the device.
    video::IVideoDriver* getNullDriver() const;

private:
    // One loader: the names it takes, how it recognises its files and reads
    // their header, and its decoder (ours, or Irrlicht's loader).
    struct SImageFormat;

    // Irrlicht's log lines go to the engine log, not to standard output.
    CIrrlichtLogForwarder logForwarder{""}; // outlives the device, which calls it
    irr::IrrlichtDevice* device;
    std::vector<std::unique_ptr<SImageFormat>> formats;
    std::vector<video::IImageWriter*> writers; // one Irrlicht reference each
};

} // namespace corvado

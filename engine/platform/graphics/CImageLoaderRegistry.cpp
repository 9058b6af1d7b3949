/*
 * Turns picture files into images and images into picture files, choosing among formats by file
 * name and then by content. The constructor makes an Irrlicht device with a NULL driver and fills
 * two lists from it: formats out of LOADERS and writers out of writerExtensions, both in table
 * order. A load reads the whole file into memory, gathers candidate formats and lets one decode
 * only after its header was recognised and its size allowed. A write offers one adapter to the
 * accepting writers until one succeeds. Without a device both lists stay empty, so loads give null
 * and writes give false.
 */
#include "engine/platform/graphics/CImageLoaderRegistry.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/files/CIrrFileAdapters.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/files/IWriteFile.h"
#include "engine/platform/graphics/CImage.h"
#include "engine/platform/graphics/ImageDecoders.h"
#include "engine/platform/graphics/ImageHeaders.h"

#include <irrlicht/IImageLoader.h>
#include <irrlicht/IImageWriter.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>
#include <irrlicht/coreutil.h>
#include <irrlicht/irrlicht.h>

#include <cstdio>

namespace corvado {

namespace {

// damage: set when the image decoded from a damaged file.
using Decode = video::IImage* (*)(video::IVideoDriver*, const u8*, u32, core::stringc& damage);

// A decoder that refuses whatever is damaged.
template <video::IImage* (*Decoder)(video::IVideoDriver*, const u8*, u32)>
video::IImage* wholeOrNothing(video::IVideoDriver* driver, const u8* data, u32 size, core::stringc&)
{
    // The damage argument is left untouched, so SImageFormat::load logs no damage warning for
    // these formats.
    return Decoder(driver, data, size);
}
using Recognise = bool (*)(const u8*, u32);
using ReadHeader = SImageHeader (*)(const u8*, u32);

// Gives the PNG header reader the signature of a content test, so that one function decides both
// whether a PNG is a candidate and whether its header holds.
bool recognisesPng(const u8* data, u32 size)
{
    return readPngHeader(data, size).recognised;
}

// The registry's loaders in their order. Without a decoder of our own the
// format is Irrlicht's loader of the first extension, picked out of the NULL
// driver's list; fits then says whether the file holds what the header
// announces (Irrlicht's reads trust it).
const struct {
    const c8* extensions[3];
    Recognise recognise; // null: never recognised by content
    ReadHeader header;
    Decode decode;
    Recognise fits;
} LOADERS[] = {
    {{"bmp", "", ""}, &looksLikeBmp, &readBmpHeader, &wholeOrNothing<&decodeBmp>, nullptr},
    {{"jpg", "jpeg", ""}, &looksLikeJpeg, &readJpegHeader, &decodeJpeg, nullptr},
    {{"tga", "", ""}, &looksLikeTga, &readTgaHeader, &wholeOrNothing<&decodeTga>, nullptr},
    {{"pcx", "", ""}, &looksLikePcx, &readPcxHeader, &wholeOrNothing<&decodePcx>, nullptr},
    {{"png", "", ""}, &recognisesPng, &readPngHeader, nullptr, nullptr},
    {{"wal", "", ""}, nullptr, &readWalHeader, nullptr, &walFitsItsFile},
    {{"ppm", "pgm", "pbm"}, &looksLikePnm, &readPnmHeader, &wholeOrNothing<&decodePnm>, nullptr},
};
// The order here is the order in which writeImage asks the writers.
const c8* const writerExtensions[] = {"bmp", "jpg", "tga", "pcx", "png", "ppm"};

const u32 fullQuality = 100;

// The engine writes no PCX files: a PCX name is accepted, nothing is written
// and the write reports failure.
class CPcxStandInWriter : public video::IImageWriter {
public:
    bool isAWriteableFileExtension(const irr::io::path& fileName) const override
    {
        return irr::core::hasFileExtension(fileName, "pcx");
    }

    bool writeImage(irr::io::IWriteFile* file, video::IImage* image, u32 param) const override
    {
        CEngineLog::Instance().log("PCX writer not yet implemented. Image not written.", file->getFileName().c_str(),
                                   ELS_WARNING);
        return false;
    }
};

// Picks the last registered candidate that accepts takes and that is not in taken, so two table
// entries never share one Irrlicht object. The result is lent: the caller grabs it to keep it.
// Null when nothing fits.
template <class T, class Accepts>
T* pick(u32 count, T* (*get)(video::IVideoDriver*, u32), video::IVideoDriver* driver, const std::vector<T*>& taken,
        Accepts accepts)
{
    // From the last to the first: the order in which Irrlicht itself asks them.
    for (u32 i = count; i-- > 0;) {
        T* candidate = get(driver, i);
        if (!candidate || !accepts(candidate))
            continue;
        bool already = false;
        for (T* t : taken)
            already = already || t == candidate;
        if (!already)
            return candidate;
    }
    return nullptr;
}

// A plain function, because pick takes a function pointer and works for loaders and writers alike;
// writerAt is its twin.
video::IImageLoader* loaderAt(video::IVideoDriver* driver, u32 i)
{
    return driver->getImageLoader(i);
}

video::IImageWriter* writerAt(video::IVideoDriver* driver, u32 i)
{
    return driver->getImageWriter(i);
}

// The whole file from its start; false when it is empty, unreadable or too
// large (logged).
bool readWhole(IReadFile* file, std::vector<u8>& bytes)
{
    // The size is checked before anything is allocated. The limit of 256 MiB (268435456) also fits
    // s32 and u32, so the narrowing casts here and in SImageFormat::load keep the value.
    const long size = file->getSize();
    if (size > CImageLoaderRegistry::maxFileSize) {
        CEngineLog::Instance().log("Image file too large", file->getFileName().c_str(), ELS_ERROR);
        return false;
    }
    if (size <= 0 || !file->seek(0))
        return false;
    bytes.resize(size_t(size));
    long got = 0;
    // A read may deliver less than was asked for, so the loop continues behind the bytes already
    // there. A count of zero or below ends it with false; otherwise a file shorter than its stated
    // size would loop forever.
    while (got < size) {
        const s32 part = file->read(bytes.data() + got, u32(size - got));
        if (part <= 0)
            return false;
        got += part;
    }
    return true;
}

} // namespace

// One row of LOADERS made usable: it owns a reference to its Irrlicht loader, if it has one, for
// as long as it lives. Either decode or loader is set, because the registry's constructor skips a
// row that has neither.
struct CImageLoaderRegistry::SImageFormat {
    SImageFormat(const c8* const (&names)[3], Recognise recogniser, ReadHeader headerReader, Decode decoder,
                 Recognise fitCheck, video::IImageLoader* irrlichtLoader)
        : extensions{names[0], names[1], names[2]}, recognise(recogniser), header(headerReader), decode(decoder),
          fits(fitCheck), loader(irrlichtLoader)
    {
        if (loader)
            loader->grab();
    }
    ~SImageFormat()
    {
        if (loader)
            loader->drop();
    }
    // Not copyable: a copied loader pointer would be dropped twice after a single grab.
    SImageFormat(const SImageFormat&) = delete;
    SImageFormat& operator=(const SImageFormat&) = delete;

    bool acceptsName(const irr::io::path& fileName) const
    {
        for (const irr::io::path& extension : extensions)
            if (!extension.empty() && irr::core::hasFileExtension(fileName, extension))
                return true;
        return false;
    }

    // A format without a content test, such as WAL, answers false and so becomes a candidate
    // through the file's name only.
    bool recognises(const std::vector<u8>& bytes) const
    {
        return recognise && recognise(bytes.data(), u32(bytes.size()));
    }

    // Decodes with the engine's decoder when there is one, otherwise with Irrlicht's loader. The
    // caller must have checked the header and its size first, as loadImage does. The caller owns
    // the returned reference; null means the format could not make an image.
    video::IImage* load(irr::IrrlichtDevice* device, const std::vector<u8>& bytes,
                        const core::stringc& fileName) const
    {
        const u8* data = bytes.data();
        const u32 size = u32(bytes.size());
        if (decode) {
            core::stringc damage;
            video::IImage* image = decode(device->getVideoDriver(), data, size, damage);
            // Damage is reported only together with an image; without one the next candidate may
            // still load the file.
            if (image && !damage.empty())
                CEngineLog::Instance().log("Damaged image file, shown as far as it reads",
                                           (fileName + ": " + damage).c_str(), ELS_WARNING);
            return image;
        }
        if (fits && !fits(data, size))
            return nullptr;
        // Irrlicht's memory file only reads the bytes it is lent.
        irr::io::IReadFile* file =
            device->getFileSystem()->createMemoryReadFile(const_cast<u8*>(data), s32(size), fileName, false);
        // The memory file was made with false as its last argument, so dropping it leaves the
        // bytes with the caller's vector. It has to go before that vector does.
        video::IImage* image = file ? loader->loadImage(file) : nullptr;
        if (file)
            file->drop();
        return image;
    }

    irr::io::path extensions[3];
    Recognise recognise;
    ReadHeader header;
    Decode decode;
    Recognise fits;
    video::IImageLoader* loader; // Irrlicht's, one Irrlicht reference; null with a decoder of our own
};


CImageLoaderRegistry::CImageLoaderRegistry() : device(nullptr)
{
    // The forwarder is set before the device is created, so that log lines from the creation
    // itself reach the engine log too.
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = video::EDT_NULL;
    parameters.EventReceiver = &logForwarder;
    device = irr::createDeviceEx(parameters);
    if (!device) {
        CEngineLog::Instance().log("Could not create the image device", "", ELS_ERROR);
        return;
    }
    video::IVideoDriver* driver = device->getVideoDriver();

    for (const auto& entry : LOADERS) {
        video::IImageLoader* loader = nullptr;
        if (!entry.decode) {
            // The extension tests take a file name, so a made-up one is used: "image." and "png"
            // give "image.png".
            const irr::io::path probe = irr::io::path("image.") + entry.extensions[0];
            // Loaders already held by earlier rows are left out of the choice.
            std::vector<video::IImageLoader*> taken;
            for (const auto& format : formats)
                if (format->loader)
                    taken.push_back(format->loader);
            loader = pick(driver->getImageLoaderCount(), &loaderAt, driver, taken,
                          [&](video::IImageLoader* candidate) { return candidate->isALoadableFileExtension(probe); });
            // A format that Irrlicht offers no loader for is left out of the list; the others keep
            // their order.
            if (!loader)
                continue;
        }
        formats.emplace_back(
            new SImageFormat(entry.extensions, entry.recognise, entry.header, entry.decode, entry.fits, loader));
    }
    for (const c8* extension : writerExtensions) {
        const irr::io::path probe = irr::io::path("image.") + extension;
        video::IImageWriter* writer = nullptr;
        if (irr::core::hasFileExtension(probe, "pcx")) {
            // The new object's creation reference is the one the list keeps. A writer from the
            // driver is only lent and needs the grab below, so the destructor can drop every entry
            // alike.
            writer = new CPcxStandInWriter;
        } else {
            writer = pick(driver->getImageWriterCount(), &writerAt, driver, writers,
                          [&](video::IImageWriter* candidate) { return candidate->isAWriteableFileExtension(probe); });
            if (!writer)
                continue;
            writer->grab();
        }
        writers.push_back(writer);
    }
}

CImageLoaderRegistry::~CImageLoaderRegistry()
{
    // Cleared by hand because members are destroyed after this body, which would be after the
    // device was dropped. The loaders' and writers' references thus go before the device.
    formats.clear();
    for (video::IImageWriter* writer : writers)
        writer->drop();
    if (device)
        device->drop();
}

video::IVideoDriver* CImageLoaderRegistry::getNullDriver() const
{
    return device ? device->getVideoDriver() : nullptr;
}

CImage* CImageLoaderRegistry::loadImage(IReadFile* file, const CContentKey& key) const
{
    std::vector<u8> bytes;
    if (!file || !device || !readWhole(file, bytes))
        return nullptr;
    const core::stringc& fileName = file->getFileName();
    // By the name first, then by the content; each format at most once.
    std::vector<const SImageFormat*> candidates;
    for (const auto& format : formats)
        if (format->acceptsName(fileName))
            candidates.push_back(format.get());
    // Skipping the formats that the first pass took keeps the list free of duplicates. A PNG named
    // "a.jpg" gets the JPEG format first by its name and the PNG format second by its content.
    for (const auto& format : formats)
        if (!format->acceptsName(fileName) && format->recognises(bytes))
            candidates.push_back(format.get());

    // A loader never sees a file whose header it cannot read or whose size
    // is refused; another loader may still take the file.
    bool sizeRefused = false;
    SImageHeader refused;
    for (const SImageFormat* format : candidates) {
        const SImageHeader header = format->header(bytes.data(), u32(bytes.size()));
        if (!header.recognised)
            continue;
        if (!imageSizeAllowed(header.width, header.height)) {
            // Only the first refused size is kept, so the message names the candidate that ranked
            // highest.
            if (!sizeRefused)
                refused = header;
            sizeRefused = true;
            continue;
        }
        // The holder adopts the reference that load returned, so there is no drop here. A null
        // image lets the loop go on to the next candidate.
        if (video::IImage* image = format->load(device, bytes, fileName))
            return new CImage(image, key);
    }
    // Reached only when no candidate made an image, so a refusal that another format made up for
    // is not logged.
    if (sizeRefused) {
        // Two 64-bit numbers take at most 20 digits each; with ": ", "x" and the terminator that
        // is 44 characters, within the 48.
        c8 size[48];
        std::snprintf(size, sizeof size, ": %llux%llu", static_cast<unsigned long long>(refused.width),
                      static_cast<unsigned long long>(refused.height));
        CEngineLog::Instance().log("Image size refused", (fileName + size).c_str(), ELS_ERROR);
    }
    return nullptr;
}

bool CImageLoaderRegistry::writeImage(IWriteFile* file, video::IImage* image, s32 quality) const
{
    if (!file || !image)
        return false;
    // Any negative quality becomes 100, while 0 and above go to the writer unchanged.
    const u32 param = quality < 0 ? fullQuality : u32(quality);
    const core::stringc& fileName = file->getFileName();
    CIrrWriteFileAdapter* target = new CIrrWriteFileAdapter(file);
    bool written = false;
    // A writer that accepts the name but fails leaves written false, so the next one is asked with
    // the same adapter.
    for (size_t i = 0; i < writers.size() && !written; ++i)
        written = writers[i]->isAWriteableFileExtension(fileName) && writers[i]->writeImage(target, image, param);
    target->drop();
    return written;
}

} // namespace corvado

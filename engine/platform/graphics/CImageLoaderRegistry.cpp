#include "engine/platform/graphics/CImageLoaderRegistry.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/files/CIrrFileAdapters.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/files/IWriteFile.h"
#include "engine/platform/graphics/CImage.h"
#include "engine/platform/graphics/ImageDecoders.h"

#include <irrlicht/IImageLoader.h>
#include <irrlicht/IImageWriter.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>
#include <irrlicht/coreutil.h>
#include <irrlicht/irrlicht.h>

namespace corvado {

namespace {

// Largest image file read whole into memory by a bounded loader.
const long MAX_IMAGE_FILE = 256L * 1024 * 1024;

// A loader over one of the bounded decoders (BMP, JPEG, TGA, PCX). Irrlicht's
// own loaders of these formats trust the sizes and runs in the file and read
// or write outside their buffers on damaged files.
class CBoundedImageLoader : public video::IImageLoader {
public:
    using Decode = video::IImage* (*)(video::IVideoDriver*, const u8*, u32);
    using Recognise = bool (*)(const u8*, u32);

    CBoundedImageLoader(video::IVideoDriver* imageDriver, const c8* extension, const c8* otherExtension,
                        Decode decoder, Recognise recogniser)
        : driver(imageDriver), first(extension), second(otherExtension), decode(decoder), recognise(recogniser)
    {
    }

    bool isALoadableFileExtension(const irr::io::path& fileName) const override
    {
        return irr::core::hasFileExtension(fileName, first, second);
    }

    bool isALoadableFileFormat(irr::io::IReadFile* file) const override
    {
        std::vector<u8> bytes;
        return readAll(file, bytes) && recognise(bytes.data(), u32(bytes.size()));
    }

    video::IImage* loadImage(irr::io::IReadFile* file) const override
    {
        std::vector<u8> bytes;
        return readAll(file, bytes) ? decode(driver, bytes.data(), u32(bytes.size())) : nullptr;
    }

    static bool readAll(irr::io::IReadFile* file, std::vector<u8>& bytes)
    {
        const long size = file->getSize() - file->getPos();
        if (size <= 0 || size > MAX_IMAGE_FILE)
            return false;
        bytes.resize(size_t(size));
        long got = 0;
        while (got < size) {
            const s32 part = file->read(bytes.data() + got, u32(size - got));
            if (part <= 0)
                return false;
            got += part;
        }
        return true;
    }

private:
    video::IVideoDriver* driver; // the registry's NULL driver, which outlives the loader
    irr::io::path first;
    irr::io::path second;
    Decode decode;
    Recognise recognise;
};

// One of Irrlicht's loaders, given only files that pass a check of their
// sizes against their length (its own reads trust them).
class CCheckedImageLoader : public video::IImageLoader {
public:
    // Takes its own Irrlicht reference to inner.
    CCheckedImageLoader(video::IImageLoader* inner, CBoundedImageLoader::Recognise fileFits)
        : loader(inner), fits(fileFits)
    {
        loader->grab();
    }
    ~CCheckedImageLoader() override { loader->drop(); }
    CCheckedImageLoader(const CCheckedImageLoader&) = delete;
    CCheckedImageLoader& operator=(const CCheckedImageLoader&) = delete;

    bool isALoadableFileExtension(const irr::io::path& fileName) const override
    {
        return loader->isALoadableFileExtension(fileName);
    }

    bool isALoadableFileFormat(irr::io::IReadFile* file) const override
    {
        return passes(file) && loader->isALoadableFileFormat(file);
    }

    video::IImage* loadImage(irr::io::IReadFile* file) const override
    {
        return passes(file) ? loader->loadImage(file) : nullptr;
    }

private:
    bool passes(irr::io::IReadFile* file) const
    {
        const long start = file->getPos();
        std::vector<u8> bytes;
        const bool ok = CBoundedImageLoader::readAll(file, bytes) && fits(bytes.data(), u32(bytes.size()));
        return file->seek(start) && ok;
    }

    video::IImageLoader* loader;
    CBoundedImageLoader::Recognise fits;
};

// The registry's loaders in their order: bounded ones of our own, or
// Irrlicht's, picked out of the NULL driver's list by extension.
const struct {
    const c8* extension;
    const c8* otherExtension;
    CBoundedImageLoader::Decode decode;
    CBoundedImageLoader::Recognise recognise; // with Irrlicht's loader: the check it needs, if any
} LOADERS[] = {
    {"bmp", "", &decodeBmp, &looksLikeBmp},
    {"jpg", "jpeg", &decodeJpeg, &looksLikeJpeg},
    {"tga", "", &decodeTga, &looksLikeTga},
    {"pcx", "", &decodePcx, &looksLikePcx},
    {"png", "", nullptr, nullptr},
    {"wal", "", nullptr, &walFitsItsFile},
    {"ppm", "", nullptr, nullptr},
};
const c8* const WRITER_EXTENSIONS[] = {"bmp", "jpg", "tga", "pcx", "png", "ppm"};

const u32 FULL_QUALITY = 100;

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
                                   1);
        return false;
    }
};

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

video::IImageLoader* loaderAt(video::IVideoDriver* driver, u32 i)
{
    return driver->getImageLoader(i);
}

video::IImageWriter* writerAt(video::IVideoDriver* driver, u32 i)
{
    return driver->getImageWriter(i);
}

} // namespace


CImageLoaderRegistry::CImageLoaderRegistry() : device(nullptr)
{
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = video::EDT_NULL;
    parameters.EventReceiver = &logForwarder;
    device = irr::createDeviceEx(parameters);
    if (!device) {
        CEngineLog::Instance().log("Could not create the image device", "", 2);
        return;
    }
    video::IVideoDriver* driver = device->getVideoDriver();

    for (const auto& entry : LOADERS) {
        if (entry.decode) {
            loaders.push_back(
                new CBoundedImageLoader(driver, entry.extension, entry.otherExtension, entry.decode, entry.recognise));
            continue;
        }
        const irr::io::path probe = irr::io::path("image.") + entry.extension;
        video::IImageLoader* loader =
            pick(driver->getImageLoaderCount(), &loaderAt, driver, loaders,
                 [&](video::IImageLoader* candidate) { return candidate->isALoadableFileExtension(probe); });
        if (!loader)
            continue;
        if (entry.recognise) {
            loaders.push_back(new CCheckedImageLoader(loader, entry.recognise));
        } else {
            loader->grab();
            loaders.push_back(loader);
        }
    }
    for (const c8* extension : WRITER_EXTENSIONS) {
        const irr::io::path probe = irr::io::path("image.") + extension;
        video::IImageWriter* writer = nullptr;
        if (irr::core::hasFileExtension(probe, "pcx")) {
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
    for (video::IImageLoader* loader : loaders)
        loader->drop();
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
    if (!file)
        return nullptr;
    const core::stringc& fileName = file->getFileName();
    CIrrReadFileAdapter* source = new CIrrReadFileAdapter(file);
    video::IImage* image = nullptr;
    std::vector<bool> triedByName(loaders.size(), false);
    for (size_t i = 0; i < loaders.size() && !image; ++i) {
        if (!loaders[i]->isALoadableFileExtension(fileName))
            continue;
        triedByName[i] = true;
        if (file->seek(0))
            image = loaders[i]->loadImage(source);
    }
    for (size_t i = 0; i < loaders.size() && !image; ++i) {
        // A loader that failed on this file by its name fails again the same
        // way; asking twice would only log its complaint twice.
        if (triedByName[i])
            continue;
        if (!file->seek(0) || !loaders[i]->isALoadableFileFormat(source) || !file->seek(0))
            continue;
        image = loaders[i]->loadImage(source);
    }
    source->drop();
    return image ? new CImage(image, key) : nullptr;
}

bool CImageLoaderRegistry::writeImage(IWriteFile* file, video::IImage* image, s32 quality) const
{
    if (!file || !image)
        return false;
    const u32 param = quality < 0 ? FULL_QUALITY : u32(quality);
    const core::stringc& fileName = file->getFileName();
    CIrrWriteFileAdapter* target = new CIrrWriteFileAdapter(file);
    bool written = false;
    for (size_t i = 0; i < writers.size() && !written; ++i)
        written = writers[i]->isAWriteableFileExtension(fileName) && writers[i]->writeImage(target, image, param);
    target->drop();
    return written;
}

} // namespace corvado

/*
 * Decodes one PNG on a worker thread and later places it in a content manager's cache. start fills
 * bytes and launches the worker; adopt collects the result, builds the Irrlicht image and caches
 * it. The future is the state of the whole object: while it is valid, start refuses and the
 * buffers belong to the worker. Adopting makes it invalid again, after which another start is
 * possible.
 */
#include "engine/platform/graphics/CImagePrefetch.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/graphics/CImageLoaderRegistry.h"
#include "engine/platform/graphics/ImageContent.h"

#include <irrlicht/IImage.h>

#include <system_error>

namespace corvado {

CImagePrefetch::~CImagePrefetch()
{
    // The worker uses this object's members through the captured pointer, so they must not go away
    // before it finishes.
    if (decoding.valid())
        decoding.wait();
}

bool CImagePrefetch::start(IFileSystem* fileSystem, const core::stringc& filePath)
{
    if (decoding.valid() || !fileSystem || filePath.empty())
        return false;
    CSharedRef<IReadFile> file(fileSystem->openAssetFile(filePath));
    if (!file)
        return false;
    const long size = file->getSize();
    if (size <= 0 || size > CImageLoaderRegistry::maxFileSize || !file->seek(0))
        return false;
    bytes.resize(size_t(size));
    // Reads in pieces until the stated size is reached; a count of zero or below gives up before
    // any thread exists.
    for (long got = 0; got < size;) {
        const s32 part = file->read(bytes.data() + got, u32(size - got));
        if (part <= 0) {
            bytes.clear();
            return false;
        }
        got += part;
    }
    path = filePath;
    error.clear();
    // The worker owns bytes, decoded and error until adopt has waited for it.
    // Without a thread to start there is no prefetch: the image loads when
    // it is asked for.
    try {
        decoding =
            std::async(std::launch::async, [this] { return decodePng(bytes.data(), bytes.size(), decoded, error); });
    } catch (const std::system_error&) {
        CEngineLog::Instance().log("Could not start a thread; the image is not prefetched", filePath.c_str(),
                                   ELS_WARNING);
        // Swapping with an empty vector frees the memory, which clear would keep as capacity.
        std::vector<u8>().swap(bytes);
        return false;
    }
    return true;
}

bool CImagePrefetch::adopt(CContentManager* manager)
{
    if (!decoding.valid())
        return false;
    // get waits for the worker and makes the future invalid, so each return below ends the
    // prefetch. Only from here on may this thread touch bytes and decoded.
    const bool made = decoding.get();
    std::vector<u8>().swap(bytes);
    if (!made || !manager || !manager->getFileSystem()) {
        decoded = SDecodedPng();
        return false;
    }
    // Keyed as the manager keys a file's image: by the name of the file it opens.
    CSharedRef<IReadFile> file(manager->getFileSystem()->openAssetFile(manager->makePath(path)));
    video::IImage* image = file ? makeIrrlichtImage(CImageLoaderRegistry::Instance().getNullDriver(), decoded) : nullptr;
    // The decoded pixels are released whether or not an image came of them.
    decoded = SDecodedPng();
    if (!image)
        return false;
    // file is not null here, since without it image would have stayed null.
    const CContentKey key(manager, file->getFileName());
    CSharedRef<ImageContent> content(new ImageContent(key, image));
    image->drop();
    if (!manager->addToCacheAs(key, content.get()))
        return false;
    CEngineLog::Instance().log("Loaded image", file->getFileName().c_str(), ELS_INFORMATION);
    return true;
}

} // namespace corvado

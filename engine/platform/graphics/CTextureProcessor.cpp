#include "engine/platform/graphics/CTextureProcessor.h"

#include "engine/platform/graphics/IrrlichtRef.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventSystem.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/graphics/CImage.h"
#include "engine/platform/graphics/CImageLoaderRegistry.h"
#include "engine/platform/graphics/TextureContent.h"

#include <irrlicht/IImage.h>
#include <irrlicht/IVideoDriver.h>

namespace corvado {

CTextureProcessor::CTextureProcessor(video::IVideoDriver* driver) : videoDriver(nullptr)
{
    mask = EEC_SYSTEM;
    setVideoDriver(driver);
}

CTextureProcessor::~CTextureProcessor()
{
    setVideoDriver(nullptr);
}

u32 CTextureProcessor::getContentType() const
{
    return textureContentType;
}

video::ITexture* CTextureProcessor::makeTexture(IReadFile* file, const CContentKey& key,
                                                core::dimension2du& imageSize) const
{
    if (!videoDriver || !file)
        return nullptr;
    CImage* image = CImageLoaderRegistry::Instance().loadImage(file, key);
    if (!image)
        return nullptr;
    // Irrlicht refuses a texture without a name.
    const core::stringc name = file->getFileName().empty() ? core::stringc("<unnamed>") : file->getFileName();
    imageSize = image->getImage()->getDimension();
    video::ITexture* texture = videoDriver->addTexture(name.c_str(), image->getImage());
    image->drop();
    if (!texture)
        return nullptr;
    // The content holds the only reference: the texture goes as soon as the
    // content lets it go, not when the driver is destroyed.
    texture->grab();
    videoDriver->removeTexture(texture);
    return texture;
}

IContent* CTextureProcessor::load(CContentManager*, IReadFile* file, const CContentKey& key)
{
    core::dimension2du imageSize;
    video::ITexture* texture = makeTexture(file, key, imageSize);
    if (!texture)
        return nullptr;
    TextureContent* content = new TextureContent(key, file->getFileName(), texture, imageSize);
    texture->drop();
    CEngineLog::Instance().log("Loaded texture", file->getFileName().c_str(), 0);
    return content;
}

bool CTextureProcessor::save(CContentManager*, IContent*, IWriteFile*, u32)
{
    return false;
}

void CTextureProcessor::onBroadcast(CEvent* msg, ContentCache& cache)
{
    if (!msg)
        return;
    const s32 type = msg->getType();
    if (type != EET_VIDEO_DRIVER_DESTROYED && type != EET_VIDEO_DRIVER_CREATED)
        return;
    for (auto& entry : cache) {
        if (!entry.second || entry.second->getContentType() != textureContentType)
            continue;
        TextureContent* content = static_cast<TextureContent*>(entry.second);
        content->setTexture(nullptr);
        if (type != EET_VIDEO_DRIVER_CREATED)
            continue;
        CContentManager* manager = CContentManager::fromKey(content->getContentKey());
        IFileSystem* files = manager ? manager->getFileSystem() : nullptr;
        if (!files)
            continue;
        IReadFile* file = files->createAndOpenFile(content->getFileName());
        if (!file)
            continue;
        core::dimension2du imageSize;
        video::ITexture* texture = makeTexture(file, content->getContentKey(), imageSize);
        file->drop();
        if (texture) {
            content->setImageSize(imageSize);
            content->setTexture(texture);
            texture->drop();
        }
    }
}

bool CTextureProcessor::onVideoDriverDestroyed(CEventVideoDriverDestroyed*)
{
    setVideoDriver(nullptr);
    return false;
}

bool CTextureProcessor::onVideoDriverCreated(CEventVideoDriverCreated* msg)
{
    setVideoDriver(msg ? msg->driver : nullptr);
    return false;
}

void CTextureProcessor::setVideoDriver(video::IVideoDriver* driver)
{
    replaceIrrlichtRef(videoDriver, driver);
}

} // namespace corvado

/*
 * Builds an atlas texture that shows one whole image file. load asks the content manager for the
 * file's texture content, works out which part of the texture the picture fills, and wraps both in
 * a new AtlasTexture. Apart from that the class keeps one reference to the current video driver,
 * exchanged in setVideoDriver as drivers come and go; load does not use it.
 */
#include "engine/platform/graphics/CAtlasTextureProcessor.h"

#include "engine/platform/graphics/IrrlichtRef.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventSystem.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/TextureContent.h"

#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>

namespace corvado {

CAtlasTextureProcessor::CAtlasTextureProcessor(video::IVideoDriver* driver) : videoDriver(nullptr)
{
    mask = EEC_SYSTEM;
    // videoDriver is already null here, so there is no earlier reference to let go.
    setVideoDriver(driver);
}

CAtlasTextureProcessor::~CAtlasTextureProcessor()
{
    setVideoDriver(nullptr);
}

u32 CAtlasTextureProcessor::getContentType() const
{
    return atlasTextureContentType;
}

IContent* CAtlasTextureProcessor::load(CContentManager* manager, IReadFile* file, const CContentKey& key)
{
    if (!manager || !file)
        return nullptr;
    // The reference returned here belongs to this function: each path below has to drop it.
    IContent* loaded = manager->getContent(textureContentType, file);
    if (!loaded)
        return nullptr;
    if (loaded->getContentType() != textureContentType) {
        loaded->drop();
        return nullptr;
    }
    TextureContent* content = static_cast<TextureContent*>(loaded);
    // The driver may have enlarged the texture beyond the image; one that
    // reports no size (the NULL driver) is taken as the image's own size.
    const core::dimension2du imageSize = content->getImageSize();
    core::dimension2du textureSize = imageSize;
    if (video::ITexture* texture = content->getTexture())
        if (texture->getSize().Width > 0 && texture->getSize().Height > 0)
            textureSize = texture->getSize();
    // The whole texture, kept when a size is zero so that nothing is divided by zero. Otherwise a
    // 100x60 image in a 128x64 texture gives a lower right corner of 0.78125, 0.9375.
    core::rectf uv(0.f, 0.f, 1.f, 1.f);
    if (textureSize.Width > 0 && textureSize.Height > 0)
        uv = core::rectf(0.f, 0.f, f32(imageSize.Width) / f32(textureSize.Width),
                         f32(imageSize.Height) / f32(textureSize.Height));
    AtlasTexture* atlas =
        new AtlasTexture(key, content, uv, core::vector2df(0.f, 0.f), core::vector2df(0.f, 0.f));
    // Dropped only after the atlas was constructed with it, since this may be the last reference.
    content->drop();
    CEngineLog::Instance().log("Loaded atlas texture", file->getFileName().c_str(), ELS_INFORMATION);
    return atlas;
}

bool CAtlasTextureProcessor::save(CContentManager*, IContent*, IWriteFile*, u32)
{
    return false;
}

bool CAtlasTextureProcessor::onVideoDriverDestroyed(CEventVideoDriverDestroyed*)
{
    // Gives up the reference, so that this processor does not keep the old driver alive.
    setVideoDriver(nullptr);
    return false;
}

bool CAtlasTextureProcessor::onVideoDriverCreated(CEventVideoDriverCreated* msg)
{
    setVideoDriver(msg ? msg->driver : nullptr);
    return false;
}

void CAtlasTextureProcessor::setVideoDriver(video::IVideoDriver* driver)
{
    replaceIrrlichtRef(videoDriver, driver);
}

} // namespace corvado

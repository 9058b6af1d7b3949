#include "engine/platform/graphics/CTextureProcessor.h"

#include "engine/platform/graphics/IrrlichtRef.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/graphics/CImage.h"
#include "engine/platform/graphics/CImageLoaderRegistry.h"
#include "engine/platform/graphics/CTexelOpacity.h"
#include "engine/platform/graphics/ImageContent.h"
#include "engine/platform/graphics/TextureContent.h"

#include <irrlicht/IImage.h>
#include <irrlicht/IVideoDriver.h>

#include <utility>
#include <vector>

namespace corvado {

CTextureProcessor::CTextureProcessor(video::IVideoDriver* driver) : videoDriver(nullptr)
{
    mask = EEC_SYSTEM;
    setVideoDriver(driver);
}

CTextureProcessor::~CTextureProcessor()
{
    for (TextureContent* content : TextureContent::madeBy(this))
        content->setMaker(nullptr);
    setVideoDriver(nullptr);
}

u32 CTextureProcessor::getContentType() const
{
    return textureContentType;
}

video::ITexture* CTextureProcessor::makeTexture(IContent* image, const core::stringc& fileName,
                                                core::dimension2du& imageSize,
                                                std::shared_ptr<const CTexelOpacity>& opacity) const
{
    if (!videoDriver || !image || image->getContentType() != imageContentType)
        return nullptr;
    video::IImage* picture = static_cast<ImageContent*>(image)->getImage();
    // Irrlicht refuses a texture without a name.
    const core::stringc name = fileName.empty() ? core::stringc("<unnamed>") : fileName;
    imageSize = picture->getDimension();
    video::ITexture* texture = videoDriver->addTexture(name.c_str(), picture);
    if (!texture)
        return nullptr;
    // The content holds the only reference: the texture goes as soon as the
    // content lets it go, not when the driver is destroyed.
    texture->grab();
    videoDriver->removeTexture(texture);
    // Read once here, while the picture is at hand; a texture of another size
    // than its picture holds other texels.
    opacity = texture->getSize() == imageSize ? std::make_shared<const CTexelOpacity>(picture)
                                              : std::make_shared<const CTexelOpacity>();
    return texture;
}

IContent* CTextureProcessor::load(CContentManager* manager, IReadFile* file, const CContentKey& key)
{
    if (!videoDriver || !manager || !file)
        return nullptr;
    // The image of the same file, cached and shared under the same name: a
    // later driver makes its texture from it without decoding the file again.
    const CSharedRef<IContent> image(manager->getContent(imageContentType, file));
    core::dimension2du imageSize;
    std::shared_ptr<const CTexelOpacity> opacity;
    video::ITexture* texture = makeTexture(image.get(), file->getFileName(), imageSize, opacity);
    if (!texture)
        return nullptr;
    TextureContent* content = new TextureContent(key, file->getFileName(), texture, imageSize);
    content->setMaker(this);
    content->setOpacity(std::move(opacity));
    texture->drop();
    CEngineLog::Instance().log("Loaded texture", file->getFileName().c_str(), ELS_INFORMATION);
    return content;
}

bool CTextureProcessor::save(CContentManager*, IContent*, IWriteFile*, u32)
{
    return false;
}

void CTextureProcessor::remakeTexture(TextureContent* content) const
{
    CContentManager* manager = CContentManager::fromKey(content->getContentKey());
    if (!manager)
        return;
    // The cached image when it is still there, else the file once more.
    const CSharedRef<IContent> image(manager->getContentByPath(imageContentType, content->getFileName(), false));
    core::dimension2du imageSize;
    std::shared_ptr<const CTexelOpacity> opacity;
    video::ITexture* texture = makeTexture(image.get(), content->getFileName(), imageSize, opacity);
    if (!texture)
        return;
    content->setImageSize(imageSize);
    content->setOpacity(std::move(opacity));
    content->setTexture(texture);
    texture->drop();
}

bool CTextureProcessor::onVideoDriverDestroyed(CEventVideoDriverDestroyed*)
{
    for (TextureContent* content : TextureContent::madeBy(this))
        content->setTexture(nullptr);
    setVideoDriver(nullptr);
    return false;
}

bool CTextureProcessor::onVideoDriverCreated(CEventVideoDriverCreated* msg)
{
    setVideoDriver(msg ? msg->driver : nullptr);
    // Held while they are made: loading an image may release other content.
    std::vector<CSharedRef<TextureContent>> made;
    for (TextureContent* content : TextureContent::madeBy(this))
        made.push_back(CSharedRef<TextureContent>::share(content));
    for (const CSharedRef<TextureContent>& content : made) {
        content->setTexture(nullptr);
        remakeTexture(content.get());
    }
    return false;
}

void CTextureProcessor::setVideoDriver(video::IVideoDriver* driver)
{
    replaceIrrlichtRef(videoDriver, driver);
}

} // namespace corvado

/*
 * Connects the content manager's load and save calls to the image registry. Loading wraps the
 * registry's image in an ImageContent under the same key, and saving unwraps it for the registry's
 * writers.
 */
#include "engine/platform/graphics/CImageProcessor.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/graphics/CImage.h"
#include "engine/platform/graphics/CImageLoaderRegistry.h"
#include "engine/platform/graphics/ImageContent.h"

namespace corvado {

u32 CImageProcessor::getContentType() const
{
    return imageContentType;
}

IContent* CImageProcessor::load(CContentManager*, IReadFile* file, const CContentKey& key)
{
    if (!file)
        return nullptr;
    CImage* loaded = CImageLoaderRegistry::Instance().loadImage(file, key);
    if (!loaded) {
        CEngineLog::Instance().log("Can't load image", file->getFileName().c_str(), ELS_WARNING);
        return nullptr;
    }
    // The holder is dropped only after the content was built from the image it lends.
    ImageContent* content = new ImageContent(key, loaded->getImage());
    loaded->drop();
    CEngineLog::Instance().log("Loaded image", file->getFileName().c_str(), ELS_INFORMATION);
    return content;
}

bool CImageProcessor::save(CContentManager*, IContent* content, IWriteFile* file, u32 flags)
{
    // The type check has to come first, because the static_cast below relies on it.
    if (!content || !file || content->getContentType() != imageContentType)
        return false;
    // 0 and values beyond 100 give no quality: the registry's default.
    const s32 quality =
        flags == 0 || flags > 100 ? CImageLoaderRegistry::defaultQuality : static_cast<s32>(flags);
    return CImageLoaderRegistry::Instance().writeImage(file, static_cast<ImageContent*>(content)->getImage(), quality);
}

} // namespace corvado

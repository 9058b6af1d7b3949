#pragma once
// A real content manager over a temporary folder and Irrlicht's NULL driver
// for the texture, atlas texture and atlas collection tests: PNG pictures
// written on demand, the driver-change messages delivered the way the device
// delivers them, and a texture of chosen sizes for the coordinate rules.
#include "engine/core/CEventSystem.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/AtlasTextureCollection.h"
#include "engine/platform/graphics/CAtlasTextureCollectionProcessor.h"
#include "engine/platform/graphics/CAtlasTextureProcessor.h"
#include "engine/platform/graphics/CImageLoaderRegistry.h"
#include "engine/platform/graphics/CTextureProcessor.h"
#include "engine/platform/graphics/TextureContent.h"
#include "tests/engine/platform/files/TestFiles.h"

#include <gtest/gtest.h>
#include <irrlicht/IImage.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>

#include <string>

namespace corvado {
namespace testing {

// Reports the sizes it is given; never drawn.
class CSizedTexture : public video::ITexture {
public:
    CSizedTexture(const core::dimension2du& image, const core::dimension2du& texture)
        : video::ITexture("sized"), imageSize(image), textureSize(texture)
    {
    }
    void* lock(video::E_TEXTURE_LOCK_MODE, u32) override { return nullptr; }
    void unlock() override {}
    const core::dimension2du& getOriginalSize() const override { return imageSize; }
    const core::dimension2du& getSize() const override { return textureSize; }
    video::E_DRIVER_TYPE getDriverType() const override { return video::EDT_NULL; }
    video::ECOLOR_FORMAT getColorFormat() const override { return video::ECF_A8R8G8B8; }
    u32 getPitch() const override { return 0; }
    void regenerateMipMapLevels(void*) override {}

private:
    core::dimension2du imageSize;
    core::dimension2du textureSize;
};

class CTextureContentFixture : public ::testing::Test {
protected:
    CTextureContentFixture()
    {
        // The engine registers its own ones; either serves.
        if (!processors->getProcessor(textureContentType))
            adopt(new CTextureProcessor(driver));
        if (!processors->getProcessor(atlasTextureContentType))
            adopt(new CAtlasTextureProcessor(driver));
        if (!processors->getProcessor(atlasTextureCollectionContentType))
            adopt(new CAtlasTextureCollectionProcessor(files.get()));
    }

    void adopt(IContentProcessor* made)
    {
        processors->addProcessor(made);
        made->drop();
    }

    // A width x height PNG under the temporary folder; its absolute name.
    std::string writePicture(const std::string& relative, u32 width, u32 height)
    {
        folder.write(relative, "");
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(width, height));
        image->fill(video::SColor(255, 10, 20, 30));
        const core::stringc path = folder.at(relative);
        EXPECT_TRUE(driver->writeImageToFile(image, path.c_str()));
        image->drop();
        return path.c_str();
    }

    std::string writeText(const std::string& relative, const std::string& text)
    {
        folder.write(relative, text);
        return folder.at(relative).c_str();
    }

    CSharedRef<IContent> get(const char* type, const std::string& path)
    {
        return CSharedRef<IContent>(manager->getContentByPath(makeContentType4(type), path.c_str(), false));
    }

    IContent* cached(const char* type, const std::string& name)
    {
        return manager->findInCache(makeContentType4(type), CContentKey(manager.get(), name.c_str()));
    }

    static u32 makeContentType4(const char* code)
    {
        return u32(u8(code[0])) | (u32(u8(code[1])) << 8) | (u32(u8(code[2])) << 16) | (u32(u8(code[3])) << 24);
    }

    // The device's order: the processors manager and its processors first,
    // then the content manager and its broadcast.
    void deliver(CEvent* msg)
    {
        processors->handleMessage(msg);
        processors->sendToChildren(1, msg);
        manager->handleMessage(msg);
        manager->sendToChildren(1, msg);
        msg->drop();
    }
    void loseDriver() { deliver(new CEventVideoDriverDestroyed()); }
    void gainDriver(video::IVideoDriver* next) { deliver(new CEventVideoDriverCreated(next)); }

    CTempFolder folder;
    CLogCapture log;
    video::IVideoDriver* driver{CImageLoaderRegistry::Instance().getNullDriver()};
    CSharedRef<IFileSystem> files{createFileSystem()};
    CSharedRef<CContentProcessorsManager> processors{
        new CContentProcessorsManager(driver, nullptr, files.get(), nullptr)};
    CSharedRef<CContentManager> manager{new CContentManager(driver, files.get(), processors.get())};
};

} // namespace testing
} // namespace corvado

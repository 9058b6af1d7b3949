// The demo's documents as the game reads them: the widget and game classes
// registered, the source assets folder the working one, a content manager
// over it. The atlases load on request: a sprite draws and is hit by its frame.
#pragma once

#include "engine/core/CNodeFactory.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/AtlasTextureCollection.h"
#include "engine/widgets/WidgetClasses.h"
#include "game/app/GGameApplication.h"
#include "game/app/GIntroScene.h"
#include "game/app/GNodeClassRow.h"
#include "tests/engine/widgets/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace corvado {

class DemoDocumentsTest : public controls::ControlsTest {
protected:
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 0); }

    void SetUp() override
    {
        ControlsTest::SetUp();
        registerWidgetClasses(CNodeFactory::Instance());
        quorvane::registerNodeClassRows(CNodeFactory::Instance(), quorvane::GGameApplication::getNodeClassRows());
        quorvane::registerNodeClassRows(CNodeFactory::Instance(), quorvane::GIntroScene::getNodeClassRows());
        IDevice& device = IDevice::Instance();
        files = device.getFileSystem();
        previousFolder = files->getWorkingDirectory();
        ASSERT_TRUE(files->changeWorkingDirectoryTo(QUORVANE_SOURCE_ASSETS));
        content = CSharedRef<CContentManager>(device.createContentManager());
        ASSERT_TRUE(content);
    }
    void TearDown() override
    {
        ControlsTest::TearDown();
        // Values inside the templates name the content manager without holding
        // it: everything made through it goes before it.
        manager->setTemplateCollection(nullptr);
        collection.reset();
        releaseDocuments();
        atlases.clear();
        if (content)
            content->clearCache();
        content.reset();
        files->changeWorkingDirectoryTo(previousFolder);
    }
    // What a test made through the content manager beside the templates.
    virtual void releaseDocuments() {}

    void loadAtlases()
    {
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QUORVANE_SOURCE_ASSETS) / "atlases")) {
            if (entry.path().extension() != ".xml")
                continue;
            const std::string path = "atlases/" + entry.path().filename().string();
            atlases.emplace_back(content->getContentByPath(atlasTextureCollectionContentType, path.c_str(), false));
            ASSERT_TRUE(atlases.back()) << path;
        }
    }

    IFileSystem* files = nullptr;
    core::stringc previousFolder;
    CSharedRef<CContentManager> content;
    std::vector<CSharedRef<IContent>> atlases;
};

} // namespace corvado

#pragma once
// A real content manager over a temporary folder for the particle collection
// and particle processor tests, with both particle processors registered and
// the log captured.
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/IContentProcessor.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/particles/CParticleCollectionProcessor.h"
#include "engine/platform/particles/CParticleEmitterProcessor.h"
#include "tests/engine/platform/files/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace corvado {
namespace testing {

class CParticleContentFixture : public ::testing::Test {
protected:
    CParticleContentFixture()
    {
        // The engine may register its own ones already; either serves.
        if (!processors->getProcessor(makeContentType("prtc"))) {
            CSharedRef<IContentProcessor> made(new CParticleCollectionProcessor(files.get()));
            processors->addProcessor(made.get());
        }
        if (!processors->getProcessor(makeContentType("pemt"))) {
            CSharedRef<IContentProcessor> made(new CParticleEmitterProcessor(files.get()));
            processors->addProcessor(made.get());
        }
    }

    // A file under the temporary folder; its absolute name.
    std::string write(const std::string& relative, const std::string& text)
    {
        folder.write(relative, text);
        return folder.at(relative).c_str();
    }

    CSharedRef<IContent> get(u32 type, const std::string& path)
    {
        return CSharedRef<IContent>(manager->getContentByPath(type, path.c_str(), false));
    }

    IContent* cached(u32 type, const char* name)
    {
        return manager->findInCache(type, CContentKey(manager.get(), name));
    }

    CTempFolder folder;
    CLogCapture log;
    CSharedRef<IFileSystem> files{createFileSystem()};
    CSharedRef<CContentProcessorsManager> processors{
        new CContentProcessorsManager(nullptr, nullptr, files.get(), nullptr)};
    CSharedRef<CContentManager> manager{new CContentManager(nullptr, files.get(), processors.get())};
};

} // namespace testing
} // namespace corvado

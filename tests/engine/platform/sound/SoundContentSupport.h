#pragma once
// A real content manager over a temporary folder with the engine's processors
// and a fake audio driver (FakeSoundSupport.h), for the tests of the sound
// and sound-pack processors and of the cues they load. The log is captured.
#include "engine/core/CEventSystem.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/sound/CSoundPack.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/engine/platform/sound/FakeSoundSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace corvado {
namespace testing {

class CSoundContentFixture : public ::testing::Test {
protected:
    CSoundContentFixture() { announce(driver.get()); }

    // The device's EET_AUDIO_DRIVER_CREATED with driver, through the
    // processors' manager.
    void announce(IAudioDriver* audio)
    {
        CSharedRef<CEvent> created(new CEventAudioDriverCreated(audio));
        processors->dispatch(EDM_SELF_THEN_CHILDREN, created.get());
    }

    // A file under the temporary folder; its absolute name.
    std::string write(const std::string& relative, const std::string& text)
    {
        folder.write(relative, text);
        return folder.at(relative).c_str();
    }

    CSharedRef<CSoundPack> loadPack(const std::string& path)
    {
        IContent* made = manager->getContentByPath(soundPackContentType, path.c_str(), false);
        EXPECT_TRUE(!made || made->getContentType() == soundPackContentType);
        return CSharedRef<CSoundPack>(static_cast<CSoundPack*>(made));
    }

    CTempFolder folder;
    CLogCapture log;
    CSharedRef<fakes::FakeAudioDriver> driver{new fakes::FakeAudioDriver};
    CSharedRef<IFileSystem> files{createFileSystem()};
    CSharedRef<CContentProcessorsManager> processors{
        new CContentProcessorsManager(nullptr, nullptr, files.get(), nullptr)};
    CSharedRef<CContentManager> manager{new CContentManager(nullptr, files.get(), processors.get())};
};

} // namespace testing
} // namespace corvado

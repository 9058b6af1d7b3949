#pragma once
// Shared pieces of the game screen tests: application services that a test
// fills in and installs for its own run, and a sound manager whose cues
// "ButtonClick" and "ButtonOver" play fake sounds that record every play.
// The screens run in the widget tests' pumped SceneManager on a 10 ms clock.
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/platform/sound/SoundCue.h"
#include "game/screens/IGameServices.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/engine/platform/sound/FakeSoundSupport.h"
#include "tests/engine/widgets/ControlsTestSupport.h"

#include <algorithm>
#include <memory>
#include <string>

namespace quorvane {
namespace testing {

class FakeServices : public IGameServices {
public:
    FakeServices() { IGameServices::setInstance(this); }
    ~FakeServices() override { IGameServices::setInstance(nullptr); }

    corvado::CContentManager* getContentManager() override { return contentManager; }
    corvado::CSoundManager* getSoundManager() override { return soundManager; }
    corvado::CDictionary* getDictionary() override { return dictionary; }
    corvado::IFileSystem* getFileSystem() override { return fileSystem; }
    corvado::SceneManager* getLevelSceneManager() override { return levelSceneManager; }
    GLogosList* getLogosList() override { return logos; }
    GBuildingsConfiguration* getBuildingsConfiguration() override { return buildings; }
    GUpgradesConfiguration* getUpgradesConfiguration() override { return upgrades; }
    GLevelScores* getLevelScores() override { return levelScores; }
    GComicsConfiguration* getComicsConfiguration() override { return comics; }
    GResultsStore* getResultsStore() override { return results; }
    void abandonStartup() override { ++startupsAbandoned; }

    corvado::CContentManager* contentManager = nullptr;
    corvado::CSoundManager* soundManager = nullptr;
    corvado::CDictionary* dictionary = nullptr;
    corvado::IFileSystem* fileSystem = nullptr;
    corvado::SceneManager* levelSceneManager = nullptr;
    GLogosList* logos = nullptr;
    GBuildingsConfiguration* buildings = nullptr;
    GUpgradesConfiguration* upgrades = nullptr;
    GLevelScores* levelScores = nullptr;
    GComicsConfiguration* comics = nullptr;
    GResultsStore* results = nullptr;
    corvado::u32 startupsAbandoned = 0;
};

// A sound manager holding the two interface cues and those a test adds;
// every play is recorded by the tag of its cue. A fake sound plays until it
// is stopped.
class CueRecorder {
public:
    CueRecorder()
    {
        for (const char* name : {"ButtonClick", "ButtonOver"})
            addCue(name);
    }
    void addCue(const char* name, corvado::s32 group = 0)
    {
        corvado::CSharedRef<corvado::SoundCue> cue(new corvado::SoundCue(corvado::CStringId(name)));
        cue->setGroupId(group);
        corvado::CSharedRef<corvado::fakes::FakeSound> sound(
            new corvado::fakes::FakeSound(corvado::CContentKey(nullptr, name), name, record));
        cue->addSound(sound.get());
        manager->addCue(cue.get());
    }
    size_t plays(const char* name) const
    {
        return static_cast<size_t>(std::count(record->played.begin(), record->played.end(), std::string(name)));
    }
    size_t total() const { return record->played.size(); }

    std::shared_ptr<corvado::fakes::SFakeSoundRecord> record{std::make_shared<corvado::fakes::SFakeSoundRecord>()};
    corvado::CSharedRef<corvado::CSoundManager> manager{new corvado::CSoundManager()};
};

// The screen SceneManager of the widget tests, with a real content manager
// over a temporary folder that is the working directory meanwhile, so the
// screens' fixed paths ("scenes/IntroScene.qscn") lead into it.
class ScreenFilesTest : public corvado::controls::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        previousFolder = files->getWorkingDirectory();
        ASSERT_TRUE(files->changeWorkingDirectoryTo(folder.path().c_str()));
        services.contentManager = content.get();
        services.fileSystem = files.get();
    }
    void TearDown() override
    {
        ControlsTest::TearDown();
        content->clearCache();
        files->changeWorkingDirectoryTo(previousFolder);
    }

    void write(const std::string& relative, const std::string& text) { folder.write(relative, text); }

    // The root of a document of the folder, loaded through the content manager.
    template <class Node>
    corvado::CSharedRef<Node> load(const char* path)
    {
        corvado::CSharedRef<corvado::BaseNode> root(content->getSceneNode(path, false));
        return corvado::CSharedRef<Node>::share(corvado::nodeCast<Node>(root.get()));
    }

    corvado::testing::CTempFolder folder;
    corvado::CSharedRef<corvado::IFileSystem> files{corvado::createFileSystem()};
    corvado::CSharedRef<corvado::CContentProcessorsManager> processors{
        new corvado::CContentProcessorsManager(nullptr, nullptr, files.get(), nullptr)};
    corvado::CSharedRef<corvado::CContentManager> content{
        new corvado::CContentManager(nullptr, files.get(), processors.get())};
    corvado::core::stringc previousFolder;
    FakeServices services;
};

} // namespace testing
} // namespace quorvane

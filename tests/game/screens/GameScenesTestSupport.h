#pragma once
// Shared pieces of the game screen tests: application services that a test
// fills in and installs for its own run, and a sound manager whose cues
// "ButtonClick" and "ButtonOver" play fake sounds that record every play.
// The screens run in the widget tests' pumped SceneManager on a 10 ms clock.
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/core/ICursorControl.h"
#include "engine/platform/device/CIrrDeviceStub.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/device/SCreationParameters.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/platform/sound/SoundCue.h"
#include "game/screens/GBaseSceneNode.h"
#include "game/screens/IGameServices.h"
#include "game/screens/ITutorial.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/engine/platform/sound/FakeSoundSupport.h"
#include "tests/engine/widgets/ControlsTestSupport.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvane {
namespace testing {

// A plain screen of the main menu's kind, for the screens that go back to it.
class FakeMenuScene : public corvado::TNodeClass<FakeMenuScene, GBaseSceneNode, EGT_MAIN_MENU_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"FakeMenuScene"; }
    using TNodeClass::TNodeClass;
};

// Plain screens of the kinds other screens open (a screen opens only a
// document of the class it asks for).
class FakeOptionsScene : public corvado::TNodeClass<FakeOptionsScene, GBaseSceneNode, EGT_OPTIONS_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"FakeOptionsScene"; }
    using TNodeClass::TNodeClass;
};
class FakeSelectPlayerScene
    : public corvado::TNodeClass<FakeSelectPlayerScene, GBaseSceneNode, EGT_SELECT_PLAYER_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"FakeSelectPlayerScene"; }
    using TNodeClass::TNodeClass;
};
class FakeNameEntryScene
    : public corvado::TNodeClass<FakeNameEntryScene, GBaseSceneNode, EGT_SELECT_PLAYER_INPUT_NAME_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"FakeNameEntryScene"; }
    using TNodeClass::TNodeClass;
};
class FakeQuitScene : public corvado::TNodeClass<FakeQuitScene, GBaseSceneNode, EGT_QUIT_CONFIRMATION_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"FakeQuitScene"; }
    using TNodeClass::TNodeClass;
};
class FakeComicsScene : public corvado::TNodeClass<FakeComicsScene, GBaseSceneNode, EGT_COMICS_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"FakeComicsScene"; }
    using TNodeClass::TNodeClass;
};
class FakeMapScreen : public corvado::TNodeClass<FakeMapScreen, GBaseSceneNode, EGT_MAP_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"FakeMapScreen"; }
    using TNodeClass::TNodeClass;
};

// A cursor control that only keeps what it was told.
class FakeCursorControl : public corvado::ICursorControl {
public:
    void setVisible(bool on) override { visible = on; }
    bool isVisible() const override { return visible; }
    void setNodeCursorEnabled(bool) override {}
    bool isNodeCursorEnabled() const override { return true; }
    bool isCursorNodeShown() const override { return visible; }
    bool isSystemCursorShown() const override { return !visible; }
    void updatePosition() override {}
    void setPosition(corvado::s32, corvado::s32) override {}
    corvado::core::vector2d<corvado::s32> getPosition() const override { return {-1, -1}; }
    void setCursorImage(corvado::video::IImage* image, corvado::s32, corvado::s32) override
    {
        ++imageChanges;
        lastImage = image;
    }
    void setCursorNode(corvado::BaseNode*) override {}
    corvado::BaseNode* getCursorNode() const override { return nullptr; }

    bool visible = false;
    int imageChanges = 0;
    corvado::video::IImage* lastImage = nullptr;
};

// A device without a window that records the addresses it is asked to open,
// its closing and its resets (answered by resetResult).
class FakeDevice : public corvado::CIrrDeviceStub {
public:
    FakeDevice() : CIrrDeviceStub(engineVersion) {}
    void sleep(corvado::u32, bool) override {}
    corvado::ICursorControl* getCursorControl() override { return cursor.get(); }
    void setWindowCaption(const wchar_t*) override {}
    void setResizable(bool) override {}
    bool isWindowActive() const override { return true; }
    bool isWindowFocused() const override { return true; }
    bool isWindowMinimized() const override { return false; }
    bool openUrl(const corvado::c8* address) override
    {
        openedUrls.push_back(address);
        return true;
    }
    void closeDevice() override { ++closes; }
    bool resetDevice(const corvado::SCreationParameters& params) override
    {
        resets.push_back(params);
        return resetResult;
    }

    corvado::CSharedRef<FakeCursorControl> cursor{new FakeCursorControl()};
    std::vector<std::string> openedUrls;
    std::vector<corvado::SCreationParameters> resets;
    bool resetResult = true;
    int closes = 0;
};

class FakeServices : public IGameServices {
public:
    FakeServices() { IGameServices::setInstance(this); }
    ~FakeServices() override { IGameServices::setInstance(nullptr); }

    corvado::IDevice* getDevice() override { return device ? device : &corvado::IDevice::Instance(); }
    corvado::CContentManager* getContentManager() override { return contentManager; }
    corvado::CSoundManager* getSoundManager() override { return soundManager; }
    corvado::CDictionary* getDictionary() override { return dictionary; }
    corvado::IFileSystem* getFileSystem() override { return fileSystem; }
    corvado::SceneManager* getScreenSceneManager() override { return screenSceneManager; }
    corvado::SceneManager* getLevelSceneManager() override { return levelSceneManager; }
    GLogosList* getLogosList() override { return logos; }
    GBuildingsConfiguration* getBuildingsConfiguration() override { return buildings; }
    GUpgradesConfiguration* getUpgradesConfiguration() override { return upgrades; }
    GLevelScores* getLevelScores() override { return levelScores; }
    GComicsConfiguration* getComicsConfiguration() override { return comics; }
    GResultsStore* getResultsStore() override { return results; }
    void abandonStartup() override { ++startupsAbandoned; }
    GAchievements* getAchievements() override { return achievements; }
    void applySoundSettings() override
    {
        ++soundSettingsApplied;
        if (onApplySoundSettings)
            onApplySoundSettings();
    }
    corvado::SCreationParameters* getDeviceParameters() override { return &deviceParameters; }
    void updateLetterbox() override { ++letterboxUpdates; }
    corvado::u32 getLastStepMs() override { return lastStepMs; }
    bool isDeveloperMode() override { return developerMode; }
    ITutorial* createTutorial(corvado::BaseNode* owner, corvado::TemplateCollectionNode* templates,
                              corvado::CContentManager* content) override
    {
        return makeTutorial ? makeTutorial(owner, templates, content) : nullptr;
    }

    corvado::IDevice* device = nullptr;
    corvado::CContentManager* contentManager = nullptr;
    corvado::CSoundManager* soundManager = nullptr;
    corvado::CDictionary* dictionary = nullptr;
    corvado::IFileSystem* fileSystem = nullptr;
    corvado::SceneManager* screenSceneManager = nullptr;
    corvado::SceneManager* levelSceneManager = nullptr;
    GLogosList* logos = nullptr;
    GBuildingsConfiguration* buildings = nullptr;
    GUpgradesConfiguration* upgrades = nullptr;
    GLevelScores* levelScores = nullptr;
    GComicsConfiguration* comics = nullptr;
    GResultsStore* results = nullptr;
    corvado::u32 startupsAbandoned = 0;
    GAchievements* achievements = nullptr;
    std::function<void()> onApplySoundSettings;
    corvado::SCreationParameters deviceParameters;
    corvado::u32 lastStepMs = 0;
    bool developerMode = false;
    // Makes the tutorial a host asks for (the caller's reference); none when unset.
    std::function<ITutorial*(corvado::BaseNode*, corvado::TemplateCollectionNode*, corvado::CContentManager*)>
        makeTutorial;
    int soundSettingsApplied = 0;
    int letterboxUpdates = 0;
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
    // A further cue of the same kind, in the effects group unless told.
    corvado::SoundCue* addCue(const char* name, corvado::s32 group = 0)
    {
        corvado::CSharedRef<corvado::SoundCue> cue(new corvado::SoundCue(corvado::CStringId(name)));
        cue->setGroupId(group);
        corvado::CSharedRef<corvado::fakes::FakeSound> sound(
            new corvado::fakes::FakeSound(corvado::CContentKey(nullptr, name), name, record));
        cue->addSound(sound.get());
        manager->addCue(cue.get());
        return cue.get();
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

    // The control's own click, as a finished press of the pointer makes it.
    static void press(corvado::BaseNode* target)
    {
        corvado::ControlNode* control = corvado::nodeCast<corvado::ControlNode>(target);
        ASSERT_NE(nullptr, control);
        EXPECT_TRUE(control->click());
    }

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

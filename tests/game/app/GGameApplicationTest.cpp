/*
 * Runs GGameApplication over a device with fake window, screen, clock and sounds, and checks what
 * start-up, messages, sound settings, developer keys and screen fitting leave behind. A test
 * writes asset files and perhaps a stored profile into a temporary folder, then calls start(),
 * which makes the application and runs init(). The profile store, the log, the environment and the
 * working folder belong to the whole process, so the fixture sets or resets them around the
 * starts. Tests that start again call shutDown(), then makeDevice(), before the next start(). The
 * last tests run the game in process on an X server with OpenGL.
 */
#include "game/app/GGameApplication.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/ICursorControl.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/CImage.h"
#include "engine/platform/graphics/CImageLoaderRegistry.h"
#include "engine/platform/graphics/ImageContent.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/platform/sound/SoundCue.h"
#include "game/app/GAssetsCryptKey.h"
#include "game/app/GLogosList.h"
#include "game/app/GLogosScene.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GComicsConfiguration.h"
#include "game/model/GLevelScores.h"
#include "game/model/GResultsStore.h"
#include "game/model/GUpgradesConfiguration.h"
#include "game/play/GGamePlayScene.h"
#include "tests/engine/platform/device/DeviceTestSupport.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/engine/platform/sound/FakeSoundSupport.h"
#include "tests/engine/widgets/ControlsTestSupport.h"
#include "tests/support/InProcessGame.h"
#include "tests/support/PreparedPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

namespace quorvane {
namespace {

using namespace corvado;
using corvado::controls::node;
using corvado::controls::vectorProperty;

// A play scene of another class: the music search goes by kind, not by class.
class FakePlayScene : public TNodeClass<FakePlayScene, GGamePlayScene, 1999> {
public:
    static const wchar_t* staticClassName() { return L"FakePlayScene"; }
    FakePlayScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
};

// Every log line with its hint.
class HintedLog {
public:
    // The level belongs to the process-wide log. It is saved here, before the body sets it to 0,
    // so that the destructor can put it back.
    HintedLog() : savedLevel(CEngineLog::Instance().getLevel())
    {
        CEngineLog::Instance().setLevel(0);
        // The sink keeps this object's address, so the object has to stay where it is until the
        // destructor takes the sink away.
        CEngineLog::Instance().setSink([this](s32 severity, const c8* text, const c8* hint) {
            // Text and hint are joined by a bar, a null one counting as empty. A line without a
            // hint therefore ends in the bar, as in "CEventSystemFlowCloseRequest event
            // received|".
            lines.push_back(std::string(text ? text : "") + "|" + (hint ? hint : ""));
            if (severity >= ELS_ERROR)
                errorLines.push_back(lines.back());
        });
    }
    ~HintedLog()
    {
        CEngineLog::Instance().setSink(nullptr);
        CEngineLog::Instance().setLevel(savedLevel);
    }
    // The line must match as a whole, bar and hint included, while errorsAbout() is content with a
    // part of it.
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    // Error lines whose text or hint holds word.
    size_t errorsAbout(const std::string& word) const
    {
        return static_cast<size_t>(std::count_if(errorLines.begin(), errorLines.end(),
                                                 [&](const std::string& line) { return line.find(word) != std::string::npos; }));
    }

    std::vector<std::string> lines;
    std::vector<std::string> errorLines;

private:
    s32 savedLevel;
};

// The 1 given to setenv replaces a value already set, so the next test's fresh folder takes the
// place of the last one's.
void setEnvironment(const char* name, const std::string& value)
{
    ::setenv(name, value.c_str(), 1);
}

// The application over a device of its own: fake window, screen and clock,
// Irrlicht NULL drivers, no audio hardware. Each test has a fresh per-user
// data folder and a working folder whose "assets" folder holds the fixtures,
// and the process-wide profile store is emptied first.
class GGameApplicationTest : public ::testing::Test {
protected:
    // What the start looks up is in place before the device is made: the per-user data folder, the
    // working folder from which the relative "assets" setting is resolved, and a small logos
    // scene, without which init() returns false.
    void SetUp() override
    {
        savedFolder = std::filesystem::current_path();
        setEnvironment("XDG_DATA_HOME", folder.path() + "/data");
        setEnvironment("XDG_RUNTIME_DIR", folder.path());
        // ALSOFT_DRIVERS chooses the backend of OpenAL Soft; its null backend needs no sound card.
        setEnvironment("ALSOFT_DRIVERS", "null");
        std::filesystem::create_directories(folder.path() + "/game");
        std::filesystem::current_path(folder.path() + "/game");
        testing::resetProfileStore();
        writeAsset(GLogosScene::documentPath,
                   node("GLogosScene", "Logos", vectorProperty("Bounds", 1024, 768), node("BaseNode", "Scene")));
        makeDevice();
    }
    void TearDown() override
    {
        // The application and device go while the test's folders are still current; the process
        // then returns to its old working folder before the temporary folder's member is
        // destroyed.
        shutDown();
        std::filesystem::current_path(savedFolder);
    }

    // Gives the next start a new fake platform and a new device. The cues are registered again
    // because they were added to the sound manager of the device that went.
    void makeDevice()
    {
        fake = std::make_unique<test::FakePlatform>();
        device = CSharedRef<CIrrDeviceLinux>(new CIrrDeviceLinux(SCreationParameters(), fake->make()));
        for (const SCue& cue : cues)
            addCue(cue.name, cue.group);
    }

    // The application and its device go; the next start begins afresh.
    void shutDown()
    {
        // The order follows who uses whom: the application before the device it runs on, the
        // device before the fakes beneath it. The profile store outlives all three, so it is
        // emptied by hand; otherwise the next start would meet this one's players.
        app.reset();
        device.reset();
        fake.reset();
        testing::resetProfileStore();
    }

    // The path is relative to the assets folder, as the game names its files: "scenes/x" lands in
    // game/assets/scenes/x below the temporary folder.
    void writeAsset(const std::string& relative, const std::string& text)
    {
        folder.write("game/assets/" + relative, text);
    }

    // Files and stored profiles must be written before this call, since init() reads them. The
    // application is kept even when init() returns false, so a failed start needs shutDown() as
    // well.
    bool start()
    {
        app = CSharedRef<GGameApplication>(new GGameApplication);
        return app->init();
    }

    // A profile file as an earlier run left it, written before the start.
    void writeStoredProfile(const std::function<void(CProfileManager&)>& fill)
    {
        // The start that normally sets these two names has not run yet. The profile's path is
        // built from them, as the last check here shows: data/Wendrake/Quorvane/profile.dat.
        device->getSettings()->set("PublisherName", CPropertyRef(CPropertyDataStringW::create(L"Wendrake")));
        device->getSettings()->set("TitleName", CPropertyRef(CPropertyDataStringW::create(L"Quorvane")));
        // A manager of its own, not the process-wide Instance(): the values can then reach the
        // game by way of the file and not through memory.
        CSharedRef<CProfileManager> earlier(new CProfileManager);
        earlier->setFileSystem(device->getFileSystem());
        fill(*earlier);
        ASSERT_TRUE(earlier->save());
        ASSERT_TRUE(std::filesystem::exists(folder.path() + "/data/Wendrake/Quorvane/profile.dat"));
    }

    // A player made active after the start, as the player selection does.
    CProfileProperties* choosePlayer()
    {
        CProfileManager& store = CProfileManager::Instance();
        // EXPECT, because a fatal ASSERT of GoogleTest returns without a value and cannot stand in
        // a function that returns one.
        EXPECT_TRUE(store.addProfile(L"Ann"));
        // The new player is the last in the list, so with one player the count of 1 gives index 0.
        store.setActiveProfile(store.getProfileCount() - 1);
        return store.activeProfile;
    }

    // Registers a cue with one fake sound of the same name, so that plays() can count by the cue's
    // name. Cues of group 0 sound once, those of the other groups loop and so stay in the instance
    // list while the test looks at them.
    void addCue(const char* name, s32 group)
    {
        CSharedRef<SoundCue> cue(new SoundCue(CStringId(name)));
        cue->setGroupId(group);
        cue->setLooping(group != 0);
        CSharedRef<fakes::FakeSound> sound(new fakes::FakeSound(CContentKey(nullptr, name), name, played));
        cue->addSound(sound.get());
        ASSERT_TRUE(device->getSoundManager()->addCue(cue.get()));
    }

    // Counts the starts noted since the test began, not what sounds now. shutDown() leaves the
    // record alone, so the count runs on over a restart.
    size_t plays(const char* name) const { return std::count(played->played.begin(), played->played.end(), name); }

    // The playing instance of the cue; null when none is in the list.
    SoundCue* instanceOf(const char* name) const
    {
        // The pointer returned is plain and the first match wins. A test that stops the cue and
        // looks at it afterwards has to take a share of it first.
        CSoundManager* sounds = device->getSoundManager();
        for (u32 i = 0; i < sounds->getInstanceCount(); ++i)
            if (sounds->getInstance(i)->getNameId() == CStringId(name))
                return sounds->getInstance(i);
        return nullptr;
    }

    // Sends a key press without its release. Character and key code are given apart, so a test can
    // send a key that has no character, or a character with key code 0. The event takes the
    // device's own path to the application.
    void sendKey(u32 character, u32 key = 0, bool shift = false, bool control = false)
    {
        COsEvent event;
        event.type = EOET_KEY_DOWN;
        event.character = character;
        event.keyCode = key;
        event.shift = shift;
        event.control = control;
        device->handleOsEvent(event);
    }
    void type(const std::string& text)
    {
        // The key code of a letter is its capital, as 82 is for R. The casts to unsigned char keep
        // a negative char out of toupper(), whose behaviour would be undefined.
        for (char c : text)
            sendKey(static_cast<unsigned char>(c), static_cast<u32>(std::toupper(static_cast<unsigned char>(c))));
    }

    struct SCue {
        const char* name;
        s32 group;
    };
    // Group 1 is the music, group 2 the ambience and group 0 the single effects, the same numbers
    // that init() configures.
    const std::vector<SCue> cues = {
        {"MenuMusic", 1}, {"MainMenuAmbient", 2}, {"LevelMusic", 1}, {"ButtonClick", 0}, {"Birds", 2},
    };

    // Members are destroyed from the last to the first, so the order here also lets the
    // application go before the device, and the device before the fakes.
    corvado::testing::CTempFolder folder;
    std::filesystem::path savedFolder;
    std::shared_ptr<fakes::SFakeSoundRecord> played{std::make_shared<fakes::SFakeSoundRecord>()};
    // Kept beside the device so that a test can read what was asked of the window, cursor and
    // driver, move the clock, or make the driver fail.
    std::unique_ptr<test::FakePlatform> fake;
    CSharedRef<CIrrDeviceLinux> device;
    CSharedRef<GGameApplication> app;
};

// The first start without a stored profile: what is checked here comes from the defaults and from
// init() itself.
TEST_F(GGameApplicationTest, InitStartsTheDeviceWithTheGameSettingsAndShowsTheLogos)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(app.get(), IGameServices::getInstance());
    // A frame is due after 10 ms, which is why the frame loop test moves the clock by 10 for a
    // pass.
    EXPECT_EQ(10u, device->getFramePeriodMs());
    EXPECT_EQ(10u, device->getFrameStepMs());

    const struct {
        const char* key;
        const wchar_t* value;
    } settings[] = {{"PublisherName", L"Wendrake"}, {"TitleName", L"Quorvane"}, {"AssetsFolder", L"assets"}};
    for (const auto& s : settings) {
        SCOPED_TRACE(s.key);
        const CPropertyDataStringW* text = propertyCast<CPropertyDataStringW>(device->getSettings()->get(s.key));
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(core::stringw(s.value), text->getValue());
    }
    // The build's key, which the engine does not know.
    const CPropertyDataStringW* key = propertyCast<CPropertyDataStringW>(device->getSettings()->get("AssetsCryptKey"));
    ASSERT_NE(nullptr, key);
    EXPECT_FALSE(key->getValue().empty());
    EXPECT_EQ(getBuiltInAssetsCryptKey(), core::stringc(key->getValue()));

    // The player's video options: the first start goes full screen at the desktop's size.
    EXPECT_EQ(u32(EDDT_DIRECT3D8), device->getCreationParams().driverType);
    EXPECT_TRUE(device->getCreationParams().fullscreen);
    EXPECT_TRUE(device->getCreationParams().vsync);
    EXPECT_EQ(32u, device->getCreationParams().bits);
    EXPECT_EQ(core::dimension2d<s32>(1280, 1024), device->getCreationParams().windowSize);
    // Fatal, because back() on an empty vector is undefined. The last request is for OpenGL
    // although the stored kind, checked above, is Direct3D 8: the kind is kept as an option and
    // does not choose the driver.
    ASSERT_FALSE(fake->requested.empty());
    EXPECT_EQ(video::EDT_OPENGL, fake->requested.back().DriverType);
    EXPECT_EQ(std::wstring(L"Quorvane"), fake->window->title);
    EXPECT_FALSE(device->getVideoDriver()->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS));

    // Receivers in delivery order: the application first among the game's.
    std::vector<std::pair<IEventHandler*, s32>> expected = {
        {app.get(), 0},
        {app->getContentManager(), 1},
        {app->getScreenTimers(), 2},
        {app->getLevelTimers(), 2},
        {app->getScreenSceneManager(), 2},
    };
    // The device may hold further receivers, so the list is searched for the five expected ones.
    // Presence and priority are checked; the order of the three that share priority 2 is left
    // open.
    for (const auto& entry : expected) {
        bool found = false;
        for (u32 i = 0; i < device->getReceiverCount(); ++i) {
            if (device->getReceiver(i) == entry.first) {
                found = true;
                EXPECT_EQ(entry.second, device->getReceiverPriority(i));
            }
        }
        EXPECT_TRUE(found) << entry.second;
    }
    EXPECT_NE(app->getScreenSceneManager(), app->getLevelSceneManager());
    EXPECT_EQ(core::vector3df(0.f, 0.f, -4000.f), app->getLevelSceneManager()->getPosition());
    EXPECT_TRUE(app->getScreenSceneManager()->sortRenderList);
    // Screens and level run on separate timers: each scene manager must be tied to its own, and a
    // swap of the two would show here.
    EXPECT_EQ(app->getScreenTimers(), app->getScreenSceneManager()->getManager());
    EXPECT_EQ(app->getLevelTimers(), app->getLevelSceneManager()->getManager());

    // The logos screen is current, with the system pointer: no screen has
    // shown a cursor node yet.
    ASSERT_NE(nullptr, app->getScreenSceneManager()->getCurrentScene());
    EXPECT_EQ(EGT_LOGOS_SCENE, app->getScreenSceneManager()->getCurrentScene()->getType());
    ICursorControl* cursor = device->getCursorControl();
    ASSERT_NE(nullptr, cursor);
    EXPECT_TRUE(cursor->isVisible());
    EXPECT_FALSE(cursor->isNodeCursorEnabled());
    EXPECT_TRUE(cursor->isSystemCursorShown());
    EXPECT_TRUE(fake->window->cursor->visible);
}

// Names are compared by index, so a default added, removed or moved in the game's tables has to be
// followed in these lists.
TEST_F(GGameApplicationTest, DefaultsAreWrittenInTableOrder)
{
    ASSERT_TRUE(start());
    const CProfileManager& store = CProfileManager::Instance();
    const std::vector<std::string> options = {"FullScreen", "WindowsCursor", "VSync", "AntiAlias", "VideoDriver"};
    const std::vector<std::string> player = {
        "SoundOn",          "MusicOn",          "SoundVolume",       "MusicVolume",       "MaxUnlockedLevelIndex",
        "LevelIndex",       "LevelProgressFilename", "Scores",       "Times",             "BoughtUpgrades",
        "ShowTutorialOn",   "ShowTutorialMap1", "ShowTutorialMap2",  "ShowTutorialShop1", "ShowTutorialShop2",
        "ShowTutorialLevel", "AchievementsProgress", "ShowFinalCredits"};
    // Fatal and before the loop: with equal counts getNameAt() stays within the list, and an extra
    // default at its end is noticed too.
    ASSERT_EQ(options.size(), store.commonDefaults->getCount());
    for (u32 i = 0; i < options.size(); ++i)
        EXPECT_EQ(core::stringc(options[i].c_str()), store.commonDefaults->getNameAt(i));
    ASSERT_EQ(player.size(), store.playerDefaults->getCount());
    for (u32 i = 0; i < player.size(); ++i)
        EXPECT_EQ(core::stringc(player[i].c_str()), store.playerDefaults->getNameAt(i));

    EXPECT_TRUE(store.commonDefaults->getBool("FullScreen"));
    EXPECT_FALSE(store.commonDefaults->getBool("WindowsCursor"));
    EXPECT_EQ(1, store.commonDefaults->getInt("VideoDriver"));
    EXPECT_EQ(-1, store.playerDefaults->getInt("MaxUnlockedLevelIndex"));
    EXPECT_EQ(-1, store.playerDefaults->getInt("ShowTutorialLevel"));
    const CPropertyDataFloat* volume = propertyCast<CPropertyDataFloat>(store.playerDefaults->get("MusicVolume"));
    ASSERT_NE(nullptr, volume);
    EXPECT_FLOAT_EQ(50.f, volume->getValue());
}

TEST_F(GGameApplicationTest, AStoredVideoDriverOutsideTheKindsStartsWithDirect3D8AndStaysStored)
{
    // The kinds known are 1, 2 and 3, with 1, the default, standing for Direct3D 8. Values on both
    // sides of that range, 0, -1 and 7, fall back to it, while 2 and 3 are taken as stored.
    const struct {
        s32 stored;
        u32 started;
    } cases[] = {{0, EDDT_DIRECT3D8}, {7, EDDT_DIRECT3D8}, {-1, EDDT_DIRECT3D8},
                 {2, EDDT_DIRECT3D9}, {3, EDDT_OPENGL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        writeStoredProfile([&](CProfileManager& store) {
            store.commonProfile->setInt("VideoDriver", c.stored);
            // Windowed, so the size expected below is the design's 1024x768 and not the 1280x1024
            // of the full-screen start.
            store.commonProfile->setBool("FullScreen", false);
        });
        ASSERT_TRUE(start());
        EXPECT_EQ(c.started, device->getCreationParams().driverType);
        EXPECT_FALSE(device->getCreationParams().fullscreen);
        EXPECT_EQ(core::dimension2d<s32>(1024, 768), device->getCreationParams().windowSize);
        // Every kind here draws with OpenGL.
        EXPECT_EQ(video::EDT_OPENGL, fake->requested.back().DriverType);
        // The fallback applies to the running game alone; the stored number is left as it was
        // found.
        EXPECT_EQ(c.stored, CProfileManager::Instance().commonProfile->getInt("VideoDriver"));
        shutDown();
        // The profile file goes with the data folder, so the next row cannot read this row's
        // values.
        std::filesystem::remove_all(folder.path() + "/data");
        makeDevice();
    }
}

// Volumes from a damaged or hand-made store start within the sliders' 0 to
// 100, each one changed logged. The store writes infinities and NaN as text
// that reads back as 0.
TEST_F(GGameApplicationTest, StoredVolumesOutsideTheirRangeStartClamped)
{
    const f32 inf = std::numeric_limits<f32>::infinity();
    const struct {
        f32 sound, music;
        f32 startedSound, startedMusic;
        // Counts the volumes changed by the clamp, not the odd ones stored. Infinity reads back as
        // 0, which is in range, so the first row logs only the music's -1e30. The third row has
        // both volumes out of range and logs two; the limits 0 and 100 themselves log none.
        size_t logged;
    } cases[] = {
        {inf, -1e30f, 0.f, 0.f, 1},
        {std::numeric_limits<f32>::quiet_NaN(), 250.f, 0.f, 100.f, 1},
        {-5.f, 1e30f, 0.f, 100.f, 2},
        {0.f, 100.f, 0.f, 100.f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sound << " " << c.music);
        writeStoredProfile([&](CProfileManager& store) {
            ASSERT_TRUE(store.addProfile(L"Ann"));
            store.setActiveProfile(0);
            store.activeProfile->setFloat("SoundVolume", c.sound);
            store.activeProfile->setFloat("MusicVolume", c.music);
        });
        size_t logged = 0;
        // Set after the profile is written, so the lines counted come from the start. The
        // comparison yields 1 for the clamp's line and 0 for others.
        CEngineLog::Instance().setSink([&logged](s32, const c8* text, const c8*) {
            logged += std::string(text) == "Stored volume out of range, clamped";
        });
        ASSERT_TRUE(start());
        // The sink refers to the counter of this row, so it has to go before the row ends.
        CEngineLog::Instance().setSink(CEngineLog::Sink());
        const CProfileProperties* player = CProfileManager::Instance().activeProfile;
        ASSERT_NE(nullptr, player);
        EXPECT_FLOAT_EQ(c.startedSound, propertyCast<CPropertyDataFloat>(player->get("SoundVolume"))->getValue());
        EXPECT_FLOAT_EQ(c.startedMusic, propertyCast<CPropertyDataFloat>(player->get("MusicVolume"))->getValue());
        // The volume of a group is a hundredth of the slider's value: a stored music volume of 250
        // is clamped to 100 and gives 1.
        EXPECT_FLOAT_EQ(c.startedSound * 0.01f, device->getSoundManager()->getGroupVolume(0));
        EXPECT_FLOAT_EQ(c.startedMusic * 0.01f, device->getSoundManager()->getGroupVolume(1));
        EXPECT_EQ(c.logged, logged);
        shutDown();
        std::filesystem::remove_all(folder.path() + "/data");
        makeDevice();
    }
}

TEST_F(GGameApplicationTest, LetterboxFitsTheDesignScreenIntoTheScreen)
{
    ASSERT_TRUE(start());
    const struct {
        u32 w, h;
        // The bars lie left and right, or above and below as at 800x800. At 1920x1080 the scale is
        // 1080 / 768 = 1.40625, the picture is 1440 wide, and the 480 left over make two bars of
        // 240. At 800x800 the picture is 599 high, (800 - 599) / 2 gives a bar of 100, and the
        // second bar starts at 100 + 599 = 699, one row taller than the first.
        core::recti first, second;
        core::vector3df position;
        f32 scaleX, scaleY;
    } cases[] = {
        // 1.25 against 1.333: 6.25 % apart, stretched.
        {1280, 1024, {0, 0, 0, 1024}, {1280, 0, 1280, 1024}, {0, 0, 0}, 1.25f, 1024.f / 768.f},
        {1024, 768, {0, 0, 0, 768}, {1024, 0, 1024, 768}, {0, 0, 0}, 1.f, 1.f},
        {1920, 1080, {0, 0, 240, 1080}, {1680, 0, 1920, 1080}, {240, 0, 0}, 1080.f / 768.f, 1080.f / 768.f},
        // 800 / 1.33333337f truncates to 599.
        {800, 800, {0, 0, 800, 100}, {0, 699, 800, 800}, {0, 100, 0}, 800.f / 1024.f, 800.f / 1024.f},
        {1280, 720, {0, 0, 160, 720}, {1120, 0, 1280, 720}, {160, 0, 0}, 720.f / 768.f, 720.f / 768.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        // Gives the NULL driver a new screen size without a window event, so the fitting has to be
        // called by hand.
        device->getVideoDriver()->OnResize(core::dimension2d<u32>(c.w, c.h));
        app->updateLetterbox();
        EXPECT_EQ(c.first, app->getLetterboxBars()[0]);
        EXPECT_EQ(c.second, app->getLetterboxBars()[1]);
        EXPECT_EQ(c.position, app->getScreenSceneManager()->getPosition());
        EXPECT_FLOAT_EQ(c.scaleX, app->getScreenSceneManager()->getScale().X);
        EXPECT_FLOAT_EQ(c.scaleY, app->getScreenSceneManager()->getScale().Y);
        EXPECT_FLOAT_EQ(1.f, app->getScreenSceneManager()->getScale().Z);
    }

    // A screen without width or height (minimised, no driver) has no ratio: nothing changes.
    const core::recti bars[2] = {app->getLetterboxBars()[0], app->getLetterboxBars()[1]};
    // These come from the last row, 1280x720, with bars of 160 and a scale of 0.9375. Were they
    // the values of an unfitted screen, a fitting that wrongly reset them would go unnoticed.
    const core::vector3df position = app->getScreenSceneManager()->getPosition();
    const core::vector3df scale = app->getScreenSceneManager()->getScale();
    for (const auto& size : {core::dimension2d<u32>(0, 0), core::dimension2d<u32>(800, 0),
                             core::dimension2d<u32>(0, 600)}) {
        SCOPED_TRACE(::testing::Message() << size.Width << "x" << size.Height);
        device->getVideoDriver()->OnResize(size);
        app->updateLetterbox();
        EXPECT_EQ(bars[0], app->getLetterboxBars()[0]);
        EXPECT_EQ(bars[1], app->getLetterboxBars()[1]);
        EXPECT_EQ(position, app->getScreenSceneManager()->getPosition());
        EXPECT_EQ(scale, app->getScreenSceneManager()->getScale());
    }

    // A window resized from outside after the driver was made is fitted at the next frame.
    device->getVideoDriver()->OnResize(core::dimension2d<u32>(1920, 1080));
    CSharedRef<CEvent> repaint(new CEventRepaint);
    // The size changed above without a call of updateLetterbox(), so the new bars can come from
    // the repaint alone. False leaves the message to the other receivers.
    EXPECT_FALSE(app->handleMessage(repaint.get()));
    EXPECT_EQ(core::recti(0, 0, 240, 1080), app->getLetterboxBars()[0]);
    EXPECT_EQ(core::recti(1680, 0, 1920, 1080), app->getLetterboxBars()[1]);
}

TEST_F(GGameApplicationTest, InitConfiguresTheThreeSoundGroups)
{
    ASSERT_TRUE(start());
    // Times are in milliseconds, and most is the number of instances a group may hold. Music has
    // room for one piece and is the one group that fades in; its 2000 ms are met again in the menu
    // music test.
    const struct {
        s32 group, policy, fadeOut, fadeIn, most;
    } groups[] = {{1, 1, 1000, 2000, 1}, {0, 1, 1000, 0, 8}, {2, 1, 1000, 0, 16}};
    for (const auto& g : groups) {
        SCOPED_TRACE(g.group);
        const SoundGroupSettings* settings = device->getSoundManager()->getGroupSettings(g.group);
        EXPECT_EQ(g.policy, settings->OverflowPolicy);
        EXPECT_EQ(g.fadeOut, settings->FadeOutMs);
        EXPECT_EQ(g.fadeIn, settings->FadeInMs);
        EXPECT_EQ(g.most, settings->MaxInstances);
    }
}

TEST_F(GGameApplicationTest, MusicAtStartWaitsForAnActivePlayer)
{
    // A first start: no profile file, so no player and no music.
    ASSERT_TRUE(start());
    EXPECT_EQ(nullptr, CProfileManager::Instance().activeProfile);
    EXPECT_EQ(0u, device->getSoundManager()->getInstanceCount());
    EXPECT_TRUE(played->played.empty());
    shutDown();

    // A player chosen in an earlier run gets the menu music at once.
    makeDevice();
    // The device must exist by now, since writeStoredProfile() uses its settings and its file
    // system.
    writeStoredProfile([](CProfileManager& store) {
        ASSERT_TRUE(store.addProfile(L"Ann"));
        store.setActiveProfile(0);
        store.activeProfile->setFloat("MusicVolume", 30.f);
    });
    ASSERT_TRUE(start());
    ASSERT_NE(nullptr, CProfileManager::Instance().activeProfile);
    // The first start left the record empty, so this one play belongs to the second start.
    EXPECT_EQ(1u, plays("MenuMusic"));
    EXPECT_EQ(1u, plays("MainMenuAmbient"));
    EXPECT_FLOAT_EQ(0.3f, device->getSoundManager()->getGroupVolume(1));
}

TEST_F(GGameApplicationTest, InitFailsWithoutAVideoDriverOrALogosScene)
{
    const std::string logos =
        node("GLogosScene", "Logos", vectorProperty("Bounds", 1024, 768), node("BaseNode", "Scene"));
    // An empty document stands for no file at all. The first three rows have a working driver and
    // the last has a sound logos scene, so a row can fail for one reason only.
    const struct {
        const char* what;
        std::string document;
        bool driverFails;
    } cases[] = {
        {"missing", "", false},
        {"root is no scene", "<SceneNode Type=\"BaseNode\"><Properties/></SceneNode>", false},
        {"not a document", "<SceneNode Type=\"GLogosScene\"><Properties>", false},
        {"no video driver", logos, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp() has written a working logos scene; without its removal the "missing" row would
        // start.
        std::filesystem::remove(folder.path() + "/game/assets/" + GLogosScene::documentPath);
        if (!c.document.empty())
            writeAsset(GLogosScene::documentPath, c.document);
        // Set on the fake after the device is made but before init() asks for a driver. The fake
        // is new for the next row.
        fake->driversFail = c.driverFails;
        EXPECT_FALSE(start());
        shutDown();
        makeDevice();
    }
}

TEST_F(GGameApplicationTest, AssetsComeFromTheFolderAndAMissingArchiveIsOnlyLogged)
{
    HintedLog log;
    writeAsset(GGameApplication::logosListPath,
               "<Logos><Logo Image=\"logos/a.png\" Time=\"1500\" Skippable=\"true\"/></Logos>");
    ASSERT_TRUE(start());
    EXPECT_TRUE(log.has("Assets not found here; the other source is used|assets.qca"));
    EXPECT_FALSE(log.has("Could not create archive for|assets.qca"));
    // The missing archive is logged below error severity, as the folder supplies the assets.
    EXPECT_EQ(0u, log.errorsAbout("assets"));
    // One archive is counted as open, which is the folder's own source, since assets.qca could not
    // be found.
    EXPECT_EQ(2u, device->getFileSystem()->getFileArchiveCount() + 1u);
    ASSERT_EQ(1u, app->getLogosList()->logos.size());
    EXPECT_EQ(core::stringc("logos/a.png"), app->getLogosList()->logos[0].image);
    // The name has no "assets/" before it, and the working folder holds no "scenes", so the file
    // is found through the assets source.
    EXPECT_TRUE(device->getFileSystem()->existFile("scenes/LogosScene.qscn"));
}

TEST_F(GGameApplicationTest, WithNeitherTheFolderNorTheArchiveTheAssetsAreAnError)
{
    std::filesystem::remove_all(folder.path() + "/game/assets");
    HintedLog log;
    EXPECT_FALSE(start());
    // The word searched for spans text, bar and hint, so the error has to name the folder in its
    // hint, and it must come once.
    EXPECT_EQ(1u, log.errorsAbout("No assets: neither the folder nor its archive opens|assets"));
    EXPECT_FALSE(log.has("Could not create archive for|assets"));
}

TEST_F(GGameApplicationTest, TheFirstLogoIsDecodedDuringTheResetAndOnlyThen)
{
    writeAsset(GGameApplication::logosListPath,
               "<Logos><Logo Image=\"logos/a.png\" Time=\"1500\"/><Logo Image=\"logos/b.png\" Time=\"1500\"/></Logos>");
    for (const char* name : {"logos/a.png", "logos/b.png"}) {
        const std::string path = folder.path() + "/game/assets/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The NULL driver of the fixture draws nothing but still makes and writes images, so the
        // picture files need no fixture on disk.
        video::IImage* picture = device->getVideoDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2du(8, 6));
        picture->fill(video::SColor(255, 30, 60, 90));
        ASSERT_TRUE(device->getVideoDriver()->writeImageToFile(picture, path.c_str()));
        // createImage() gives the caller a reference of its own, which drop() returns.
        picture->drop();
    }
    HintedLog log;
    ASSERT_TRUE(start());
    // Cached before the logos scene asks for it; the second logo is not.
    const IContent* first =
        app->getContentManager()->findInCache(imageContentType, CContentKey(app->getContentManager(), "logos/a.png"));
    ASSERT_NE(nullptr, first);
    // The size is that of the picture written above, so the cache holds the file's image and no
    // substitute.
    EXPECT_EQ(core::dimension2du(8, 6), static_cast<const ImageContent*>(first)->getImage()->getDimension());
    EXPECT_EQ(nullptr,
              app->getContentManager()->findInCache(imageContentType, CContentKey(app->getContentManager(), "logos/b.png")));
    // The logo shown is the cached image: decoded once.
    CSharedRef<AtlasTexture> shown(app->getContentManager()->getAtlasTexture("logos/a.png", true));
    ASSERT_TRUE(shown);
    // The log covers the start and the texture request after it. A second decoding, by either of
    // them, would make this 2.
    EXPECT_EQ(1, std::count(log.lines.begin(), log.lines.end(), std::string("Loaded image|logos/a.png")));
}

TEST_F(GGameApplicationTest, TheGameCursorImageIsSetUnlessThePlayerChoseTheSystemCursor)
{
    // The system cursor row has a game image on disk too, so the absence of a call there is due to
    // the player's option and not to a missing file.
    const struct {
        const char* what;
        bool image;
        bool systemCursor;
        size_t imageCalls;
    } cases[] = {
        {"game cursor", true, false, 1},
        {"system cursor chosen", true, true, 0},
        {"missing image", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.image) {
            const std::string path = folder.path() + "/game/assets/" + GGameApplication::cursorImagePath;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            video::IImage* picture = device->getVideoDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2du(3, 5));
            picture->fill(video::SColor(255, 200, 10, 20));
            ASSERT_TRUE(device->getVideoDriver()->writeImageToFile(picture, path.c_str()));
            picture->drop();
        }
        if (c.systemCursor)
            writeStoredProfile([](CProfileManager& store) { store.commonProfile->setBool("WindowsCursor", true); });
        ASSERT_TRUE(start());
        // Fatal, since the size and hot spot below mean something only after an image was set.
        ASSERT_EQ(c.imageCalls, fake->window->cursor->imageCalls.size());
        if (c.imageCalls) {
            EXPECT_EQ(core::dimension2d<u32>(3, 5), fake->window->cursor->imageSize);
            EXPECT_EQ(core::vector2d<s32>(2, 2), fake->window->cursor->hotSpot);
        }
        shutDown();
        // Both the stored option and the image go before the next row; a left-over image would
        // spoil the "missing image" row.
        std::filesystem::remove_all(folder.path() + "/data");
        std::filesystem::remove(folder.path() + "/game/assets/" + GGameApplication::cursorImagePath);
        makeDevice();
    }
}

// The same fixture with the game already started and no player chosen. A test makes a player with
// choosePlayer() and then calls applySoundSettings() itself, so it decides when the music may
// begin.
class GGameApplicationSoundTest : public GGameApplicationTest {
protected:
    void SetUp() override
    {
        // The base must come first: start() needs the device and the logos scene it prepares.
        GGameApplicationTest::SetUp();
        ASSERT_TRUE(start());
    }
};

TEST_F(GGameApplicationSoundTest, TheActivePlayersValuesBecomeGroupVolumes)
{
    // The sound switch and volume govern groups 0 and 2, the music pair group 1. A switch turned
    // off gives 0 whatever the volume: 80 with the sound off is 0, with it on 0.8.
    const struct {
        bool soundOn, musicOn;
        f32 soundVolume, musicVolume;
        f32 effects, music;
    } cases[] = {
        {true, true, 50.f, 50.f, 0.5f, 0.5f},
        {true, true, 80.f, 20.f, 0.8f, 0.2f},
        {false, true, 80.f, 20.f, 0.f, 0.2f},
        {true, false, 80.f, 20.f, 0.8f, 0.f},
    };
    CProfileProperties* player = choosePlayer();
    ASSERT_NE(nullptr, player);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.soundVolume << " " << c.musicVolume << " " << c.soundOn << c.musicOn);
        player->setBool("SoundOn", c.soundOn);
        player->setBool("MusicOn", c.musicOn);
        player->setFloat("SoundVolume", c.soundVolume);
        player->setFloat("MusicVolume", c.musicVolume);
        // The sound manager is not touched by the setters above; this call carries the four values
        // over to the groups.
        app->applySoundSettings();
        EXPECT_FLOAT_EQ(c.effects, device->getSoundManager()->getGroupVolume(0));
        EXPECT_FLOAT_EQ(c.effects, device->getSoundManager()->getGroupVolume(2));
        EXPECT_FLOAT_EQ(c.music, device->getSoundManager()->getGroupVolume(1));
    }
}

TEST_F(GGameApplicationSoundTest, MenuMusicAndAmbiencePlayOnceOutsideAPlayScene)
{
    choosePlayer();
    app->applySoundSettings();
    // The second call stands for a later change of the settings: it must find the music already
    // playing and not start it again, hence the counts of 1 below.
    app->applySoundSettings();
    EXPECT_EQ(1u, plays("MenuMusic"));
    EXPECT_EQ(1u, plays("MainMenuAmbient"));
    EXPECT_EQ(0u, plays("LevelMusic"));
    ASSERT_NE(nullptr, instanceOf("MenuMusic"));
    // The music group's fade-in.
    EXPECT_EQ(ESFS_FADING_IN, instanceOf("MenuMusic")->getFadeState());
    EXPECT_EQ(2000, instanceOf("MenuMusic")->getFadeDuration());
}

TEST_F(GGameApplicationSoundTest, APlaySceneInTheChainPlaysItsOwnMusic)
{
    // The scene needs neither parent nor manager, as the search reads its kind and its music cue.
    CSharedRef<FakePlayScene> play(new FakePlayScene(CContentKey(), nullptr, nullptr));
    play->musicCueId = CStringId("LevelMusic");
    // The in-game menu over the play scene is current; the play scene is behind it.
    CSharedRef<SceneNode> menu(new SceneNode(CContentKey(), nullptr, nullptr));
    menu->setPreviousScene(play.get());
    ASSERT_TRUE(app->getScreenSceneManager()->setScene(menu.get()));

    choosePlayer();
    app->applySoundSettings();
    // Repeated for the same reason as in the menu: the level's music must not start a second time.
    app->applySoundSettings();
    EXPECT_EQ(1u, plays("LevelMusic"));
    EXPECT_EQ(0u, plays("MenuMusic"));
    EXPECT_EQ(0u, plays("MainMenuAmbient"));
    // The menu is still the manager's current scene, so its link to the play scene is cut before
    // the local references go.
    menu->setPreviousScene(nullptr);
}

TEST_F(GGameApplicationSoundTest, SwitchingSoundOrMusicOffStopsTheirGroupsAtOnce)
{
    CProfileProperties* player = choosePlayer();
    app->applySoundSettings();
    device->getSoundManager()->playCue(CStringId("ButtonClick"), false, 0);
    device->getSoundManager()->playCue(CStringId("Birds"), false, 0);
    // Shares, because a stopped cue may leave the manager's list while its state is still read
    // below.
    CSharedRef<SoundCue> music = CSharedRef<SoundCue>::share(instanceOf("MenuMusic"));
    CSharedRef<SoundCue> ambient = CSharedRef<SoundCue>::share(instanceOf("MainMenuAmbient"));
    CSharedRef<SoundCue> click = CSharedRef<SoundCue>::share(instanceOf("ButtonClick"));
    CSharedRef<SoundCue> birds = CSharedRef<SoundCue>::share(instanceOf("Birds"));
    ASSERT_TRUE(music && ambient && click && birds);

    player->setBool("MusicOn", false);
    app->applySoundSettings();
    // The play states seen in these tests are 0 for stopped, 1 for paused and 2 for playing.
    // Stopped with no fade shows that the group's fade-out of 1000 ms is passed over.
    EXPECT_EQ(0, music->getPlayState());
    EXPECT_EQ(ESFS_NONE, music->getFadeState());
    // The ambience belongs to group 2, so it follows the sound switch and goes on when the music
    // is switched off.
    EXPECT_EQ(2, ambient->getPlayState());
    EXPECT_EQ(2, click->getPlayState());

    player->setBool("SoundOn", false);
    app->applySoundSettings();
    for (const CSharedRef<SoundCue>& effect : {ambient, click, birds}) {
        SCOPED_TRACE(effect->getNameId().getString().c_str());
        EXPECT_EQ(0, effect->getPlayState());
        EXPECT_EQ(ESFS_NONE, effect->getFadeState());
    }
    // Music off starts nothing new.
    EXPECT_EQ(1u, plays("MenuMusic"));
}

TEST_F(GGameApplicationSoundTest, WithoutAnActivePlayerNothingChanges)
{
    // A value that init() would not give: had the settings been applied without a player, 0.7
    // would have been overwritten.
    device->getSoundManager()->setGroupVolume(0.7f, 1);
    app->applySoundSettings();
    EXPECT_FLOAT_EQ(0.7f, device->getSoundManager()->getGroupVolume(1));
    EXPECT_FLOAT_EQ(1.f, device->getSoundManager()->getGroupVolume(0));
    EXPECT_FLOAT_EQ(1.f, device->getSoundManager()->getGroupVolume(2));
    EXPECT_TRUE(played->played.empty());
}

TEST_F(GGameApplicationSoundTest, LosingTheFocusPausesMusicAndEffectsButNotTheAmbience)
{
    HintedLog log;
    choosePlayer();
    app->applySoundSettings();
    device->getSoundManager()->playCue(CStringId("ButtonClick"), false, 0);
    // Plain pointers are enough here: pausing keeps the cues, and the same instances are seen to
    // resume.
    SoundCue* music = instanceOf("MenuMusic");
    SoundCue* ambient = instanceOf("MainMenuAmbient");
    SoundCue* click = instanceOf("ButtonClick");
    ASSERT_TRUE(music && ambient && click);

    // Sent as an event of the window, so the whole path from the device to the application's focus
    // message is covered, not just the handler.
    device->handleOsEvent(test::FakeOsWindow::event(EOET_FOCUS_OUT));
    EXPECT_TRUE(log.has("Window focus|false"));
    EXPECT_EQ(1, music->getPlayState());
    EXPECT_EQ(1, click->getPlayState());
    EXPECT_EQ(2, ambient->getPlayState());
    EXPECT_TRUE(device->getSoundManager()->getGroupSettings(1)->Paused);
    EXPECT_TRUE(device->getSoundManager()->getGroupSettings(0)->Paused);
    // The pause is set on whole groups, and group 2 is left out; its cue goes on playing above.
    EXPECT_FALSE(device->getSoundManager()->getGroupSettings(2)->Paused);

    device->handleOsEvent(test::FakeOsWindow::event(EOET_FOCUS_IN));
    EXPECT_TRUE(log.has("Window focus|true"));
    // Both return to 2 on the same instances, so they were resumed and not started anew.
    EXPECT_EQ(2, music->getPlayState());
    EXPECT_EQ(2, click->getPlayState());
    EXPECT_EQ(2, ambient->getPlayState());
    EXPECT_FALSE(device->getSoundManager()->getGroupSettings(1)->Paused);
    EXPECT_FALSE(device->getSoundManager()->getGroupSettings(0)->Paused);
}

TEST_F(GGameApplicationTest, MessagesAreHandledButNeverConsumed)
{
    HintedLog log;
    ASSERT_TRUE(start());
    CSharedRef<CEvent> messages[] = {
        CSharedRef<CEvent>(new CEventVideoDriverCreated(device->getVideoDriver())),
        CSharedRef<CEvent>(new CEventTimeElapsed(10)),
        CSharedRef<CEvent>(new CEventTimeElapsed(25)),
        CSharedRef<CEvent>(new CEventRepaint),
        CSharedRef<CEvent>(new CEventWindowFocus(false)),
        CSharedRef<CEvent>(new CEventWindowFocus(true)),
        CSharedRef<CEvent>(new CEventSystemFlowCloseRequest),
        CSharedRef<CEvent>(new CEventKeyDown('a', 'A', false, false)),
    };
    // The start may have counted time already, so the sum is checked as a difference: the two
    // steps add 10 + 25 = 35.
    const u64 playBefore = app->getResultsStore()->getPlayTimeMs();
    for (const CSharedRef<CEvent>& msg : messages) {
        SCOPED_TRACE(msg->getType());
        // False lets the message go on to the receivers behind the application, which stands first
        // among the game's and would otherwise keep them from seeing it.
        EXPECT_FALSE(app->handleMessage(msg.get()));
    }
    // The last step replaces the one before it, while the play time adds them up.
    EXPECT_EQ(25u, app->getLastStepMs());
    EXPECT_EQ(playBefore + 35u, app->getResultsStore()->getPlayTimeMs());
    EXPECT_TRUE(log.has("CEventSystemFlowCloseRequest event received|"));

    // In the frame loop an unconsumed close request destroys the window and ends the run.
    fake->window->push(EOET_CLOSE_REQUEST);
    // The same line was logged by the direct message above; clearing the list makes the later find
    // prove the loop's own request.
    log.lines.clear();
    EXPECT_TRUE(app->run());
    EXPECT_FALSE(device->isRunning());
    EXPECT_TRUE(log.has("CEventSystemFlowCloseRequest event received|"));
}

TEST_F(GGameApplicationTest, TheFrameLoopDrawsAndCountsTheSteps)
{
    ASSERT_TRUE(start());
    device->startFrameLoop();
    for (int i = 0; i < 5; ++i) {
        // One frame step of 10 ms, so a pass has a step to run. The clock is fake and moves only
        // when told.
        fake->clock->advance(10);
        ASSERT_TRUE(device->runOnePass());
    }
    EXPECT_EQ(10u, app->getLastStepMs());
    // Five passes could count 50 ms; the bound of 40 leaves room for one pass that counts none.
    EXPECT_GE(app->getResultsStore()->getPlayTimeMs(), 40u);
    EXPECT_EQ(EGT_LOGOS_SCENE, app->getScreenSceneManager()->getCurrentScene()->getType());
}

TEST_F(GGameApplicationTest, TheDeveloperSequenceCountsOnlyWhenTypedWithoutAKeyBetween)
{
    ASSERT_TRUE(start());
    app->setDeveloperSequence("bellhops");
    ASSERT_EQ("bellhops", app->getDeveloperSequence());

    // The rows share one application and its typed keys, so the end of one row stands before the
    // next. The last row shows it: its seven letters follow an "s", and the last eight keys are
    // "sellhops". In the third row 0x162 ends in the byte 0x62, which is 'b'; cut to a byte, it
    // would complete the sequence.
    const struct {
        const char* what;
        std::function<void()> typing;
    } interrupted[] = {
        {"a letter between", [&] { type("bell"); type("x"); type("hops"); }},
        {"a key without a character", [&] { type("bell"); sendKey(0, 16); type("hops"); }},
        {"a wide character that ends in a letter's byte", [&] { sendKey(0x162, 0); type("ellhops"); }},
        {"seven letters", [&] { type("ellhops"); }},
    };
    for (const auto& c : interrupted) {
        SCOPED_TRACE(c.what);
        c.typing();
        EXPECT_FALSE(app->isDeveloperMode());
    }
    // More than eight keys were typed, and the older ones have been dropped.
    EXPECT_EQ(8u, app->getTypedKeys().size());

    // Typed again later, in capitals too, only the last eight count.
    type("xyzBELLHOPS");
    EXPECT_TRUE(app->isDeveloperMode());
    // The keys are forgotten once they have matched. Further typing, as below, does not turn the
    // mode off.
    EXPECT_TRUE(app->getTypedKeys().empty());
    type("abc");
    EXPECT_TRUE(app->isDeveloperMode());
}

TEST_F(GGameApplicationTest, ASequenceThatIsNotEightLowerCaseLettersTurnsTheModeOff)
{
    ASSERT_TRUE(start());
    // In turn: empty, seven letters, nine letters, a capital, a digit and a space. "bellhopss"
    // contains the former sequence whole, so typing it also shows that the old one no longer
    // counts.
    for (const char* sequence : {"", "bellhop", "bellhopss", "Bellhops", "bell1ops", "bell hop"}) {
        SCOPED_TRACE(sequence);
        app->setDeveloperSequence("bellhops");
        type("bellhops");
        // The mode must be on at first, or the check after the refused sequence would prove
        // nothing.
        ASSERT_TRUE(app->isDeveloperMode());
        app->setDeveloperSequence(sequence);
        EXPECT_FALSE(app->isDeveloperMode());
        EXPECT_TRUE(app->getDeveloperSequence().empty());
        // Neither the refused sequence nor the one before it may bring the mode back.
        type(sequence);
        type("bellhops");
        EXPECT_FALSE(app->isDeveloperMode());
    }
    // Null is taken like an empty sequence.
    app->setDeveloperSequence(nullptr);
    EXPECT_TRUE(app->getDeveloperSequence().empty());
}

TEST_F(GGameApplicationTest, ControlShiftRReloadsTheConfigurationsThatExist)
{
    // Writes three files with one entry apiece. The names and the comic's level differ between two
    // calls, so finding an entry tells which version of a file was read.
    auto writeConfigurations = [&](const char* building, const char* upgrade, s32 comicLevel) {
        writeAsset("levels/common/BuildingsConfiguration.xml",
                   std::string("<BuildingsConfiguration><Building><Properties><string Name=\"Name\" Value=\"") +
                       building + "\"/><int Name=\"Level\" Value=\"2\"/></Properties></Building>"
                                  "</BuildingsConfiguration>");
        writeAsset("levels/common/UpgradesConfiguration.xml",
                   std::string("<UpgradesConfiguration><Upgrade><Name Value=\"") + upgrade +
                       "\"/><Price Value=\"40\"/></Upgrade></UpgradesConfiguration>");
        writeAsset("scenes/ComicsConfiguration.xml",
                   "<ComicsConfiguration><Comics><Level Value=\"" + std::to_string(comicLevel) +
                       "\"/><ScenePath Value=\"scenes/Comic.qscn\"/></Comics></ComicsConfiguration>");
    };
    writeConfigurations("Cafe", "Trucks", 3);
    writeAsset("levels/common/LevelScores.xml",
               "<LevelScores><Level Name=\"level1\" Score=\"100\" ExpertScore=\"200\" Time=\"300\"/></LevelScores>");
    ASSERT_TRUE(start());
    // What the intro reads at start-up.
    {
        // The test loads the scores itself because the intro screen is not reached here. The path
        // of this reader is the one the reload must come back to.
        CSharedRef<IXMLReader> reader(device->getFileSystem()->createXMLReader("levels/common/LevelScores.xml"));
        ASSERT_TRUE(reader);
        ASSERT_TRUE(app->getLevelScores()->load(reader.get()));
    }
    auto expectScore = [&](s32 score) {
        SLevelScore entry{};
        ASSERT_TRUE(app->getLevelScores()->findScore("level1", entry));
        EXPECT_EQ(score, entry.score);
    };

    // Without developer mode the keys do nothing.
    sendKey('r', 82, true, true);
    // init() leaves the buildings unread, so an entry here could come from the reload alone.
    EXPECT_TRUE(app->getBuildingsConfiguration()->getTypes().empty());

    app->setDeveloperSequence("bellhops");
    type("bellhops");
    ASSERT_TRUE(app->isDeveloperMode());
    sendKey('r', 82, true, true);
    EXPECT_NE(nullptr, app->getBuildingsConfiguration()->findType(CStringId("Cafe")));
    EXPECT_NE(nullptr, app->getUpgradesConfiguration()->findUpgrade(CStringId("Trucks")));
    EXPECT_NE(nullptr, app->getComicsConfiguration()->findByLevel(3));
    expectScore(100);

    // Changed files are read again, the scores from where the start-up read them.
    writeConfigurations("Hostel", "Cranes", 5);
    writeAsset("levels/common/LevelScores.xml",
               "<LevelScores><Level Name=\"level1\" Score=\"150\" ExpertScore=\"200\" Time=\"300\"/></LevelScores>");
    // Shift without Control: the changed files are on disk, yet the old building and the old score
    // must stay.
    sendKey('r', 82, true, false);
    EXPECT_NE(nullptr, app->getBuildingsConfiguration()->findType(CStringId("Cafe")));
    expectScore(100);
    sendKey('r', 82, true, true);
    // A reload replaces the entries and does not add to them, so the old names are gone.
    EXPECT_EQ(nullptr, app->getBuildingsConfiguration()->findType(CStringId("Cafe")));
    EXPECT_NE(nullptr, app->getBuildingsConfiguration()->findType(CStringId("Hostel")));
    EXPECT_EQ(nullptr, app->getUpgradesConfiguration()->findUpgrade(CStringId("Trucks")));
    EXPECT_NE(nullptr, app->getUpgradesConfiguration()->findUpgrade(CStringId("Cranes")));
    EXPECT_EQ(nullptr, app->getComicsConfiguration()->findByLevel(3));
    EXPECT_NE(nullptr, app->getComicsConfiguration()->findByLevel(5));
    expectScore(150);

    // A missing file leaves its configuration as it is.
    std::filesystem::remove(folder.path() + "/game/assets/levels/common/BuildingsConfiguration.xml");
    sendKey('r', 82, true, true);
    EXPECT_NE(nullptr, app->getBuildingsConfiguration()->findType(CStringId("Hostel")));
}

// The game in this process on its own X server, with the OpenGL driver.
class GGameApplicationInProcess : public testing::InProcessGame {};

TEST_F(GGameApplicationInProcess, StartsWithThePreparedPlayerReachesTheMainMenuAndClosesCleanlyUnderXvfb)
{
    ASSERT_TRUE(startGame());
    ASSERT_NE(nullptr, device->getVideoDriver());
    // Unlike the fixture above, this one has a real driver and real frames.
    EXPECT_EQ(video::EDT_OPENGL, device->getVideoDriver()->getDriverType());
    EXPECT_EQ("Logos", currentScreen());
    const CProfileProperties* player = CProfileManager::Instance().activeProfile;
    ASSERT_NE(nullptr, player);
    EXPECT_EQ(core::stringw(testing::preparedPlayerName), player->getName());
    EXPECT_TRUE(player->getBool("MusicOn")) << "the player's values not in the file come from the defaults";

    // Two logos of 1.5 s, the intro's bar of 1.5 s and the fades between.
    ASSERT_TRUE(runUntil([&] { return currentScreen() == "MainMenu"; }, 20000)) << currentScreen();
    ASSERT_TRUE(runFor(500));
    ASSERT_TRUE(closeWindow());
    EXPECT_FALSE(device->isRunning());
    shutDown();
    // The application withdraws itself as the services' instance when it goes; a pointer left
    // behind would lead to a destroyed object.
    EXPECT_EQ(nullptr, IGameServices::getInstance());
}

// The screenshot holds the picture shown (the window as the X server has it),
// not the black that reading the window through OpenGL gives under Mesa.
TEST_F(GGameApplicationInProcess, AScreenshotHoldsTheFrameShownUnderXvfb)
{
    ASSERT_TRUE(startGame());
    ASSERT_TRUE(runUntil([&] { return currentScreen() == "MainMenu"; }, 20000)) << currentScreen();
    ASSERT_TRUE(runFor(200));
    app->setDeveloperSequence("bellhops");
    // The letters go as real key events through the X server, one press at a time, in the order of
    // the sequence.
    for (const char* letter : {"b", "e", "l", "l", "h", "o", "p", "s"})
        ASSERT_TRUE(pressKey(letter));
    ASSERT_TRUE(pressKey("s", {"Control_L", "Shift_L"}));
    const std::string path = userDataFolder() + "/screenshot0.jpg";
    CSharedRef<IReadFile> file(device->getFileSystem()->createAndOpenFile(path.c_str()));
    ASSERT_TRUE(file) << path;
    CSharedRef<CImage> shot(CImageLoaderRegistry::Instance().loadImage(file.get(), CContentKey()));
    ASSERT_TRUE(shot);
    test::SRgbImage shown;
    ASSERT_TRUE(client.readWindow(device->getCreationParams().windowId, shown));
    const core::dimension2du size = shot->getImage()->getDimension();
    // Fatal, because the loop below reads both pictures at the same coordinates.
    ASSERT_EQ(shown.width, size.Width);
    ASSERT_EQ(shown.height, size.Height);

    // Compared on a grid, within what JPEG changes.
    u64 difference = 0, brightness = 0, samples = 0;
    // Starting at 4 in steps of 16, a picture of 1024x768 would give 64 x 48 = 3072 samples.
    for (u32 y = 4; y < size.Height; y += 16) {
        for (u32 x = 4; x < size.Width; x += 16) {
            const video::SColor taken = shot->getImage()->getPixel(x, y);
            const u32 seen = shown.at(x, y);
            // Pairs of taken and seen for red, green and blue. The window's pixel is packed with
            // red in bits 16 to 23, green in 8 to 15 and blue in the lowest eight.
            const s32 channels[3][2] = {{s32(taken.getRed()), s32((seen >> 16) & 0xff)},
                                        {s32(taken.getGreen()), s32((seen >> 8) & 0xff)},
                                        {s32(taken.getBlue()), s32(seen & 0xff)}};
            for (const auto& channel : channels) {
                difference += u64(std::abs(channel[0] - channel[1]));
                brightness += u64(channel[1]);
            }
            ++samples;
        }
    }
    // Keeps the two divisions below from dividing by zero.
    ASSERT_LT(0u, samples);
    // The brightness is summed from the window's side. Without this check two black pictures would
    // agree and pass. The sums run over three channels, hence the division by 3 times the samples.
    EXPECT_LT(30u, brightness / (3 * samples)) << "the menu is no black screen";
    EXPECT_GT(12u, difference / (3 * samples)) << "mean difference per channel";
}

TEST_F(GGameApplicationInProcess, ControlShiftSWritesNumberedScreenshotsUnderXvfb)
{
    ASSERT_TRUE(startGame());
    ASSERT_TRUE(runFor(30));
    const std::string data = userDataFolder() + "/";
    // An empty user folder would leave just "/", and the files would be looked for at the root.
    ASSERT_NE("/", data);
    // A JPEG file begins with the bytes FF D8. A missing file, or one shorter than two bytes,
    // leaves the stream in a failed state and gives false.
    auto isJpeg = [&](const std::string& name) {
        std::ifstream in(data + name, std::ios::binary);
        unsigned char head[2] = {};
        in.read(reinterpret_cast<char*>(head), 2);
        return in.good() && head[0] == 0xFF && head[1] == 0xD8;
    };
    auto shoot = [&] { ASSERT_TRUE(pressKey("s", {"Control_L", "Shift_L"})); };

    shoot();
    EXPECT_FALSE(std::filesystem::exists(data + "screenshot0.jpg")) << "no developer keys without the sequence";

    app->setDeveloperSequence("bellhops");
    for (const char* letter : {"b", "e", "l", "l", "h", "o", "p", "s"})
        ASSERT_TRUE(pressKey(letter));
    ASSERT_TRUE(app->isDeveloperMode());
    for (int i = 0; i < 3; ++i)
        shoot();
    for (const char* name : {"screenshot0.jpg", "screenshot1.jpg", "screenshot2.jpg"})
        EXPECT_TRUE(isJpeg(name)) << name;
    // Three presses give three files: a press counted twice would have made this one.
    EXPECT_FALSE(std::filesystem::exists(data + "screenshot3.jpg"));

    // The first free number is taken: an earlier run's file is never replaced.
    std::filesystem::remove(data + "screenshot1.jpg");
    std::filesystem::remove(data + "screenshot2.jpg");
    // Two marker bytes and twelve characters make the length of 14. The space after \xD8 is
    // needed: an "e" directly behind it would be read as a further hex digit.
    const std::string earlier = std::string("\xFF\xD8 earlier run", 14);
    {
        // The inner block closes the stream, so the bytes are in the file before the next shot
        // looks for a free number.
        std::ofstream out(data + "screenshot0.jpg", std::ios::binary | std::ios::trunc);
        out << earlier;
    }
    // With 0 on disk and 1 and 2 removed, the shot has to take 1, though the three before it ended
    // at 2.
    shoot();
    EXPECT_TRUE(isJpeg("screenshot1.jpg"));
    std::ifstream kept(data + "screenshot0.jpg", std::ios::binary);
    EXPECT_EQ(earlier, std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()));
    EXPECT_FALSE(std::filesystem::exists(data + "screenshot2.jpg"));
}

} // namespace
} // namespace quorvane

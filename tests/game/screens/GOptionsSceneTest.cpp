/*
 * Works the options scene through button presses, slider notifications and the Escape key, and
 * checks that a choice reaches the widget, the right profile and the running services. SetUp
 * stores the starting values first, because the scene reads them when it is entered. openFrom then
 * shows an opener scene and goes to the options from it, and that opener is also where Back must
 * lead. Checks that matter across a restart read the store back into a second profile manager
 * instead of trusting the one in memory.
 */
#include "tests/game/screens/GameScenesTestSupport.h"

#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/SliderNode.h"
#include "game/screens/GOptionsScene.h"
#include "tests/engine/widgets/ListTestSupport.h"
#include "tests/support/ProfileStoreScope.h"

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;
using testing::FakeMenuScene;

// The callers step y by 60 for a height of 40, so the switches do not overlap one another.
std::string switchButton(const char* name, f32 y)
{
    return node("ButtonNode", name, vectorProperty("Position", 500, y) + vectorProperty("Bounds", 100, 40));
}

// The options over a menu, with a player and the common profile in a fresh
// store and a device that records its resets.
class GOptionsSceneTest : public testing::ScreenFilesTest {
protected:
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        // List classes, scene classes and templates all have to be in place before openFrom loads
        // a document that refers to them.
        registerListClasses();
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<GOptionsScene>();
        factory.registerNodeClass<FakeMenuScene>();
        services.device = &device;
        services.soundManager = sounds.manager.get();
        sounds.addCue("SoundVolumeChange");
        const std::string look = node("TextNode", "Text", vectorProperty("Bounds", 100, 40)) +
                                 node("SpriteNode", "Image", vectorProperty("Bounds", 100, 40));
        // Both templates get the same content, so the tests tell on from off by isOn() or the
        // template name, not by what the button contains.
        useTemplates(node("BaseNode", GOptionsScene::onTemplate, "", look) +
                     node("BaseNode", GOptionsScene::offTemplate, "", look));
        // The range must contain the stored volumes of 40 and 60 and the values up to 80 that the
        // slider test sets.
        const std::string slider = "<float Name=\"MinValue\" Value=\"0\"/><float Name=\"MaxValue\" Value=\"100\"/>";
        // The two back states belong to the inner Scene node, which is why the last test reads the
        // state there and not on the options scene itself.
        write(GOptionsScene::documentPath,
              node("GOptionsScene", "Options", vectorProperty("Bounds", 1024, 768),
                   node("BaseNode", "Scene", vectorProperty("Bounds", 1024, 768),
                        node("SliderNode", "SoundSlider", vectorProperty("Bounds", 200, 20) + slider) +
                            node("SliderNode", "MusicSlider", vectorProperty("Bounds", 200, 20) + slider) +
                            switchButton("FullscreenButton", 100) + switchButton("CursorButton", 160) +
                            switchButton("MuteSoundButton", 220) + switchButton("MuteMusicButton", 280) +
                            node("ButtonNode", "BackButton", vectorProperty("Bounds", 100, 40)) +
                            states(timedState("NavBackFromSlide", 200) + timedState("NavBackFrom", 200)))));
        write("menu.qscn", node("FakeMenuScene", "Menu", vectorProperty("Bounds", 1024, 768)));
        write("pause.qscn", node("GBaseSceneNode", "Pause", vectorProperty("Bounds", 1024, 768)));

        CProfileManager& store = profiles.store();
        // The values within each pair differ on purpose: full screen on and cursor off, volumes 40
        // and 60, sound on and music off. A key read from or written to the wrong place then shows
        // up as a wrong value.
        store.commonProfile->setBool("FullScreen", true);
        store.commonProfile->setBool("WindowsCursor", false);
        ASSERT_TRUE(profiles.addPlayer(L"Ann"));
        // Adding the player also makes it the active profile. The pointer is not owned here; it
        // refers into the store held by the profiles member.
        player = store.activeProfile;
        player->setFloat("SoundVolume", 40.f);
        player->setFloat("MusicVolume", 60.f);
        player->setBool("SoundOn", true);
        player->setBool("MusicOn", false);
        // Agrees with the stored FullScreen value, so the first press of that switch asks for
        // windowed mode.
        services.deviceParameters.fullscreen = true;
    }

    // Returns null when the scene reached is not the options scene, so callers assert on the
    // result before using it. The opener is kept in a member because the Back test compares the
    // current scene with it.
    GOptionsScene* openFrom(const char* path)
    {
        opener = load<GBaseSceneNode>(path);
        EXPECT_TRUE(manager->setScene(opener.get()));
        step(3);
        auto* options = nodeCast<GOptionsScene>(opener->gotoScene(GOptionsScene::documentPath, true));
        step(5);
        return options;
    }
    // The slider is moved first, then the handler is called directly with the slider as the sender
    // of the event. The sender matters: the same call plays a sample for the effects slider and
    // none for the music slider.
    void changed(GOptionsScene* options, SliderNode* slider, f32 value)
    {
        slider->setValue(value);
        CSharedRef<CEventValueChanged> msg(new CEventValueChanged(slider));
        options->onValueChanged(msg.get());
    }
    // The stored value as the next start reads it.
    CSharedRef<CProfileManager> saved() const { return profiles.readBack(); }

    testing::CProfileStoreScope profiles;
    testing::CueRecorder sounds;
    testing::FakeDevice device;
    CProfileProperties* player = nullptr;
    CSharedRef<GBaseSceneNode> opener;
};

TEST_F(GOptionsSceneTest, EnteringShowsTheStoredValues)
{
    GOptionsScene* options = openFrom("menu.qscn");
    ASSERT_NE(nullptr, options);
    ASSERT_TRUE(options->soundSlider && options->musicSlider && options->fullscreenButton && options->cursorButton &&
                options->muteSoundButton && options->muteMusicButton);
    EXPECT_FLOAT_EQ(40.f, options->soundSlider->getValue());
    EXPECT_FLOAT_EQ(60.f, options->musicSlider->getValue());
    EXPECT_TRUE(GOptionsScene::isOn(options->fullscreenButton.get()));
    EXPECT_FALSE(GOptionsScene::isOn(options->cursorButton.get()));
    EXPECT_TRUE(GOptionsScene::isOn(options->muteSoundButton.get()));
    EXPECT_FALSE(GOptionsScene::isOn(options->muteMusicButton.get()));
    // Pins the template itself as well as isOn(), since the template is what gives a switch its
    // look.
    EXPECT_EQ(CStringId("Options_OnOffButtonRed"), options->muteMusicButton->getTemplateName());
}

TEST_F(GOptionsSceneTest, EachSwitchWritesItsKeyToItsProfileAndAppliesIt)
{
    GOptionsScene* options = openFrom("menu.qscn");
    ASSERT_NE(nullptr, options);
    press(options->muteSoundButton.get());
    step(3);
    EXPECT_FALSE(player->getBool("SoundOn"));
    // The settings are applied once per press of a sound or music switch: 1 after sound off, 2
    // after sound on, 3 after music on, which is the number checked further down.
    EXPECT_EQ(1, services.soundSettingsApplied);
    // Counted while the sound is off, so the difference after the next press holds just the clicks
    // of turning it on again.
    const size_t clicksWhenOff = sounds.plays("ButtonClick");
    press(options->muteSoundButton.get());
    step(3);
    EXPECT_TRUE(player->getBool("SoundOn"));
    EXPECT_EQ(clicksWhenOff + 2, sounds.plays("ButtonClick")) << "the button's own click and the one of sound on";

    press(options->muteMusicButton.get());
    step(3);
    EXPECT_TRUE(player->getBool("MusicOn"));
    EXPECT_EQ(3, services.soundSettingsApplied);

    press(options->cursorButton.get());
    step(3);
    EXPECT_TRUE(profiles.store().commonProfile->getBool("WindowsCursor"));
    EXPECT_TRUE(GOptionsScene::isOn(options->cursorButton.get()));
    // One press must change the cursor image exactly once; entering the options must not touch it.
    EXPECT_EQ(1, device.cursor->imageChanges);
    EXPECT_EQ(nullptr, device.cursor->lastImage) << "the system arrow";

    // A second manager read from the store shows what was really saved, where the checks above see
    // only the values in memory.
    CSharedRef<CProfileManager> next = saved();
    ASSERT_NE(nullptr, next->activeProfile);
    EXPECT_TRUE(next->activeProfile->getBool("SoundOn"));
    EXPECT_TRUE(next->activeProfile->getBool("MusicOn"));
    EXPECT_TRUE(next->commonProfile->getBool("WindowsCursor"));
    // Read as text because an empty string tells a key that was never written from one stored as
    // false, which getBool might not.
    EXPECT_TRUE(next->activeProfile->getString("WindowsCursor").empty()) << "the cursor belongs to the common profile";
}

TEST_F(GOptionsSceneTest, FullScreenResetsTheDeviceAndKeepsTheChoice)
{
    GOptionsScene* options = openFrom("menu.qscn");
    ASSERT_NE(nullptr, options);
    press(options->fullscreenButton.get());
    step(3);
    // The switch starts on, so one press asks for a single reset to windowed mode; the parameters,
    // the letterbox, the button and the saved profile must then all follow it.
    ASSERT_EQ(1u, device.resets.size());
    EXPECT_FALSE(device.resets[0].fullscreen);
    EXPECT_FALSE(services.deviceParameters.fullscreen);
    EXPECT_EQ(1, services.letterboxUpdates);
    EXPECT_FALSE(GOptionsScene::isOn(options->fullscreenButton.get()));
    EXPECT_FALSE(saved()->commonProfile->getBool("FullScreen"));
}

TEST_F(GOptionsSceneTest, AFailedResetKeepsTheLookTheProfileAndTheParameters)
{
    GOptionsScene* options = openFrom("menu.qscn");
    ASSERT_NE(nullptr, options);
    // The fake device now refuses each reset, including the second one that asks for the old mode,
    // and still records both.
    device.resetResult = false;
    std::vector<s32> levels;
    CEngineLog::Instance().setSink([&](s32 severity, const c8*, const c8*) { levels.push_back(severity); });
    press(options->fullscreenButton.get());
    step(3);
    ASSERT_EQ(2u, device.resets.size()) << "the new mode, then the old one again";
    EXPECT_FALSE(device.resets[0].fullscreen);
    EXPECT_TRUE(device.resets[1].fullscreen);
    // The parameters, the switch and the profile all have to show the old mode, so a refused
    // change leaves no trace in any of them.
    EXPECT_TRUE(services.deviceParameters.fullscreen);
    EXPECT_TRUE(GOptionsScene::isOn(options->fullscreenButton.get()));
    EXPECT_TRUE(profiles.store().commonProfile->getBool("FullScreen"));
    // Other messages may be logged around it; the test only asks that one of severity 2 is among
    // them.
    EXPECT_NE(levels.end(), std::find(levels.begin(), levels.end(), 2));
}

TEST_F(GOptionsSceneTest, TheEffectsSliderPlaysOneSampleAtATime)
{
    GOptionsScene* options = openFrom("menu.qscn");
    ASSERT_NE(nullptr, options);
    changed(options, options->soundSlider.get(), 70.f);
    changed(options, options->soundSlider.get(), 75.f);
    EXPECT_EQ(1u, sounds.plays("SoundVolumeChange")) << "the first sample still plays";
    // The second change plays nothing, yet it is still saved and applied: the stored value is 75
    // and the settings have been applied twice.
    EXPECT_FLOAT_EQ(75.f, std::stof(saved()->activeProfile->getString("SoundVolume").c_str()));
    EXPECT_EQ(2, services.soundSettingsApplied);

    // Stopping the cue is followed by a time event handed straight to the sound manager, so that
    // it can register the end of the sample; the change to 80 is then free to play a second one.
    sounds.manager->stopCue(CStringId("SoundVolumeChange"), 0);
    CSharedRef<CEvent> elapsed(new CEventTimeElapsed(10));
    sounds.manager->handleMessage(elapsed.get());
    changed(options, options->soundSlider.get(), 80.f);
    EXPECT_EQ(2u, sounds.plays("SoundVolumeChange"));

    changed(options, options->musicSlider.get(), 10.f);
    EXPECT_EQ(2u, sounds.plays("SoundVolumeChange")) << "the music is its own sample";
}

// The first half leaves a FakeMenuScene with the Back button and expects the slide; the second
// leaves a plain GBaseSceneNode with Escape and expects the state without it. Both ways of leaving
// and both kinds of opener are covered.
TEST_F(GOptionsSceneTest, BackSlidesOnlyToTheMainMenu)
{
    GOptionsScene* options = openFrom("menu.qscn");
    ASSERT_NE(nullptr, options);
    BaseNode* scene = options->findChild(CStringId("Scene"), 1);
    press(options->findChild(CStringId("Scene"), 1)->findChild(CStringId("BackButton"), 1));
    // Three steps are enough to enter the back state and too few to finish it, so its name can be
    // read; the 30 after that carry past its end, and the opener is current again.
    step(3);
    EXPECT_EQ("NavBackFromSlide", stateName(scene));
    step(30);
    EXPECT_EQ(opener.get(), manager->getCurrentScene());

    options = openFrom("pause.qscn");
    ASSERT_NE(nullptr, options);
    // Looked up again because openFrom has loaded a new options scene, and the earlier pointer
    // belongs to the one that was closed.
    scene = options->findChild(CStringId("Scene"), 1);
    CSharedRef<CEvent> up(new CEventKeyUp(0, keyEscape, false, false));
    // The key goes through the manager and down to its children, so this also checks that the
    // options scene receives it as the current scene.
    manager->dispatch(EDM_SELF_THEN_CHILDREN, up.get());
    step(3);
    EXPECT_EQ("NavBackFrom", stateName(scene));
    step(30);
    EXPECT_EQ(opener.get(), manager->getCurrentScene());
}

} // namespace
} // namespace quorvane

/*
 * Checks how a sound node turns its visibility, cue name and play request into instances of cues
 * held by the device's sound manager. The fixture joins a device without a platform to a scene
 * manager and registers two cues built on fake sounds. Tests change the node through setters or
 * property bags, use draw() as the render pass that may start a cue, and use step() to move the
 * sound manager's time on. An instance is shared before the node is changed, so that its state can
 * still be read afterwards.
 */
#include "engine/widgets/SoundNode.h"

#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataBool.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/RenderList.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/device/CIrrDeviceStub.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/platform/sound/SoundCue.h"
#include "tests/engine/platform/sound/FakeSoundSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvado;
using corvado::fakes::asFake;
using corvado::fakes::FakeSound;

namespace {

// A device without a platform: its sound-cue manager is what the nodes use.
class SoundTestDevice : public CIrrDeviceStub {
public:
    SoundTestDevice() : CIrrDeviceStub(engineVersion) {}
    void sleep(u32, bool) override {}
    ICursorControl* getCursorControl() override { return nullptr; }
    void setWindowCaption(const wchar_t*) override {}
    void setResizable(bool) override {}
    bool isWindowActive() const override { return true; }
    bool isWindowFocused() const override { return true; }
    bool isWindowMinimized() const override { return false; }
    bool openUrl(const c8*) override { return false; }
};

class SoundNodeTest : public ::testing::Test {
protected:
    SoundNodeTest()
    {
        scenes->setServices(device.get());
        // The factory is a singleton that outlives the fixture, so this runs again for the same
        // class whenever several of these tests share a process.
        CNodeFactory::Instance().registerNodeClass<SoundNode>();
        // A group that fades out: the node's stops must not wait for it.
        device->getSoundManager()->getGroupSettings(1)->FadeOutMs = 1000;
        // MenuMusic loops and so plays on across steps, while Bus ends once its sound has
        // finished; the tests pick between them for that reason.
        addCue("MenuMusic", true);
        addCue("Bus", false);
    }

    void addCue(const char* name, bool loop)
    {
        CSharedRef<SoundCue> cue(new SoundCue(CStringId(name)));
        // Group 1 is the one with the 1000 ms fade, so a stop that waited for the fade would show
        // in every test that uses these cues.
        cue->setGroupId(1);
        cue->setLooping(loop);
        CSharedRef<FakeSound> sound(new FakeSound(CContentKey(nullptr, name), name));
        cue->addSound(sound.get());
        device->getSoundManager()->addCue(cue.get());
    }

    CSharedRef<SoundNode> makeNode(bool visible = true)
    {
        CSharedRef<SoundNode> node(new SoundNode(CContentKey(nullptr, "sound"), nullptr, scenes.get()));
        node->setVisible(visible);
        return node;
    }

    // Registering for render is what gives the node its chance to start a cue, though it adds no
    // entry of its own. The list is new on each call, so an entry cannot come from an earlier
    // pass.
    void draw(BaseNode& node)
    {
        RenderList list;
        node.registerForRender(&list);
        EXPECT_TRUE(list.empty()) << "a sound node draws nothing";
    }

    // Time goes to the sound manager alone; the node is not told of it.
    void step(u32 ms = 10)
    {
        CSharedRef<CEvent> time(new CEventTimeElapsed(ms));
        device->getSoundManager()->handleMessage(time.get());
    }

    // Reads the property's getter, which tells whether the instance is playing. The request itself
    // is read with isPlayRequested(), and the two differ once a cue has ended.
    static bool playProperty(const SoundNode& node)
    {
        const CPropertyRef value = node.getProperty("Play");
        return propertyAsBool(value);
    }

    // Declared before scenes and therefore destroyed after it, since the scene manager was given a
    // plain pointer to the device.
    CSharedRef<SoundTestDevice> device{new SoundTestDevice};
    CSharedRef<SceneManager> scenes{new SceneManager(CContentKey(), nullptr, nullptr)};
};

} // namespace

TEST_F(SoundNodeTest, IsMadeByTheFactoryUnderItsClassName)
{
    CSharedRef<BaseNode> made(CNodeFactory::Instance().createNode(L"SoundNode", CContentKey(nullptr, "s")));
    ASSERT_TRUE(made);
    EXPECT_EQ(ENT_SOUND_NODE, made->getType());
    EXPECT_TRUE(made->isKindOf(ENT_SOUND_NODE));
    EXPECT_TRUE(made->isKindOf(ENT_BASE_NODE));
    EXPECT_FALSE(made->isKindOf(ENT_SPRITE_NODE));
    EXPECT_TRUE(static_cast<SoundNode*>(made.get())->getSoundCueName().isEmpty());
    // Play is requested from the start, so giving a visible node a cue name is enough to hear it.
    EXPECT_TRUE(static_cast<SoundNode*>(made.get())->isPlayRequested());
}

TEST_F(SoundNodeTest, PlaysItsCueOnceVisibleAndDrawn)
{
    CSharedRef<SoundNode> node = makeNode(false);
    node->setSoundCueName(CStringId("MenuMusic"));
    draw(*node);
    EXPECT_EQ(nullptr, node->getInstance()) << "an invisible node starts nothing";

    node->setVisible(true);
    draw(*node);
    ASSERT_NE(nullptr, node->getInstance());
    EXPECT_TRUE(node->isPlaying());
    EXPECT_TRUE(playProperty(*node));
    EXPECT_EQ(CStringId("MenuMusic"), node->getInstance()->getNameId());
    draw(*node);
    // Two cues are registered, yet the count is 1: it counts playing instances, and the second
    // pass added none.
    EXPECT_EQ(1u, device->getSoundManager()->getInstanceCount()) << "one instance per cue and request";

    // Without a scene manager nothing plays.
    CSharedRef<SoundNode> loose(new SoundNode(CContentKey(nullptr, "loose"), nullptr, nullptr));
    loose->setSoundCueName(CStringId("Bus"));
    draw(*loose);
    EXPECT_EQ(nullptr, loose->getInstance());
}

TEST_F(SoundNodeTest, PlayOffStopsAtOnceAndOnStartsANewInstance)
{
    CSharedRef<SoundNode> node = makeNode();
    ASSERT_TRUE(node->setProperty("SoundCueName", CPropertyDataString::create("MenuMusic")));
    // The shared reference also keeps the first instance's address in use, so the later check that
    // the new instance has another address means something.
    CSharedRef<SoundCue> first = CSharedRef<SoundCue>::share(node->getInstance());
    ASSERT_TRUE(first);

    ASSERT_TRUE(node->setProperty("Play", CPropertyDataBool::create(false)));
    // No step() lies between the stop and this check; a fade of 1000 ms would still be running
    // here.
    EXPECT_EQ(0, first->getPlayState()) << "no fade, whatever the group says";
    EXPECT_EQ(first.get(), node->getInstance());
    EXPECT_FALSE(playProperty(*node));

    node->setProperty("Play", CPropertyDataBool::create(true));
    ASSERT_NE(nullptr, node->getInstance());
    EXPECT_NE(first.get(), node->getInstance());
    EXPECT_TRUE(node->isPlaying());

    // A value of another type counts as false.
    CSharedRef<SoundCue> second = CSharedRef<SoundCue>::share(node->getInstance());
    node->setProperty("Play", CPropertyDataInt::create(1));
    EXPECT_FALSE(node->isPlayRequested());
    EXPECT_EQ(0, second->getPlayState());
}

// The setter alone stops the old cue and starts the new one, without a render pass in between.
TEST_F(SoundNodeTest, ChangingTheCueStopsTheOldOneAtOnce)
{
    CSharedRef<SoundNode> node = makeNode();
    node->setSoundCueName(CStringId("MenuMusic"));
    CSharedRef<SoundCue> music = CSharedRef<SoundCue>::share(node->getInstance());
    node->setSoundCueName(CStringId("Bus"));
    EXPECT_EQ(0, music->getPlayState());
    ASSERT_NE(nullptr, node->getInstance());
    EXPECT_EQ(CStringId("Bus"), node->getInstance()->getNameId());
}

// A failed lookup is not remembered: the name stays set, and the next pass after the cue is
// registered finds it.
TEST_F(SoundNodeTest, AnUnknownCueIsAskedForOnEveryPass)
{
    CSharedRef<SoundNode> node = makeNode();
    node->setSoundCueName(CStringId("LaterCue"));
    draw(*node);
    EXPECT_EQ(nullptr, node->getInstance());
    addCue("LaterCue", false);
    draw(*node);
    ASSERT_NE(nullptr, node->getInstance());
    EXPECT_TRUE(node->isPlaying());
}

TEST_F(SoundNodeTest, PlayReadsTheInstanceWhileSavingWritesTheRequest)
{
    CSharedRef<SoundNode> node = makeNode();
    node->setSoundCueName(CStringId("Bus"));
    // Ends the fake sound only; the step that follows lets the sound manager update the cue, after
    // which Play reads false.
    asFake(node->getInstance()->getCurrentSound())->finish();
    step();
    EXPECT_FALSE(playProperty(*node)) << "the cue has ended";
    EXPECT_TRUE(node->isPlayRequested());

    CSharedRef<CProperties> bag(new CProperties);
    node->getProperties(bag.get());
    EXPECT_EQ(core::stringc("Bus"), bag->getString("SoundCueName"));
    // The request is saved rather than the playing state, or a scene saved after a short cue had
    // ended would load silent.
    EXPECT_TRUE(bag->getBool("Play"));

    CSharedRef<SoundNode> empty = makeNode();
    CSharedRef<CProperties> emptyBag(new CProperties);
    empty->getProperties(emptyBag.get());
    EXPECT_LT(emptyBag->indexOf("SoundCueName"), 0);
    EXPECT_GE(emptyBag->indexOf("Play"), 0);
}

TEST_F(SoundNodeTest, LoadedPropertiesStartTheCueAtOnce)
{
    CSharedRef<CProperties> bag(new CProperties);
    bag->addBool("Play", true);
    bag->addString("SoundCueName", "MenuMusic");
    CSharedRef<SoundNode> node = makeNode();
    node->setProperties(bag.get());
    ASSERT_NE(nullptr, node->getInstance());
    EXPECT_TRUE(node->isPlaying());

    CSharedRef<CProperties> off(new CProperties);
    // The name is kept but starts nothing, neither while loading nor on the pass that follows.
    off->addBool("Play", false);
    off->addString("SoundCueName", "Bus");
    CSharedRef<SoundNode> silent = makeNode();
    silent->setProperties(off.get());
    draw(*silent);
    EXPECT_EQ(nullptr, silent->getInstance());
    EXPECT_EQ(CStringId("Bus"), silent->getSoundCueName());
}

TEST_F(SoundNodeTest, AClonePlaysItsOwnInstanceAndAGoneNodeLeavesItsCuePlaying)
{
    CSharedRef<SoundNode> node = makeNode();
    node->setSoundCueName(CStringId("MenuMusic"));
    CSharedRef<SoundCue> original = CSharedRef<SoundCue>::share(node->getInstance());

    CSharedRef<BaseNode> copy(node->clone(nullptr, scenes.get()));
    SoundNode* twin = nodeCast<SoundNode>(copy.get());
    ASSERT_NE(nullptr, twin);
    EXPECT_EQ(CStringId("MenuMusic"), twin->getSoundCueName());
    // The clone takes the name and not the instance, so it stays silent until its own first pass.
    EXPECT_EQ(nullptr, twin->getInstance());
    draw(*twin);
    ASSERT_NE(nullptr, twin->getInstance());
    EXPECT_NE(original.get(), twin->getInstance());

    node.reset();
    // As long as the group's fade, so a stop begun by the node's end would be over by now and the
    // state would not be 2.
    step(1000);
    EXPECT_EQ(2, original->getPlayState()) << "a looping cue plays on";
    EXPECT_EQ(2u, device->getSoundManager()->getInstanceCount());
}

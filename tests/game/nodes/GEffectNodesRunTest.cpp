// The fixture document tests/game/nodes/fixtures/EffectNodes.qscn, one node
// of each effect class with the child states the classes play, run to its
// end: on a stepped clock, where every self-removing node must be freed in
// the update where it ended and never tick again (the sanitizer build checks
// the memory), and under Xvfb on the device's OpenGL driver, whose clock the
// test moves by hand.
#include "engine/core/CNodeFactory.h"
#include "engine/core/CRandom.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/SceneDocument.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/device/SDevicePlatform.h"
#include "game/nodes/GBaloonNode.h"
#include "game/nodes/GFireworkNode.h"
#include "game/nodes/GLakeWaveNode.h"
#include "game/nodes/GPicEffectNode.h"
#include "game/nodes/GRectangleNode.h"
#include "game/nodes/GSelectGridNode.h"
#include "game/nodes/GShieldEffectNode.h"
#include "game/nodes/GSpiralMovableNode.h"
#include "tests/engine/platform/device/DeviceTestSupport.h"
#include "tests/support/OpenGLTestDevice.h"
#include "tests/support/RgbImage.h"
#include "tests/support/X11TestClient.h"
#include "tests/support/XmlReadingFixture.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

#ifndef QUORVANE_NODES_FIXTURES
#error "tests/game/nodes/CMakeLists.txt passes the fixtures folder to this test"
#endif

namespace quorvane {
namespace {

using namespace corvado;

std::string fixtureText()
{
    std::ifstream in(std::string(QUORVANE_NODES_FIXTURES) + "/EffectNodes.qscn", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fixture read through the process's factory, with each class named in
// renamed given the prefix "Watched"; null when it did not load.
SceneNode* loadFixture(const std::vector<std::string>& renamed = {})
{
    std::string text = fixtureText();
    for (const std::string& name : renamed) {
        const std::string from = "\"" + name + "\"";
        const std::string to = "\"Watched" + name + "\"";
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    if (text.empty())
        return nullptr;
    // The reader's text carries its own byte-order mark.
    const std::string body = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
    CSharedRef<IXMLReader> reader = fixtures::readerFor(body);
    BaseNode* root = loadSceneDocument(reader.get(), CContentKey());
    if (root && !root->isKindOf(ENT_SCENE_NODE)) {
        root->drop();
        return nullptr;
    }
    return static_cast<SceneNode*>(root);
}

std::set<std::string> childNames(const BaseNode& node)
{
    std::set<std::string> names;
    for (u32 i = 0; i < node.getChildCount(); ++i)
        names.insert(node.getChild(i)->getName().getString().c_str());
    return names;
}

// The watched effect nodes alive now.
std::set<const BaseNode*>& liveEffects()
{
    static std::set<const BaseNode*> nodes;
    return nodes;
}

// The ticks any watched node got after it had left its parent.
u32& ticksAfterLeaving()
{
    static u32 count = 0;
    return count;
}

// An effect class that is in liveEffects while it lives (its clones too)
// and counts its ticks after leaving its parent.
template <class Effect>
class Watched : public Effect {
public:
    Watched(const CContentKey& key, BaseNode* parentNode, SceneManager* manager) : Effect(key, parentNode, manager)
    {
        liveEffects().insert(this);
    }
    ~Watched() override { liveEffects().erase(this); }
    BaseNode* clone(BaseNode* parentNode, SceneManager* manager) const override
    {
        SceneManager* used = this->cloneManager(manager);
        return this->finishClone(new Watched(this->getContentKey(), parentNode, used), parentNode, used);
    }
    bool onTimer(u32 periodMs) override
    {
        if (!this->getParent())
            ++ticksAfterLeaving();
        return Effect::onTimer(periodMs);
    }
};

// Registers Watched<Effect> as "Watched" and the class's name; the name.
template <class Effect>
std::string registerWatched()
{
    const std::wstring name = Effect::staticClassName();
    CNodeFactory::Instance().registerNodeCreator((L"Watched" + name).c_str(),
                                                 &CNodeFactory::createNodeOf<Watched<Effect>>);
    return std::string(name.begin(), name.end());
}

// The process's factory knows the fixture's plain classes.
void registerFixtureClasses()
{
    CNodeFactory& factory = CNodeFactory::Instance();
    factory.registerNodeClass<GRectangleNode>();
    factory.registerNodeClass<GSelectGridNode>();
    factory.registerNodeClass<GBaloonNode>();
    factory.registerNodeClass<GFireworkNode>();
    factory.registerNodeClass<GLakeWaveNode>();
    factory.registerNodeClass<GPicEffectNode>();
    factory.registerNodeClass<GShieldEffectNode>();
    factory.registerNodeClass<GShieldStarNode>();
    factory.registerNodeClass<GSpiralMovableNode>();
}

TEST(EffectNodesFixture, EverySelfRemovingNodeIsFreedInTheUpdateWhereItEndsAndNeverTicksAgain)
{
    // Updates of one period, and updates that each span eleven of them.
    for (u32 updateMs : {30u, 330u}) {
        SCOPED_TRACE(::testing::Message() << "updates of " << updateMs << " ms");
        CRandom::Instance().seed(2024);
        liveEffects().clear();
        ticksAfterLeaving() = 0;
        registerFixtureClasses();
        const std::vector<std::string> watched = {
            registerWatched<GBaloonNode>(),       registerWatched<GFireworkNode>(),
            registerWatched<GLakeWaveNode>(),     registerWatched<GPicEffectNode>(),
            registerWatched<GShieldEffectNode>(), registerWatched<GShieldStarNode>(),
            registerWatched<GSpiralMovableNode>(),
        };
        CSharedRef<CTimersManager> clock(new CTimersManager());
        CSharedRef<SceneNode> scene(loadFixture(watched));
        ASSERT_TRUE(scene);
        ASSERT_EQ(9u, liveEffects().size()) << "one node of each class, two lake waves and two fireworks";
        scene->setStateClock(clock.get());
        const GFireworkNode* firework = nodeCast<GFireworkNode>(scene->findChild(CStringId("Firework"), 1));
        ASSERT_NE(nullptr, firework);
        ASSERT_EQ(2u, firework->getChildCount());

        u32 burstAt = 0, fireworkFreedAt = 0;
        for (u32 now = 0; now < 12000;) {
            RenderList frame;
            scene->updateAbsoluteTransform();
            scene->updateAbsoluteColor();
            scene->registerForRender(&frame);
            clock->update(updateMs);
            now += updateMs;
            // Every node still alive is still in the tree: a node that
            // ended in this update is gone with it.
            for (const BaseNode* live : liveEffects())
                ASSERT_EQ(scene.get(), live->getParent()) << live->getName().getString().c_str() << " at " << now;
            if (!fireworkFreedAt && !liveEffects().count(firework))
                fireworkFreedAt = now;
            else if (!burstAt && !fireworkFreedAt && firework->moveTimeLeft < 0)
                burstAt = now;
        }
        EXPECT_EQ(0u, ticksAfterLeaving());
        EXPECT_EQ((std::set<std::string>{"Grid", "Forever"}), childNames(*scene));
        EXPECT_EQ(1u, liveEffects().size()) << "the lake wave without a LifeTime";
        ASSERT_NE(0u, burstAt);
        ASSERT_NE(0u, fireworkFreedAt);
        // The longer Boost lasts 500 ms on the clock after the burst.
        EXPECT_GE(fireworkFreedAt - burstAt, 500u - updateMs);
        EXPECT_LE(fireworkFreedAt - burstAt, 500u + 2 * updateMs);
        scene->removeAllChildren();
        clock = CSharedRef<CTimersManager>();
        EXPECT_TRUE(liveEffects().empty());
    }
}

// Draws the scene manager's tree on every repaint.
class CFixturePainter : public IEventHandler {
public:
    CFixturePainter(IDevice& shown, SceneManager& drawn) : device(shown), manager(drawn) { setEventMask(0xFFFFFFFF); }
    bool handleMessage(CEvent* msg) override
    {
        if (msg->getType() == EET_REPAINT && device.getVideoDriver()) {
            device.getVideoDriver()->beginScene(true, true, video::SColor(255, 0, 0, 0));
            manager.render(device.getVideoDriver());
            device.getVideoDriver()->endScene();
            ++frames;
        }
        return false;
    }
    IDevice& device;
    SceneManager& manager;
    u32 frames = 0;
};

class EffectNodesFixtureUnderXvfb : public ::testing::Test {
protected:
    static constexpr u32 width = 400;
    static constexpr u32 height = 300;

    void SetUp() override
    {
        if (!test::XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server.start()) << server.error();
        ASSERT_TRUE(client.connect());
        test::keepSoftwareOpenGLLoaded();
        CRandom::Instance().seed(77);
        registerFixtureClasses();

        clock = CSharedRef<test::FakeClock>(new test::FakeClock);
        SDevicePlatform platform;
        platform.clock = clock;
        platform.audioDriverType = EDADT_NULL;
        device = CSharedRef<CIrrDeviceLinux>(new CIrrDeviceLinux(SCreationParameters(), platform));
        SCreationParameters params;
        params.driverType = EDDT_OPENGL;
        params.windowSize = core::dimension2d<s32>(width, height);
        params.bits = 32;
        ASSERT_TRUE(device->resetDevice(params));
        ASSERT_EQ(video::EDT_OPENGL, device->getVideoDriver()->getDriverType());
        window = device->getCreationParams().windowId;
        device->setFramePeriodMs(10);
        device->setFrameStepMs(10);
        timers = CSharedRef<CTimersManager>(device->createTimersManager());
        manager = CSharedRef<SceneManager>(device->createSceneManager());
        manager->sortRenderList = true;
        manager->setTimersManager(timers.get());
        painter = CSharedRef<CFixturePainter>(new CFixturePainter(*device, *manager));
        ASSERT_TRUE(device->addMessageReceiver(painter.get(), 0));
        ASSERT_TRUE(device->addMessageReceiver(timers.get(), 2));
        ASSERT_TRUE(device->addMessageReceiver(manager.get(), 2));
        device->startFrameLoop();
    }

    void TearDown() override
    {
        if (device)
            for (IEventHandler* receiver : {static_cast<IEventHandler*>(painter.get()),
                                            static_cast<IEventHandler*>(manager.get()),
                                            static_cast<IEventHandler*>(timers.get())})
                if (receiver)
                    device->removeMessageReceiver(receiver);
        painter.reset();
        if (manager)
            manager->setScene(nullptr);
        scene.reset();
        manager.reset();
        timers.reset();
        device.reset();
    }

    // Frame-loop passes, the clock moved on by a frame's 10 ms before each,
    // until it reaches ms after the start.
    bool runUntil(u32 ms)
    {
        while (clock->nowMs - startMs < ms) {
            clock->advance(10);
            if (!device->runOnePass())
                return false;
        }
        return true;
    }
    bool grab(test::SRgbImage& frame)
    {
        const u32 until = painter->frames + 3;
        for (u32 passes = 0; painter->frames < until; ++passes) {
            // A frame nothing marked is skipped: mark one.
            manager->raiseChangeMark();
            clock->advance(1);
            if (passes > 1000 || !device->runOnePass())
                return false;
        }
        client.sync();
        return client.readWindow(window, frame);
    }

    test::XvfbServer server;
    test::X11TestClient client;
    CSharedRef<test::FakeClock> clock;
    CSharedRef<CIrrDeviceLinux> device;
    CSharedRef<CTimersManager> timers;
    CSharedRef<SceneManager> manager;
    CSharedRef<CFixturePainter> painter;
    CSharedRef<SceneNode> scene;
    u64 window = 0;
    u32 startMs = 0;
};

TEST_F(EffectNodesFixtureUnderXvfb, TheFixtureMovesFadesAndLeavesOnlyTheNodesThatLiveForever)
{
    scene = CSharedRef<SceneNode>(loadFixture());
    ASSERT_TRUE(scene);
    ASSERT_TRUE(manager->setScene(scene.get()));
    startMs = clock->nowMs;
    const u32 wallStart = u32(std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::steady_clock::now().time_since_epoch()).count());

    test::SRgbImage first, later;
    ASSERT_TRUE(runUntil(1000));
    ASSERT_TRUE(grab(first));
    ASSERT_TRUE(runUntil(3000));
    ASSERT_TRUE(grab(later));
    ASSERT_EQ(width, first.width);
    ASSERT_EQ(height, first.height);
    // Pixels changed where the nodes move, none where only the grid is.
    const auto changedIn = [&](u32 left, u32 top, u32 right, u32 bottom) {
        u32 changed = 0;
        for (u32 y = top; y < bottom; ++y)
            for (u32 x = left; x < right; ++x)
                changed += first.at(x, y) != later.at(x, y) ? 1 : 0;
        return changed;
    };
    EXPECT_GT(changedIn(0, 0, width, height), 400u);
    EXPECT_GT(changedIn(200, 20, 360, 180), 0u) << "the spiral mover";
    EXPECT_GT(changedIn(20, 230, 140, 270), 0u) << "the lake wave that lives on";
    EXPECT_EQ(0u, changedIn(100, 0, 200, 40)) << "nothing moves there";
    EXPECT_EQ(0x304050u, later.at(150, 0)) << "a grid line";

    ASSERT_TRUE(runUntil(12000));
    EXPECT_EQ((std::set<std::string>{"Grid", "Forever"}), childNames(*scene));
    const u32 wallEnd = u32(std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::steady_clock::now().time_since_epoch()).count());
    EXPECT_LT(wallEnd - wallStart, 12u) << "the clock is moved by hand";
}

} // namespace
} // namespace quorvane

// End to end, under a private Xvfb: the demo menu screen read from the asset
// folder, and again from an asset archive packed from it, shown by a
// SceneManager on the device's own window with the OpenGL driver, driven by
// the device's frame loop and by real X input (XTest), and checked by its
// messages, its transition to a second screen and the window's pixels.
//
// The whole frame is compared with tests/engine/widgets/reference/DemoMenuScene.png.
// After a deliberate change of the demo screen, write a new reference with
//   QUORVANE_UPDATE_REFERENCE=1 build/tests/engine/widgets/EngineWidgetsTests --gtest_filter='*MenuScreenEndToEnd*'
// and look at it before committing it.
#include "engine/core/CEventNode.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/CRandom.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/CDeviceClock.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/files/IFileArchive.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/AtlasTextureCollection.h"
#include "engine/platform/particles/ParticleCollection.h"
#include "engine/platform/sound/CSoundPack.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/ParticleSystemNode.h"
#include "engine/widgets/TextNode.h"
#include "engine/widgets/WidgetClasses.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/support/FrameIdentityWatcher.h"
#include "tests/support/OpenGLTestDevice.h"
#include "tests/support/RgbImage.h"
#include "tests/support/X11TestClient.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#if !defined(QUORVANE_SOURCE_ASSETS) || !defined(QUORVANE_PACKER_PATH) || !defined(QUORVANE_ASSETS_KEY_FILE) \
    || !defined(QUORVANE_REFERENCE_FOLDER)
#error "tests/engine/widgets/CMakeLists.txt passes the asset, packer, key and reference paths to this test"
#endif

namespace corvado {
namespace test {
namespace {

constexpr u32 screenWidth = 1024;
constexpr u32 screenHeight = 768;
// The game's clock: 10 ms steps, at most one pass every 10 ms.
constexpr u32 stepMs = 10;
// Steps the menu runs before its picture is taken: its transition states
// last at most 300 ms, so everything but the particles stands still by then.
constexpr u32 settleSteps = 60;
// Generous for a loaded machine under the sanitizers; the loop stops as soon
// as what it waits for has happened.
constexpr auto runDeadline = std::chrono::seconds(60);
// Software OpenGL draws the same frame every run; the tolerance covers small
// differences of rounding between Mesa builds.
constexpr u32 channelTolerance = 8;
constexpr double maxDifferingShare = 0.005;

const char* const menuPath = "scenes/DemoMenuScene.qscn";
const char* const secondPath = "scenes/DemoSecondScene.qscn";

std::string referencePath()
{
    return std::string(QUORVANE_REFERENCE_FOLDER) + "/DemoMenuScene.png";
}

std::string nameOf(const BaseNode* node)
{
    return node ? std::string(node->getName().getString().c_str()) : std::string("(null)");
}

// What a scene's own code would react to, as "44 PlayButton", "72 NavTo",
// "37 Scene>Scene"; other messages by their id alone.
std::string describe(CEvent* msg)
{
    const s32 type = msg->getType();
    const std::string id = std::to_string(type);
    switch (type) {
    case EET_SCENE_TRANSITION:
    case EET_SCENE_TRANSITION_START:
    case EET_SCENE_TRANSITION_END: {
        auto* t = static_cast<CEventSceneTransition*>(msg);
        return id + " " + nameOf(t->from) + ">" + nameOf(t->to);
    }
    case EET_CONTROL_PRESS_ON_NOTIFY:
    case EET_CONTROL_FOCUS_ON_NOTIFY:
        return id + " " + nameOf(static_cast<CEventControlPressOn*>(msg)->to);
    case EET_CONTROL_PRESS_OFF_NOTIFY:
        return id + " " + nameOf(static_cast<CEventControlPressOff*>(msg)->from);
    case EET_CONTROL_CLICK_NOTIFY:
    case EET_CONTROL_CLICKED_NOTIFY:
        return id + " " + nameOf(static_cast<CEventControlClick*>(msg)->control);
    case EET_NODE_CHILDREN_STATE_BEGIN:
    case EET_NODE_CHILDREN_STATE_ENDED:
        return id + " " + std::string(static_cast<CEventNodeChildrenStateBegin*>(msg)->stateId.getString().c_str());
    default:
        return id;
    }
}

// Watches one scene as its message receiver sees the messages (a pre-handler
// that consumes nothing); onMessage may act on them.
class CSceneWatcher : public IEventHandler {
public:
    bool handleMessage(CEvent* msg) override
    {
        journal.push_back(describe(msg));
        if (onMessage)
            onMessage(msg);
        return false;
    }

    // The entries that start with one of the ids, in order.
    std::vector<std::string> only(std::initializer_list<s32> ids) const
    {
        std::vector<std::string> out;
        for (const std::string& entry : journal)
            if (std::find(ids.begin(), ids.end(), std::atoi(entry.c_str())) != ids.end())
                out.push_back(entry);
        return out;
    }
    bool has(const std::string& entry) const
    {
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }

    std::vector<std::string> journal;
    std::function<void(CEvent*)> onMessage;
};

// What the game's application does with the frame loop: every repaint draws
// the screen manager's tree into a black frame. It also counts the steps.
class CScreenPainter : public IEventHandler {
public:
    CScreenPainter(IDevice& owner, SceneManager& screens) : device(owner), manager(screens)
    {
        mask = EEC_SYSTEM | EEC_FLOW;
    }
    bool handleMessage(CEvent* msg) override
    {
        if (msg->getType() == EET_TIME_ELAPSED)
            ++steps;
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
    u32 steps = 0;
    u32 frames = 0;
};

// The rectangle a node covers on the screen: its own Bounds and those of its
// subtree (template parts included), through the absolute transforms of the
// last frame. Empty when nothing of it has a size.
void addCoveredRect(const BaseNode* node, core::recti& rect, bool& any)
{
    if (!node || !node->isVisible())
        return;
    const core::vector3df& bounds = node->getBounds();
    if (bounds.X > 0 && bounds.Y > 0) {
        const core::matrix4& m = node->getAbsoluteTransform();
        for (const core::vector3df& corner : {core::vector3df(0, 0, 0), core::vector3df(bounds.X, bounds.Y, 0)}) {
            core::vector3df p = corner;
            m.transformVect(p);
            const core::vector2di point(s32(p.X + 0.5f), s32(p.Y + 0.5f));
            if (!any) {
                rect = core::recti(point, point);
                any = true;
            } else {
                rect.addInternalPoint(point);
            }
        }
    }
    if (node->isKindOf(ENT_CONTROL_NODE))
        addCoveredRect(static_cast<const ControlNode*>(node)->getTemplateRoot(), rect, any);
    for (u32 i = 0; i < node->getChildCount(); ++i)
        addCoveredRect(node->getChild(i), rect, any);
}

core::recti coveredRect(const BaseNode* node)
{
    core::recti rect;
    bool any = false;
    addCoveredRect(node, rect, any);
    return rect;
}

// The colour most pixels of rect have, and its share of them.
u32 commonColour(const SRgbImage& frame, const core::recti& rect, double& share)
{
    std::map<u32, u64> counts;
    u64 total = 0;
    for (s32 y = std::max(0, rect.UpperLeftCorner.Y); y < std::min(s32(frame.height), rect.LowerRightCorner.Y); ++y)
        for (s32 x = std::max(0, rect.UpperLeftCorner.X); x < std::min(s32(frame.width), rect.LowerRightCorner.X);
             ++x) {
            ++counts[frame.at(u32(x), u32(y))];
            ++total;
        }
    u32 best = 0;
    u64 bestCount = 0;
    for (const auto& entry : counts)
        if (entry.second > bestCount) {
            best = entry.first;
            bestCount = entry.second;
        }
    share = total ? double(bestCount) / double(total) : 0.0;
    return best;
}

bool isNear(u32 a, u32 b, u32 tolerance)
{
    for (u32 shift : {16u, 8u, 0u}) {
        const int x = int((a >> shift) & 0xFF);
        const int y = int((b >> shift) & 0xFF);
        if (std::abs(x - y) > int(tolerance))
            return false;
    }
    return true;
}

// Pixels of rect (clipped to the frame) for which test holds.
u64 countPixels(const SRgbImage& frame, const core::recti& rect, const std::function<bool(u32)>& test)
{
    u64 count = 0;
    for (s32 y = std::max(0, rect.UpperLeftCorner.Y); y < std::min(s32(frame.height), rect.LowerRightCorner.Y); ++y)
        for (s32 x = std::max(0, rect.UpperLeftCorner.X); x < std::min(s32(frame.width), rect.LowerRightCorner.X);
             ++x)
            if (test(frame.at(u32(x), u32(y))))
                ++count;
    return count;
}

bool isBright(u32 rgb)
{
    return ((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 200 && (rgb & 0xFF) > 200;
}

core::recti grown(const core::recti& rect, s32 by)
{
    return core::recti(rect.UpperLeftCorner.X - by, rect.UpperLeftCorner.Y - by, rect.LowerRightCorner.X + by,
                       rect.LowerRightCorner.Y + by);
}

std::string text(const core::recti& rect)
{
    return std::to_string(rect.UpperLeftCorner.X) + "," + std::to_string(rect.UpperLeftCorner.Y) + " - " +
           std::to_string(rect.LowerRightCorner.X) + "," + std::to_string(rect.LowerRightCorner.Y);
}

enum class EMount { Folder, Archive };

class MenuScreenEndToEndUnderXvfb : public ::testing::TestWithParam<EMount> {
protected:
    void SetUp() override
    {
        if (!XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        // No sound card is needed and none is played on: OpenAL Soft's null
        // backend, unless the caller chose one.
        setenv("ALSOFT_DRIVERS", "null", 0);
        registerWidgetClasses(CNodeFactory::Instance());
        ASSERT_TRUE(std::filesystem::is_directory(QUORVANE_SOURCE_ASSETS)) << QUORVANE_SOURCE_ASSETS;
        ASSERT_TRUE(server.start()) << server.error();
        ASSERT_TRUE(client.connect());
        ASSERT_TRUE(client.hasXTest());
        CRandom::Instance().seed(5489);
        keepSoftwareOpenGLLoaded();

        // The process device as the game makes it: the NULL driver and no window.
        // createDeviceInstance always makes the Linux device.
        device = CSharedRef<CIrrDeviceLinux>(static_cast<CIrrDeviceLinux*>(createDeviceInstance()));
        ASSERT_TRUE(device);
        ASSERT_EQ(static_cast<IDevice*>(device.get()), &IDevice::Instance());
        device->setFramePeriodMs(stepMs);
        device->setFrameStepMs(stepMs);
        ASSERT_NO_FATAL_FAILURE(mountAssets());

        SCreationParameters params;
        params.driverType = EDDT_OPENGL;
        params.windowSize = core::dimension2d<s32>(screenWidth, screenHeight);
        params.bits = 32;
        ASSERT_TRUE(device->resetDevice(params));
        ASSERT_NE(nullptr, device->getVideoDriver());
        ASSERT_EQ(video::EDT_OPENGL, device->getVideoDriver()->getDriverType());
        window = device->getCreationParams().windowId;
        ASSERT_NE(0u, window);

        content = CSharedRef<CContentManager>(device->createContentManager());
        clock = CSharedRef<CTimersManager>(device->createTimersManager());
        manager = CSharedRef<SceneManager>(device->createSceneManager());
        manager->sortRenderList = true;
        manager->setTimersManager(clock.get());
        painter = CSharedRef<CScreenPainter>(new CScreenPainter(*device, *manager));
        ASSERT_TRUE(device->addMessageReceiver(painter.get(), 0));
        ASSERT_TRUE(device->addMessageReceiver(content.get(), 1));
        ASSERT_TRUE(device->addMessageReceiver(clock.get(), 2));
        ASSERT_TRUE(device->addMessageReceiver(manager.get(), 2));
        device->startFrameLoop();
    }

    void TearDown() override
    {
        if (menu)
            menu->removePreHandler(&menuWatcher);
        if (second)
            second->removePreHandler(&secondWatcher);
        menuWatcher.onMessage = nullptr;
        secondWatcher.onMessage = nullptr;
        menu.reset();
        second.reset();
        if (device) {
            for (IEventHandler* receiver : {static_cast<IEventHandler*>(painter.get()),
                                            static_cast<IEventHandler*>(manager.get()),
                                            static_cast<IEventHandler*>(clock.get()),
                                            static_cast<IEventHandler*>(content.get())})
                if (receiver)
                    device->removeMessageReceiver(receiver);
        }
        painter.reset();
        if (manager)
            manager->setScene(nullptr);
        manager.reset();
        clock.reset();
        particles.reset();
        atlas.reset();
        if (content)
            content->clearCache();
        content.reset();
        // The window and the driver go before their X server, which stops
        // after the test's own X client (members go in reverse order).
        device.reset();
    }

    // The source folder itself, or only an archive packed from it with the
    // build's key, opened as the game opens its archive: with that key set as
    // the "AssetsCryptKey" setting (the engine's own default is empty).
    void mountAssets()
    {
        if (GetParam() == EMount::Folder) {
            ASSERT_NE(nullptr, device->getFileSystem()->addFileArchive(QUORVANE_SOURCE_ASSETS, false, false));
            return;
        }
        const std::string archive = packed.path() + "/assets.qca";
        const std::string command = "unset QUORVANE_ASSETS_KEY; '" QUORVANE_PACKER_PATH "' '" QUORVANE_SOURCE_ASSETS
                                    "' '" + archive + "' --key-file '" QUORVANE_ASSETS_KEY_FILE "'";
        ASSERT_EQ(0, std::system(command.c_str())) << command;
        // With the build's key (not empty by default) no document stands in
        // the archive as plain text.
        if (std::filesystem::file_size(QUORVANE_ASSETS_KEY_FILE) > 0) {
            EXPECT_EQ(std::string::npos, packed.read("assets.qca").find("DemoMenu_Title"));
        }
        std::ifstream keyFile(QUORVANE_ASSETS_KEY_FILE, std::ios::binary);
        std::string key((std::istreambuf_iterator<char>(keyFile)), std::istreambuf_iterator<char>());
        while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
            key.pop_back();
        device->getSettings()->setString("AssetsCryptKey", key.c_str());
        IFileArchive* mounted = device->getFileSystem()->addFileArchive(archive.c_str(), false, false);
        ASSERT_NE(nullptr, mounted);
        EXPECT_STREQ("qca", mounted->getTypeName());
        ASSERT_EQ(1u, device->getFileSystem()->getFileArchiveCount()) << "the archive alone";
        EXPECT_NE(-1, mounted->findFile(menuPath));
        EXPECT_FALSE(device->getFileSystem()->existFile(menuPath, false)) << "nothing from the disk";
    }

    // Frame-loop passes until done holds; false when the loop ended or the
    // deadline passed first.
    bool passUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + runDeadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline || !device->runOnePass())
                return done();
        }
        return true;
    }
    bool passSteps(u32 count)
    {
        const u32 until = painter->steps + count;
        return passUntil([&] { return painter->steps >= until; });
    }
    // A frame drawn after now, as the server shows it: a few frames later,
    // so that the device's own connection has passed its picture on.
    bool grab(SRgbImage& frame)
    {
        const u32 until = painter->frames + 3;
        if (!passUntil([&] { return painter->frames >= until; }))
            return false;
        client.sync();
        return client.readWindow(window, frame);
    }

    // What the intro screen loads before a menu: the dictionary, the sound
    // cues, the menu's atlas, the particle and template collections.
    void loadScreenData()
    {
        atlas = CSharedRef<IContent>(
            content->getContentByPath(atlasTextureCollectionContentType, "atlases/MainMenu.xml", false));
        ASSERT_TRUE(atlas);
        ASSERT_TRUE(device->getDictionary()->load("strings/Dictionary.xml"));
        CSharedRef<IContent> pack(content->getContentByPath(soundPackContentType, "sounds/SoundPack.xml", false));
        ASSERT_TRUE(pack);
        ASSERT_EQ(soundPackContentType, pack->getContentType());
        static_cast<CSoundPack*>(pack.get())->registerCues(device->getSoundManager());
        particles = CSharedRef<IContent>(
            content->getContentByPath(particleCollectionContentType, "scenes/ParticleCollection.xml", false));
        ASSERT_TRUE(particles);
        CSharedRef<BaseNode> templates(content->getSceneNode("scenes/TemplateCollection.qscn", false));
        ASSERT_TRUE(templates);
        ASSERT_TRUE(templates->isKindOf(ENT_TEMPLATE_COLLECTION_NODE));
        manager->setTemplateCollection(static_cast<TemplateCollectionNode*>(templates.get()));
    }

    CSharedRef<SceneNode> loadScene(const char* path)
    {
        CSharedRef<BaseNode> root(content->getSceneNode(path, false));
        EXPECT_TRUE(root) << path;
        EXPECT_TRUE(root && root->isKindOf(ENT_SCENE_NODE)) << path;
        if (!root || !root->isKindOf(ENT_SCENE_NODE))
            return CSharedRef<SceneNode>();
        return CSharedRef<SceneNode>::share(static_cast<SceneNode*>(root.get()));
    }

    // The menu read with what it needs, watched, once the window shows; the
    // pointer waits in a corner over the background, so no hover state plays
    // while the menu enters.
    void loadMenu()
    {
        ASSERT_TRUE(passUntil([&] { return device->isWindowActive() && client.isMapped(window); }));
        ASSERT_TRUE(client.movePointerTo(window, 4, 4));
        ASSERT_NO_FATAL_FAILURE(loadScreenData());
        menu = loadScene(menuPath);
        ASSERT_TRUE(menu);
        menu->addPreHandler(&menuWatcher);
    }

    BaseNode* child(const char* name) const { return menu->findChild(CStringId(name), -1); }

    // The panel and the title where the document puts them.
    void checkPanelAndTitle(const SRgbImage& frame)
    {
        BaseNode* panel = child("Panel");
        BaseNode* title = child("Title");
        ASSERT_NE(nullptr, panel);
        ASSERT_NE(nullptr, title);
        ASSERT_TRUE(title->isKindOf(ENT_TEXT_NODE));
        const core::recti panelRect = coveredRect(panel);
        const core::recti titleRect = coveredRect(title);
        SCOPED_TRACE("panel " + text(panelRect) + ", title " + text(titleRect));
        ASSERT_GT(panelRect.getWidth(), 40);
        ASSERT_GT(panelRect.getHeight(), 40);

        // The panel's flat colour fills most of it and stops at its edges.
        double share = 0;
        const u32 flat = commonColour(frame, grown(panelRect, -12), share);
        EXPECT_GT(share, 0.3) << "the panel's colour " << std::hex << flat;
        auto flatPixel = [&](u32 rgb) { return isNear(rgb, flat, channelTolerance); };
        const s32 top = panelRect.UpperLeftCorner.Y + 12;
        const s32 bottom = panelRect.LowerRightCorner.Y - 12;
        const core::recti leftOutside(panelRect.UpperLeftCorner.X - 14, top, panelRect.UpperLeftCorner.X - 2, bottom);
        const core::recti rightOutside(panelRect.LowerRightCorner.X + 2, top, panelRect.LowerRightCorner.X + 14,
                                       bottom);
        const core::recti leftInside(panelRect.UpperLeftCorner.X + 6, top, panelRect.UpperLeftCorner.X + 18, bottom);
        EXPECT_EQ(0u, countPixels(frame, leftOutside, flatPixel)) << "left of the panel";
        EXPECT_EQ(0u, countPixels(frame, rightOutside, flatPixel)) << "right of the panel";
        EXPECT_GT(countPixels(frame, leftInside, flatPixel), u64(leftInside.getArea()) / 2) << "just inside";
        // Its border: the outermost pixels are not the middle's colour.
        const core::recti leftEdge(panelRect.UpperLeftCorner.X, top, panelRect.UpperLeftCorner.X + 1, bottom);
        EXPECT_LT(countPixels(frame, leftEdge, flatPixel), u64(leftEdge.getArea()) / 10) << "the border";

        // The title: the dictionary's text, white letters inside its rectangle
        // and none in the band round it.
        const TextNode* titleText = static_cast<const TextNode*>(title);
        EXPECT_EQ(device->getDictionary()->lookup("DemoMenu_Title"), titleText->getDisplayText());
        EXPECT_EQ(std::string::npos, std::wstring(titleText->getDisplayText().c_str()).find(L'%'));
        const u64 letters = countPixels(frame, titleRect, isBright);
        EXPECT_GT(letters, 50u) << "white letters in the title's rectangle";
        const core::recti band = grown(titleRect, 12);
        const u64 around = countPixels(frame, band, isBright) - letters;
        EXPECT_LT(around, letters / 20 + 1) << "letters outside the title's rectangle";
    }

    // The frame without what moves by itself (the particles) against the
    // stored reference; QUORVANE_UPDATE_REFERENCE=1 stores this frame instead.
    void compareWithReference(const SRgbImage& frame)
    {
        const char* update = std::getenv("QUORVANE_UPDATE_REFERENCE");
        if (update && std::string(update) == "1" && GetParam() == EMount::Folder) {
            ASSERT_TRUE(writePngFile(referencePath(), frame)) << referencePath();
            std::printf("wrote %s\n", referencePath().c_str());
            return;
        }
        SRgbImage reference;
        ASSERT_TRUE(readPngFile(referencePath(), reference))
            << "no reference picture " << referencePath()
            << "; run this test with QUORVANE_UPDATE_REFERENCE=1 to write it";
        const SImageComparison result = compareImages(frame, reference, channelTolerance);
        const std::string actualPath =
            std::filesystem::current_path().string() + "/DemoMenuScene-" +
            (GetParam() == EMount::Folder ? "folder" : "archive") + "-actual.png";
        const bool matches = result.sameSize && result.differingShare() <= maxDifferingShare;
        if (!matches)
            writePngFile(actualPath, frame);
        EXPECT_TRUE(result.sameSize) << frame.width << "x" << frame.height << " against " << reference.width << "x"
                                     << reference.height;
        EXPECT_LE(result.differingShare(), maxDifferingShare)
            << result.differing << " of " << result.compared << " pixels differ, first at " << result.firstX << ","
            << result.firstY << "; this frame is in " << actualPath;
    }

    XvfbServer server;
    X11TestClient client;
    corvado::testing::CTempFolder packed;
    CSharedRef<CIrrDeviceLinux> device;
    CSharedRef<CContentManager> content;
    CSharedRef<CTimersManager> clock;
    CSharedRef<SceneManager> manager;
    CSharedRef<CScreenPainter> painter;
    // Held while the screens live, as the intro screen holds them.
    CSharedRef<IContent> atlas;
    CSharedRef<IContent> particles;
    CSharedRef<SceneNode> menu;
    CSharedRef<SceneNode> second;
    CSceneWatcher menuWatcher;
    CSceneWatcher secondWatcher;
    u64 window = 0;
};

TEST_P(MenuScreenEndToEndUnderXvfb, TheMenuShowsAClickOpensTheSecondScreenAndTheMenuLeaves)
{
    ASSERT_NO_FATAL_FAILURE(loadMenu());
    ASSERT_TRUE(manager->setScene(menu.get()));
    EXPECT_TRUE(menuWatcher.has("72 NavTo"));
    ASSERT_TRUE(passUntil([&] { return menuWatcher.has("37 (null)>" + nameOf(menu.get())); }));
    EXPECT_TRUE(menu->isFocused());
    ASSERT_TRUE(passSteps(settleSteps));

    // The particles move by themselves: they are left out of the picture,
    // and all that leaving them out changes lies round their emitter.
    BaseNode* sparkles = child("Sparkles");
    ASSERT_NE(nullptr, sparkles);
    ASSERT_TRUE(sparkles->isKindOf(ENT_PARTICLE_SYSTEM_NODE));
    SRgbImage withParticles;
    ASSERT_TRUE(grab(withParticles));
    sparkles->setVisible(false);
    SRgbImage frame;
    ASSERT_TRUE(grab(frame));
    const core::matrix4& emitter = sparkles->getAbsoluteTransform();
    const core::vector2di source{s32(emitter[12]), s32(emitter[13])};
    const core::recti aroundEmitter(source.X - 160, source.Y - 200, source.X + 160, source.Y + 120);
    const SImageComparison particlesOnly = compareImages(withParticles, frame, channelTolerance, {aroundEmitter});
    EXPECT_EQ(0u, particlesOnly.differing) << "beyond the particles, first at " << particlesOnly.firstX << ","
                                           << particlesOnly.firstY;
    EXPECT_GT(compareImages(withParticles, frame, channelTolerance).differing, 20u) << "the particles show";

    // The picture: the document's layout on the window.
    ASSERT_EQ(screenWidth, frame.width);
    ASSERT_EQ(screenHeight, frame.height);
    ASSERT_NO_FATAL_FAILURE(checkPanelAndTitle(frame));
    ASSERT_NO_FATAL_FAILURE(compareWithReference(frame));
    sparkles->setVisible(true);

    // The click, with real X input at the button's centre.
    BaseNode* playNode = child("PlayButton");
    ASSERT_NE(nullptr, playNode);
    ASSERT_TRUE(playNode->isKindOf(ENT_BUTTON_NODE));
    ButtonNode* play = static_cast<ButtonNode*>(playNode);
    const core::recti playRect = coveredRect(play);
    ASSERT_GT(playRect.getArea(), 0);
    const core::vector2di centre = playRect.getCenter();
    SCOPED_TRACE("PlayButton at " + text(playRect));
    ASSERT_NE(nullptr, play->hitTest(core::vector3df(f32(centre.X), f32(centre.Y), 0)))
        << "the centre hits the button";

    menuWatcher.journal.clear();
    menuWatcher.onMessage = [&](CEvent* msg) {
        if (msg->getType() != EET_CONTROL_CLICKED_NOTIFY || static_cast<CEventControlClick*>(msg)->control != play)
            return;
        // The menu's answer to the finished click: the second screen.
        second = loadScene(secondPath);
        ASSERT_TRUE(second);
        second->addPreHandler(&secondWatcher);
        EXPECT_TRUE(menu->switchTo(second.get(), false, CStringId(), CStringId()));
    };
    ASSERT_TRUE(client.movePointerTo(window, centre.X, centre.Y));
    ASSERT_TRUE(passUntil([&] { return play->isHovered(); }));
    ASSERT_TRUE(client.pressButton(1, true));
    ASSERT_TRUE(passUntil([&] { return play->isPressed(); }));
    ASSERT_TRUE(client.pressButton(1, false));
    ASSERT_TRUE(passUntil([&] { return second && manager->getCurrentScene() == second.get(); }));

    const std::vector<std::string> clicks = {"44 PlayButton", "56 PlayButton", "58 PlayButton"};
    EXPECT_EQ(clicks, menuWatcher.only({EET_CONTROL_PRESS_ON_NOTIFY, EET_CONTROL_PRESS_OFF_NOTIFY,
                                        EET_CONTROL_CLICK_NOTIFY, EET_CONTROL_CLICKED_NOTIFY}));
    // The pointer's arrival focused the button (IsFocusOnHover) before the press.
    const std::vector<std::string> focusThenPress =
        menuWatcher.only({EET_CONTROL_FOCUS_ON_NOTIFY, EET_CONTROL_PRESS_ON_NOTIFY});
    ASSERT_FALSE(focusThenPress.empty());
    EXPECT_EQ("52 PlayButton", focusThenPress.front());
    EXPECT_EQ("44 PlayButton", focusThenPress.back());

    // The transition: NavFrom on the menu, NavTo on the second screen.
    const std::string transition = nameOf(menu.get()) + ">" + nameOf(second.get());
    EXPECT_TRUE(menuWatcher.has("38 " + transition));
    EXPECT_TRUE(menuWatcher.has("72 NavFrom"));
    EXPECT_TRUE(secondWatcher.has("38 " + transition));
    EXPECT_TRUE(secondWatcher.has("72 NavTo"));
    EXPECT_EQ(menu.get(), second->getPreviousScene());
    EXPECT_TRUE(manager->isInTransition(menu.get()));

    // When the menu's NavFrom has ended it is frozen; the application then
    // lets it go, and it leaves the manager after the next step.
    menuWatcher.onMessage = [&](CEvent* msg) {
        if (msg->getType() == EET_SCENE_TRANSITION_END) {
            EXPECT_FALSE(menu->isVisible());
            EXPECT_FALSE(menu->getTimersManager()->isEnabled());
            second->setPreviousScene(nullptr);
            manager->queueForRemoval(menu.get());
        }
    };
    ASSERT_TRUE(passUntil([&] {
        return secondWatcher.has("37 " + transition) && menuWatcher.has("37 " + transition)
               && menu->getParent() == nullptr;
    }));
    EXPECT_TRUE(secondWatcher.has("74 NavTo"));
    EXPECT_TRUE(menuWatcher.has("74 NavFrom"));
    ASSERT_EQ(1u, manager->getChildCount());
    EXPECT_EQ(static_cast<BaseNode*>(second.get()), manager->getChild(0));
    EXPECT_EQ(second.get(), manager->getCurrentScene());
    EXPECT_TRUE(second->isFocused());
    EXPECT_FALSE(manager->isInTransition(second.get()));
    EXPECT_EQ(1, menu->getReferenceCount()) << "only the test holds the menu now";

    // The window shows the second screen, not the menu.
    SRgbImage after;
    ASSERT_TRUE(grab(after));
    double share = 0;
    commonColour(after, core::recti(0, 0, s32(screenWidth), s32(screenHeight)), share);
    EXPECT_GT(share, 0.5) << "the second screen's flat background";
    EXPECT_GT(compareImages(after, frame, channelTolerance).differingShare(), 0.3);
}

// A burst of sparkles on the menu, drawn every step: while particles live
// the frames change and are marked, and once the last one has gone the frames
// no mark asks for are the frame before, pixel for pixel.
TEST_P(MenuScreenEndToEndUnderXvfb, FramesNoMarkAsksForEqualTheFrameBeforeThroughAParticleBurst)
{
    ASSERT_NO_FATAL_FAILURE(loadMenu());
    ASSERT_TRUE(manager->setScene(menu.get()));
    BaseNode* found = child("Sparkles");
    ASSERT_TRUE(found && found->isKindOf(ENT_PARTICLE_SYSTEM_NODE));
    auto* sparkles = static_cast<ParticleSystemNode*>(found);
    // The menu settles and its sparkles die out.
    sparkles->setEmitterEnabled(false);
    ASSERT_TRUE(passSteps(settleSteps));
    ASSERT_TRUE(passUntil([&] { return sparkles->getParticles().empty(); }));

    device->setSkipUnchangedFrames(false);
    CSharedRef<CFrameIdentityWatcher> watcher(new CFrameIdentityWatcher(
        device.get(), &client, [&] { return "step " + std::to_string(painter->steps); }));
    ASSERT_TRUE(device->addMessageReceiver(watcher.get(), 100));
    sparkles->setEmitterEnabled(true);
    ASSERT_TRUE(passSteps(20));
    sparkles->setEmitterEnabled(false);
    EXPECT_FALSE(sparkles->getParticles().empty());
    ASSERT_TRUE(passUntil([&] { return sparkles->getParticles().empty(); }));
    const u32 markedInTheBurst = watcher->marked;
    ASSERT_TRUE(passSteps(50));
    device->removeMessageReceiver(watcher.get());

    EXPECT_EQ(0u, watcher->unread);
    EXPECT_TRUE(watcher->faults.empty()) << watcher->faults.size() << " unmarked frames changed, the first at "
                                         << watcher->firstFault();
    EXPECT_GT(watcher->changed, 8u) << "the sparkles show";
    EXPECT_GT(markedInTheBurst, 8u);
    // The frame that shows the last particle gone may come after it.
    EXPECT_LE(watcher->marked - markedInTheBurst, 1u) << "the steps after the last particle are marked no more";
}

INSTANTIATE_TEST_SUITE_P(Mounts, MenuScreenEndToEndUnderXvfb, ::testing::Values(EMount::Folder, EMount::Archive),
                         [](const ::testing::TestParamInfo<EMount>& info) {
                             return std::string(info.param == EMount::Folder ? "FromTheFolder" : "FromTheArchive");
                         });

} // namespace
} // namespace test
} // namespace corvado

// The process device's whole life under a private Xvfb: made on first use,
// reset to OpenGL on its own window, the demo menu screen loaded with its
// textures, fonts, sounds and particles into a SceneManager, its music
// streaming, frames run, and the process ended the way the game ends it, with
// the device going in the exit processing. The life runs in a child process (this test program again,
// with a filter), so that what happens after main returns can be checked: the
// exit status, and no sanitizer report and no dead-reference error on its
// standard error.
#include "engine/core/CContentNameTable.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CPropertyDataFactory.h"
#include "engine/core/CRandom.h"
#include "engine/core/CStringId.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/CDeviceClock.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/AtlasTextureCollection.h"
#include "engine/platform/graphics/CImageLoaderRegistry.h"
#include "engine/platform/particles/EmitterFactory.h"
#include "engine/platform/particles/ParticleCollection.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/platform/sound/CSoundPack.h"
#include "engine/platform/sound/CSoundReaderRegistry.h"
#include "engine/platform/sound/IAudioDriver.h"
#include "engine/widgets/WidgetClasses.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if !defined(QUORVANE_SOURCE_ASSETS) || !defined(QUORVANE_LSAN_SUPPRESSIONS)
#error "tests/engine/platform/device/CMakeLists.txt passes the asset folder and the leak suppressions to this test"
#endif

extern char** environ;

namespace corvado {
namespace test {
namespace {

// Set in the child's environment: what its scenario does at the end.
const char* const childModeVariable = "QUORVANE_DEVICE_LIFECYCLE_CHILD";
const char* const childTest = "DeviceLifecycleChild.Scenario";
const char* const menuPath = "scenes/DemoMenuScene.qscn";

constexpr u32 stepMs = 10;
constexpr u32 runSteps = 40;
constexpr u32 streamingThresholdBytes = 131072;
// Generous for a loaded machine under the sanitizers.
constexpr auto childDeadline = std::chrono::seconds(240);
constexpr auto frameDeadline = std::chrono::seconds(60);

// The game's application as far as the screen goes: it holds the screen
// manager and the content manager (when given one), draws the screen on
// every repaint, and lets go of the screens before the content they were
// loaded from.
class CScreenPainter : public IEventHandler {
public:
    CScreenPainter(CContentManager* loader, SceneManager* screens)
        : content(CSharedRef<CContentManager>::share(loader)), manager(CSharedRef<SceneManager>::share(screens))
    {
        mask = EEC_SYSTEM | EEC_FLOW;
    }
    ~CScreenPainter() override
    {
        manager.reset();
        content.reset();
    }
    bool handleMessage(CEvent* msg) override
    {
        IDevice& device = IDevice::Instance();
        if (msg->getType() == EET_TIME_ELAPSED)
            ++steps;
        if (msg->getType() == EET_REPAINT && device.getVideoDriver()) {
            device.getVideoDriver()->beginScene(true, true, video::SColor(255, 0, 0, 0));
            manager->render(device.getVideoDriver());
            device.getVideoDriver()->endScene();
            ++frames;
        }
        return false;
    }

    CSharedRef<CContentManager> content;
    CSharedRef<SceneManager> manager;
    u32 steps = 0;
    u32 frames = 0;
};

// The game's start-up and screen, on the process device. The device's
// receiver list ends up holding the only references to the managers, as it
// holds the game's.
void runDemoScreen(bool failOnPurpose)
{
    IDevice& device = IDevice::Instance();
    device.setFramePeriodMs(stepMs);
    device.setFrameStepMs(stepMs);
    ASSERT_NE(nullptr, device.getFileSystem()->addFileArchive(QUORVANE_SOURCE_ASSETS, false, false));

    SCreationParameters params;
    params.driverType = EDDT_OPENGL;
    params.windowSize = core::dimension2d<s32>(1024, 768);
    params.bits = 32;
    ASSERT_TRUE(device.resetDevice(params));
    ASSERT_NE(nullptr, device.getVideoDriver());
    ASSERT_EQ(video::EDT_OPENGL, device.getVideoDriver()->getDriverType());

    registerWidgetClasses(CNodeFactory::Instance());
    CSharedRef<CContentManager> content(device.createContentManager());
    CSharedRef<CTimersManager> clock(device.createTimersManager());
    CSharedRef<SceneManager> screens(device.createSceneManager());
    screens->sortRenderList = true;
    screens->setTimersManager(clock.get());
    // A test that fails on its way leaves its content manager to the device
    // alone, which releases it before the screens loaded through it.
    CSharedRef<CScreenPainter> painter(new CScreenPainter(failOnPurpose ? nullptr : content.get(), screens.get()));
    ASSERT_TRUE(device.addMessageReceiver(painter.get(), 0));
    ASSERT_TRUE(device.addMessageReceiver(content.get(), 1));
    ASSERT_TRUE(device.addMessageReceiver(clock.get(), 2));
    ASSERT_TRUE(device.addMessageReceiver(screens.get(), 2));

    ASSERT_TRUE(device.getDictionary()->load("strings/Dictionary.xml"));
    // The music is streamed by the audio driver's thread, as in the game.
    ASSERT_TRUE(device.getAudioDriver());
    device.getAudioDriver()->setStreamingThreshold(streamingThresholdBytes);
    CSharedRef<IContent> pack(content->getContentByPath(soundPackContentType, "sounds/SoundPack.xml", false));
    ASSERT_TRUE(pack && pack->getContentType() == soundPackContentType);
    static_cast<CSoundPack*>(pack.get())->registerCues(device.getSoundManager());
    CSharedRef<IContent> atlas(
        content->getContentByPath(atlasTextureCollectionContentType, "atlases/MainMenu.xml", false));
    ASSERT_TRUE(atlas);
    CSharedRef<IContent> particles(
        content->getContentByPath(particleCollectionContentType, "scenes/ParticleCollection.xml", false));
    ASSERT_TRUE(particles);
    CSharedRef<BaseNode> templates(content->getSceneNode("scenes/TemplateCollection.qscn", false));
    ASSERT_TRUE(templates && templates->isKindOf(ENT_TEMPLATE_COLLECTION_NODE));
    screens->setTemplateCollection(static_cast<TemplateCollectionNode*>(templates.get()));
    CSharedRef<BaseNode> root(content->getSceneNode(menuPath, false));
    ASSERT_TRUE(root && root->isKindOf(ENT_SCENE_NODE)) << menuPath;
    ASSERT_TRUE(screens->setScene(static_cast<SceneNode*>(root.get()), SceneManager::stateNavTo()));
    ASSERT_NE(nullptr, device.getSoundManager()->playCue(CStringId("MenuMusic"), true, 0));
    ASSERT_NE(nullptr, device.getSoundManager()->playCue(CStringId("MainMenuAmbient"), true, 0));

    // The frame loop, a pass at a time, until the screen has run a while.
    CIrrDeviceLinux& platformDevice = static_cast<CIrrDeviceLinux&>(device);
    platformDevice.startFrameLoop();
    const auto deadline = std::chrono::steady_clock::now() + frameDeadline;
    while ((painter->steps < runSteps || painter->frames < 3) && std::chrono::steady_clock::now() < deadline)
        ASSERT_TRUE(platformDevice.runOnePass());
    ASSERT_GE(painter->steps, runSteps);
    ASSERT_GE(painter->frames, 3u);

    // Everything is still alive, held by the device and by this frame, when
    // the test gives up here; the exit processing has to cope.
    if (failOnPurpose)
        FAIL() << "failing on purpose with the screen running";

    // The game's end: the window goes (the loop ends), then the game lets go
    // of what it holds and returns from main; the device goes at exit.
    device.closeDevice();
    EXPECT_FALSE(platformDevice.runOnePass());
}

// The process services, each used the way the game's objects use them.
const struct {
    const char* name;
    void (*use)();
} services[] = {
    {"name ids", [] { CStringId("DeviceLifecycleLastWords"); }},
    {"content names", [] { CContentNameTable::Instance(); }},
    {"property values", [] { CPropertyDataFactory::Instance(); }},
    {"random numbers", [] { CRandom::Instance().nextMT(); }},
    {"node factory", [] { CNodeFactory::Instance(); }},
    {"image loaders", [] { CImageLoaderRegistry::Instance(); }},
    {"sound readers", [] { CSoundReaderRegistry::Instance(); }},
    {"emitters", [] { EmitterFactory::Instance(); }},
    {"profiles", [] { CProfileManager::Instance(); }},
};

// A receiver that uses every service once more when the device releases it
// at exit, as the game's application does when it lets go of its screens,
// content and profiles.
class CLastWordsReceiver : public IEventHandler {
public:
    ~CLastWordsReceiver() override
    {
        for (const auto& service : services) {
            service.use();
            std::fprintf(stderr, "used %s at exit\n", service.name);
        }
    }
};

// The device first, as the game makes it; the services come into use only
// after it, while the game runs.
void useServicesToTheEnd()
{
    IDevice& device = IDevice::Instance();
    CSharedRef<CLastWordsReceiver> receiver(new CLastWordsReceiver);
    ASSERT_TRUE(device.addMessageReceiver(receiver.get(), 0));
    for (const auto& service : services)
        service.use();
}

// Only in the child: the test program started by the checks below.
TEST(DeviceLifecycleChild, Scenario)
{
    const char* mode = std::getenv(childModeVariable);
    if (!mode)
        GTEST_SKIP() << "runs only in the child process of the DeviceLifecycle tests";
    const std::string how = mode;
    if (how == "services")
        useServicesToTheEnd();
    else
        runDemoScreen(how == "fail");
}

struct SChildResult {
    bool ended = false;
    int status = 0;
    std::string errors;
    std::string output;
};

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// This program again, running only the child scenario in the given mode, with
// the sanitizers' leak check on and the driver libraries' leaks suppressed.
SChildResult runChild(const char* mode, const corvado::testing::CTempFolder& folder)
{
    // The parent's environment without what the child gets its own of.
    auto replaced = [](const std::string& text) {
        for (const char* prefix : {"ASAN_OPTIONS=", "LSAN_OPTIONS=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=",
                                   "ALSOFT_DRIVERS=", "GTEST_", childModeVariable})
            if (text.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    // The parent's sanitizer options stay, the child's own after them win.
    const std::string asanOptions = "ASAN_OPTIONS=";
    std::string inheritedOptions;
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind(asanOptions, 0) == 0)
            inheritedOptions = text.substr(asanOptions.size()) + ":";
        if (!replaced(text))
            variables.push_back(text);
    }
    variables.push_back(std::string(childModeVariable) + "=" + mode);
    variables.push_back(asanOptions + inheritedOptions + "detect_leaks=1:abort_on_error=0");
    variables.push_back(std::string("LSAN_OPTIONS=suppressions=") + QUORVANE_LSAN_SUPPRESSIONS);
    variables.push_back("ALSOFT_DRIVERS=null");
    std::filesystem::create_directories(folder.path() + "/data");
    std::filesystem::create_directories(folder.path() + "/run");
    variables.push_back("XDG_DATA_HOME=" + folder.path() + "/data");
    variables.push_back("XDG_RUNTIME_DIR=" + folder.path() + "/run");
    std::vector<char*> env;
    for (std::string& text : variables)
        env.push_back(&text[0]);
    env.push_back(nullptr);

    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = std::string("--gtest_filter=") + childTest;
    char* argv[] = {&program[0], &filter[0], nullptr};

    const std::string errorsPath = folder.path() + "/stderr.txt";
    const std::string outputPath = folder.path() + "/stdout.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    SChildResult result;
    if (spawned != 0)
        return result;

    const auto deadline = std::chrono::steady_clock::now() + childDeadline;
    while (true) {
        const pid_t done = waitpid(pid, &result.status, WNOHANG);
        if (done == pid) {
            result.ended = true;
            break;
        }
        if (done < 0 || std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &result.status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.errors = readWhole(errorsPath);
    result.output = readWhole(outputPath);
    return result;
}

// What must never appear on a child's standard error: the sanitizers'
// reports, the dead-reference error, a crash and, in the normal order (the
// screens go before their content manager), content left over when its
// manager goes.
void expectNoReport(const SChildResult& child, bool normalOrder = true)
{
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "Dead Reference Detected",
                               "terminate called", "Crash report written"})
        EXPECT_EQ(std::string::npos, child.errors.find(report)) << report << " in\n" << child.errors;
    if (normalOrder) {
        EXPECT_EQ(std::string::npos, child.errors.find("outlives its content manager")) << child.errors;
    }
}

class DeviceLifecycleUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        if (!std::filesystem::exists(std::string(QUORVANE_SOURCE_ASSETS) + "/" + menuPath))
            GTEST_SKIP() << "the demo screen is not in " << QUORVANE_SOURCE_ASSETS;
        // The server outlives the child, as a desktop outlives the game.
        ASSERT_TRUE(server.start()) << server.error();
    }

    XvfbServer server;
    corvado::testing::CTempFolder folder;
};

TEST_F(DeviceLifecycleUnderXvfb, TheDemoScreenStartsRunsAndEndsClean)
{
    const SChildResult child = runChild("pass", folder);
    ASSERT_TRUE(child.ended) << "the child did not end in time\n" << child.errors;
    ASSERT_TRUE(WIFEXITED(child.status)) << "killed by signal " << WTERMSIG(child.status) << "\n" << child.errors;
    EXPECT_EQ(0, WEXITSTATUS(child.status)) << child.output << child.errors;
    EXPECT_NE(std::string::npos, child.output.find("[  PASSED  ] 1 test")) << child.output;
    expectNoReport(child);
}

// Services that came into use after the device are still there while the
// device releases its receivers at exit.
TEST(DeviceLifecycle, TheServicesOutliveTheDevicesReceivers)
{
    corvado::testing::CTempFolder folder;
    const SChildResult child = runChild("services", folder);
    ASSERT_TRUE(child.ended) << "the child did not end in time\n" << child.errors;
    ASSERT_TRUE(WIFEXITED(child.status)) << "killed by signal " << WTERMSIG(child.status) << "\n" << child.errors;
    EXPECT_EQ(0, WEXITSTATUS(child.status)) << child.output << child.errors;
    for (const auto& service : services)
        EXPECT_NE(std::string::npos, child.errors.find(std::string("used ") + service.name + " at exit")) << child.errors;
    expectNoReport(child);
}

// A test that fails with the screen running leaves the device, its OpenGL
// driver, the content manager and the loaded content to the exit processing:
// the program still ends with the failure status and not with a crash.
TEST_F(DeviceLifecycleUnderXvfb, AFailedTestWithTheScreenRunningEndsWithoutACrash)
{
    const SChildResult child = runChild("fail", folder);
    ASSERT_TRUE(child.ended) << "the child did not end in time\n" << child.errors;
    ASSERT_TRUE(WIFEXITED(child.status)) << "killed by signal " << WTERMSIG(child.status) << "\n" << child.errors;
    EXPECT_EQ(1, WEXITSTATUS(child.status)) << child.output << child.errors;
    EXPECT_NE(std::string::npos, child.output.find("failing on purpose")) << child.output;
    EXPECT_NE(std::string::npos, child.errors.find("outlives its content manager")) << child.errors;
    expectNoReport(child, false);
}

} // namespace
} // namespace test
} // namespace corvado

/*
 * Runs the game application inside the test process, on an Xvfb display, with a stepped clock for
 * time and an X client that sends pointer and key input. SetUp prepares the display, the client
 * and a scratch folder that becomes the working folder; startGame then builds clock, device and
 * application. The game advances only when a helper runs passes of the device, so input is
 * followed by runFor or runUntil to let it take effect. Most helpers answer false at the first
 * step that fails, which a test has to check.
 */
#include "tests/support/InProcessGame.h"

#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/device/SDevicePlatform.h"
#include "engine/platform/files/IFileSystem.h"
#include "game/app/GGameApplication.h"
#include "game/nodes/GameNodeTypes.h"
#include "tests/support/OpenGLTestDevice.h"
#include "tests/support/PreparedPlayer.h"

#include <cstdio>

namespace quorvane {
namespace testing {

using namespace corvado;

namespace {

// Between the key events of one press, so that the game sees them apart.
constexpr u32 keyPassMs = 30;

} // namespace

void InProcessGame::SetUp()
{
    if (!corvado::test::XvfbServer::isInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(std::filesystem::is_directory(QUORVANE_SOURCE_ASSETS)) << QUORVANE_SOURCE_ASSETS;
    ASSERT_TRUE(xvfb.start()) << xvfb.error();
    ASSERT_TRUE(client.connect());
    corvado::test::keepSoftwareOpenGLLoaded();
    ASSERT_TRUE(home.make());
    const std::string game = home.folder("game");
    ASSERT_FALSE(game.empty());
    std::error_code linked;
    // The error code overload reports a failure through the assertion below instead of throwing.
    std::filesystem::create_directory_symlink(QUORVANE_SOURCE_ASSETS, game + "/assets", linked);
    ASSERT_FALSE(linked) << linked.message();
    // Stays empty when SetUp stops earlier, which tells TearDown that there is no folder to go
    // back to.
    savedFolder = std::filesystem::current_path();
    std::filesystem::current_path(game);
    resetProfileStore();
}

void InProcessGame::TearDown()
{
    if (HasFailure() && !home.path().empty()) {
        home.keep = true;
        // Taken before shutDown, while the application still exists; the text is copied into shot
        // within this statement.
        const std::string shot = app ? app->saveScreenshot().c_str() : "";
        std::fprintf(stderr, "kept %s%s%s\n", home.path().c_str(), shot.empty() ? "" : ", last frame ",
                     shot.c_str());
    }
    shutDown();
    if (!savedFolder.empty())
        std::filesystem::current_path(savedFolder);
    resetProfileStore();
}

// The prepared player is written after the device exists, which the writing needs, and before init
// starts the application. On false, whatever was built stays until shutDown.
bool InProcessGame::startGame(bool withPlayer, const PlayerValues& values)
{
    clock = CSharedRef<CSteppedClock>(new CSteppedClock);
    SDevicePlatform platform;
    platform.clock = clock;
    device = CSharedRef<CIrrDeviceLinux>(new CIrrDeviceLinux(SCreationParameters(), platform));
    if (withPlayer && !writePreparedPlayer(*device, preparedPlayerName, values)) {
        ADD_FAILURE() << "the prepared player could not be written";
        return false;
    }
    app = CSharedRef<GGameApplication>(new GGameApplication);
    if (!app->init())
        return false;
    device->startFrameLoop();
    return true;
}

bool InProcessGame::runFor(u32 ms)
{
    if (!device)
        return false;
    // Time is that of the stepped clock, not of the wall. The unsigned difference stays right when
    // the clock wraps, and the last pass may overshoot ms.
    const u32 start = clock->getRealTime();
    while (clock->getRealTime() - start < ms)
        if (!device->runOnePass())
            return false;
    return true;
}

bool InProcessGame::runUntil(const std::function<bool()>& condition, u32 maxMs)
{
    if (!device)
        return false;
    const u32 start = clock->getRealTime();
    // The condition is asked before the time limit, so one that comes true in the last pass still
    // counts.
    while (!condition()) {
        if (clock->getRealTime() - start >= maxMs || !device->runOnePass())
            return false;
    }
    return true;
}

std::string InProcessGame::currentScreen() const
{
    const SceneNode* scene = app && app->getScreenSceneManager() ? app->getScreenSceneManager()->getCurrentScene() : nullptr;
    return scene ? scene->getName().getString().c_str() : "";
}

SceneNode* InProcessGame::current() const
{
    return app && app->getScreenSceneManager() ? app->getScreenSceneManager()->getCurrentScene() : nullptr;
}

bool InProcessGame::showing(s32 kind) const
{
    const SceneNode* scene = current();
    // A scene still in transition does not count, so waiting for this also waits until the switch
    // is over.
    return scene && scene->isKindOf(kind) && !app->getScreenSceneManager()->isInTransition(scene);
}

bool InProcessGame::clickOn(const BaseNode* node, u32 settleMs)
{
    if (!node)
        return false;
    const core::matrix4& at = node->getAbsoluteTransform();
    const core::vector3df& bounds = node->getBounds();
    // The centre from the translation and scale of the transform: at 100 with width 60 and scale
    // 0.5 this gives 100 + 60 * 0.5 / 2 = 115. Rotation is not considered.
    const s32 x = static_cast<s32>(at[12] + bounds.X * at[0] / 2.f);
    const s32 y = static_cast<s32>(at[13] + bounds.Y * at[5] / 2.f);
    return lookAt(node) && client.movePointerTo(window(), x, y) && runFor(30) && client.pressButton(1, true) && runFor(20) &&
           client.pressButton(1, false) && runFor(settleMs);
}

bool InProcessGame::lookAt(const BaseNode* node)
{
    const ControlNode* control = nullptr;
    // Finds the nearest control at or above node, then runs only the rest of its settling time:
    // with 300 ms required and 100 ms stood, 200 ms.
    for (const BaseNode* walk = node; walk && !control; walk = walk->getParent())
        control = nodeCast<ControlNode>(const_cast<BaseNode*>(walk));
    if (!control)
        return true;
    const u32 standing = control->getStandingMs();
    return standing >= ControlNode::pressSettleMs || runFor(ControlNode::pressSettleMs - standing);
}

bool InProcessGame::enterFirstLevelAsDeveloper(const c8* sequence)
{
    app->setDeveloperSequence(sequence);
    // Each character is passed on as a keysym name by itself, so the sequence may hold only
    // characters that are their own keysym name, such as letters and digits.
    for (const c8* letter = sequence; *letter; ++letter)
        if (!pressKey(std::string(1, *letter).c_str()))
            return false;
    // Looks up the current scene at each call, because the two buttons belong to different
    // screens.
    auto child = [this](const c8* name) { return current() ? current()->findChild(CStringId(name), 6) : nullptr; };
    return app->isDeveloperMode() && clickOn(child("NewGameButton")) &&
           runUntil([&] { return showing(EGT_LEVEL_OBJECTIVES_SCENE); }, 10000) && clickOn(child("OkButton")) &&
           runUntil([&] { return showing(EGT_GAME_PLAY_SCENE); }, 5000);
}

bool InProcessGame::pressKey(const char* keysym, std::initializer_list<const char*> modifiers)
{
    if (!client.setInputFocus(window()))
        return false;
    for (const char* modifier : modifiers)
        if (!client.pressKey(modifier, true))
            return false;
    const bool pressed = client.pressKey(keysym, true) && runFor(keyPassMs) && client.pressKey(keysym, false);
    // Released even when the key itself failed, so that no modifier stays held for later input.
    for (const char* modifier : modifiers)
        client.pressKey(modifier, false);
    return pressed && runFor(keyPassMs);
}

bool InProcessGame::closeWindow()
{
    if (!device || !client.sendCloseRequest(window()))
        return false;
    // Here a false from runFor is the success: the passes ended within a second of the request.
    return !runFor(1000);
}

void InProcessGame::shutDown()
{
    // The reverse of the order in startGame, so the application goes while its device and clock
    // still exist.
    app.reset();
    device.reset();
    clock.reset();
}

u64 InProcessGame::window() const
{
    return device ? device->getCreationParams().windowId : 0;
}

std::string InProcessGame::userDataFolder() const
{
    return device && device->getFileSystem() ? device->getFileSystem()->getUserDataFolder().c_str() : "";
}

} // namespace testing
} // namespace quorvane

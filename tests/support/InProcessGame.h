#pragma once
// The game's application in this process, on its own Xvfb with the OpenGL
// driver, for the game's tests: the engine's device on a clock that moves only
// while the frame loop waits (so that game time, not the machine's speed,
// decides what a test sees), a fresh working folder whose "assets" links to
// the source assets, fresh per-user data and runtime folders, OpenAL Soft's
// null backend, and the prepared player unless a test starts without one.
// Frames are stepped by the device's own loop. A failed test keeps its
// folder, with a screenshot of the last frame in the data folder, and says
// where. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/device/CDeviceClock.h"
#include "tests/support/PreparedPlayer.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/X11TestClient.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

namespace corvado {
class BaseNode;
class CIrrDeviceLinux;
class SceneNode;
}

namespace quorvane {

class GGameApplication;

namespace testing {

// The device's real time, moved on only by the time the device waits.
class CSteppedClock : public corvado::CDeviceClock {
public:
    // Moves the clock on at once: the loop's next pass catches up in its
    // fixed steps and draws one frame for them.
    void advance(corvado::u32 ms) { now += ms; }

protected:
    corvado::u32 readRealTime() const override { return now; }
    void wait(corvado::u32 ms) override { now += ms; }

private:
    corvado::u32 now = 1;
};

class InProcessGame : public ::testing::Test {
protected:
    // Skips without Xvfb. The server, a second X client, the folders and the
    // working folder; no device yet.
    void SetUp() override;
    // Keeps the folder of a failed test, then shutDown.
    void TearDown() override;

    // The device on the server and the stepped clock, then the application
    // and its init; with a player, the prepared one is written first, with
    // values when given. False when init failed. The frame loop is started.
    bool startGame(bool withPlayer = true, const PlayerValues& values = PlayerValues());
    // Passes of the frame loop until at least ms of the clock have gone;
    // false when the loop ended first.
    bool runFor(corvado::u32 ms);
    // Passes until the condition holds, for at most maxMs of the clock; true
    // when it held.
    bool runUntil(const std::function<bool()>& condition, corvado::u32 maxMs);
    // The name of the screen scene manager's current scene; "" without one.
    std::string currentScreen() const;
    // The key (an X keysym name such as "s") pressed and released with the
    // modifiers held ("Control_L", ...), through XTest into the game's window,
    // which gets the keyboard focus first; the loop then runs for 30 ms so
    // that the game handles them. False when the server could not take them.
    bool pressKey(const char* keysym, std::initializer_list<const char*> modifiers = {});
    // The window manager's close request, then passes until the loop ends;
    // true when it ended within a second.
    bool closeWindow();
    // The application, then the device.
    void shutDown();

    // The screen scene manager's current scene, or null.
    corvado::SceneNode* current() const;
    // The current scene is of kind, and its transitions are over.
    bool showing(corvado::s32 kind) const;
    // A left click at the centre of node as the window shows it: the pointer
    // moves there, the button goes down and up, and the loop runs between and
    // settleMs after. False for a null node or when X or the loop failed.
    bool clickOn(const corvado::BaseNode* node, corvado::u32 settleMs = 20);
    // The game runs on while the control that node is part of has stood
    // where it is drawn for less than a press asks: a player looks at what
    // appeared before pressing it. False when the loop ended.
    bool lookAt(const corvado::BaseNode* node);

    // From the main menu: developer mode on by typing sequence (the
    // application is told it first), then "NewGameButton" and the
    // objectives' "OkButton". True once the play screen shows.
    bool enterFirstLevelAsDeveloper(const corvado::c8* sequence);

    corvado::u64 window() const;
    // The device's per-user data folder, where profiles and screenshots go;
    // "" without a device.
    std::string userDataFolder() const;

    // Members go in reverse order: the device before the X client and server.
    corvado::test::XvfbServer xvfb;
    corvado::test::X11TestClient client;
    corvado::test::CScratchHome home;
    corvado::CSharedRef<CSteppedClock> clock;
    corvado::CSharedRef<corvado::CIrrDeviceLinux> device;
    corvado::CSharedRef<GGameApplication> app;

private:
    std::filesystem::path savedFolder;
};

} // namespace testing
} // namespace quorvane

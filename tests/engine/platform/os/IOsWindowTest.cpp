/*
 * Drives a real window on an X server and compares three views of it: the window's own state, the
 * events it delivers and what a separate test client sees on the server. The client also plays the
 * outside world by pressing keys and buttons, asking the window to close, or unmapping it as a
 * window manager would. State such as shown, minimized and active follows the events, so a test
 * waits for the matching event before it checks a flag. The tests of a closed window run without
 * the fixture.
 */
#include "engine/core/CEngineLog.h"
#include "engine/platform/os/IOsCursor.h"
#include "engine/platform/os/IOsWindow.h"
#include "tests/engine/platform/os/OsWindowTestSupport.h"

#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace corvado {
namespace test {
namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class OsWindow : public OsWindowFixture {};

TEST(OsWindowClosed, HasNoIdNoEventsAndRefusesAnEmptyArea)
{
    CSharedRef<IOsWindow> window(createOsWindow());
    COsEvent event;
    EXPECT_FALSE(window->isOpen());
    // 0 stands for no window here, and activateOsWindow() below must refuse it as well.
    EXPECT_EQ(0u, window->getNativeId());
    EXPECT_FALSE(window->nextEvent(event));
    EXPECT_FALSE(window->isShown());
    EXPECT_FALSE(window->isActive());
    EXPECT_FALSE(window->isMinimized());
    // A width of 0 is refused and leaves the object closed.
    EXPECT_FALSE(window->open(0, 480, false));
    EXPECT_FALSE(window->isOpen());
    EXPECT_NE(nullptr, window->getCursor());
    EXPECT_FALSE(activateOsWindow(0));
}

TEST(OsWindowClosed, WithoutADisplayOpeningFailsWithALogLine)
{
    const char* old = std::getenv("DISPLAY");
    // Copied before setenv(), which may invalidate what getenv() returned. The old pointer is used
    // later only to tell whether the variable was set at all.
    const std::string saved = old ? old : "";
    setenv("DISPLAY", ":65000", 1);
    std::vector<std::string> lines;
    CEngineLog::Instance().setSink([&](s32, const c8* text, const c8*) { lines.push_back(text); });

    CSharedRef<IOsWindow> window(createOsWindow());
    EXPECT_FALSE(window->open(640, 480, false));
    EXPECT_FALSE(window->isOpen());
    COsEvent event;
    // Waiting on a window that never opened reports no event, and adds no second line to the log,
    // as the count below shows.
    EXPECT_FALSE(window->waitEvent(event, 10));

    // The sink refers to the local lines, and the environment is shared by the whole process, so
    // both are put back before an ASSERT can leave the function.
    CEngineLog::Instance().setSink(nullptr);
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("Could not open the X display", lines[0]);
}

TEST_F(OsWindow, OpensCentredWithItsTitleUnderXvfb)
{
    // Set while the window is still closed, so the title has to be kept and applied on opening.
    // The two characters beyond ASCII check the UTF-8 form: U+00E9 becomes C3 A9 and U+20AC
    // becomes E2 82 AC.
    window->setTitle(L"Quorvane \u00e9\u20ac");
    ASSERT_TRUE(window->open(320, 240, false));
    EXPECT_TRUE(window->isOpen());
    // open() returns before the window counts as shown; that flag changes when the event is read.
    EXPECT_FALSE(window->isShown());
    ASSERT_TRUE(waitFor(EOET_SHOWN));
    EXPECT_TRUE(window->isShown());
    EXPECT_FALSE(window->isMinimized());

    const u64 id = window->getNativeId();
    ASSERT_NE(0u, id);
    EXPECT_TRUE(client.isMapped(id));
    s32 x = 0, y = 0;
    u32 width = 0, height = 0;
    ASSERT_TRUE(client.geometry(id, x, y, width, height));
    // On the 1024 x 768 screen, a 320 x 240 window is centred at 352, 264.
    EXPECT_EQ((1024 - 320) / 2, x);
    EXPECT_EQ((768 - 240) / 2, y);
    EXPECT_EQ(320u, width);
    EXPECT_EQ(240u, height);
    EXPECT_EQ(core::dimension2d<u32>(320, 240), window->getSize());
    EXPECT_EQ("Quorvane \xc3\xa9\xe2\x82\xac", client.title(id));

    window->setTitle(L"Second");
    client.sync();
    EXPECT_EQ("Second", client.title(id));
    EXPECT_FALSE(window->open(320, 240, false)) << "a second open of an open window";
}

TEST_F(OsWindow, FullScreenWithoutWindowManagerCoversTheScreenUnderXvfb)
{
    ASSERT_TRUE(window->open(640, 480, true));
    ASSERT_TRUE(waitFor(EOET_SHOWN));
    const u64 id = window->getNativeId();
    // Starting at -1 makes the zeros below prove that geometry() filled the values in.
    s32 x = -1, y = -1;
    u32 width = 0, height = 0;
    ASSERT_TRUE(client.geometry(id, x, y, width, height));
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(1024u, width);
    EXPECT_EQ(768u, height);
    // The window reports the size it really got, not the 640 x 480 it was asked for. The asked
    // size is still remembered for the way back.
    EXPECT_EQ(core::dimension2d<u32>(1024, 768), window->getSize());
    EXPECT_TRUE(window->isFullScreen());

    // Back to a window of the size asked for at first, centred.
    ASSERT_TRUE(window->setFullScreen(false));
    COsEvent resized;
    ASSERT_TRUE(waitFor(EOET_RESIZED, &resized));
    EXPECT_EQ(640u, resized.width);
    EXPECT_EQ(480u, resized.height);
    ASSERT_TRUE(client.geometry(id, x, y, width, height));
    // Centred again: (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144.
    EXPECT_EQ((1024 - 640) / 2, x);
    EXPECT_EQ((768 - 480) / 2, y);

    ASSERT_TRUE(window->setFullScreen(true));
    ASSERT_TRUE(waitFor(EOET_RESIZED, &resized));
    EXPECT_EQ(1024u, resized.width);
    EXPECT_EQ(768u, resized.height);
}

TEST_F(OsWindow, CloseRequestArrivesAndTheWindowStaysUntilClosedUnderXvfb)
{
    ASSERT_TRUE(window->open(320, 240, false));
    ASSERT_TRUE(waitFor(EOET_SHOWN));
    const u64 id = window->getNativeId();

    ASSERT_TRUE(client.sendCloseRequest(id));
    ASSERT_TRUE(waitFor(EOET_CLOSE_REQUEST));
    // Nothing is destroyed by the request itself: a receiver may cancel it.
    EXPECT_TRUE(window->isOpen());
    EXPECT_TRUE(client.isMapped(id));
    // A second request shows that the first one left the window open and still listening.
    ASSERT_TRUE(client.sendCloseRequest(id));
    ASSERT_TRUE(waitFor(EOET_CLOSE_REQUEST));
    EXPECT_TRUE(client.isMapped(id));

    window->close();
    // close() takes effect on the object at once, while the destroyed event is still to be read.
    // Events can therefore arrive after isOpen() has turned false.
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(0u, window->getNativeId());
    ASSERT_TRUE(waitFor(EOET_DESTROYED));
    // Uses the id saved before closing, as getNativeId() gives 0 by now.
    EXPECT_FALSE(client.isMapped(id));
    EXPECT_FALSE(window->isShown());

    // The object can open a new window afterwards.
    ASSERT_TRUE(window->open(200, 100, false));
    ASSERT_TRUE(waitFor(EOET_SHOWN));
    EXPECT_NE(0u, window->getNativeId());
}

// With a one-second screen saver, the saver stays off while the window
// holds it, and comes once the window lets it go (closing lets it go).
TEST_F(OsWindow, HoldsTheScreenSaverOffWhileSuspendedUnderXvfb)
{
    // A failed ASSERT inside the helper leaves only the helper; this wrapper ends the test too.
    ASSERT_NO_FATAL_FAILURE(openFocused(200, 100));
    window->suspendScreenSaver(true);
    window->suspendScreenSaver(true); // counted once: one release lets it go
    ASSERT_TRUE(client.setScreenSaverTimeout(1));
    // Half a second longer than the saver's timeout. No input may be sent meanwhile, since input
    // restarts the server's idle time.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(client.isScreenSaverOn());

    // No suspendScreenSaver(false) comes first: closing alone must release the hold, even after
    // two calls to suspend.
    window->close();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(client.isScreenSaverOn());
}

TEST_F(OsWindow, FirstMapAsksForARepaintUnderXvfb)
{
    ASSERT_TRUE(window->open(320, 240, false));
    ASSERT_TRUE(waitFor(EOET_REPAINT));
}

TEST_F(OsWindow, KeysArriveWithVirtualKeyCodesAndCharactersUnderXvfb)
{
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    openFocused(320, 240);
    EXPECT_TRUE(window->isActive());
    // Puts characters the keyboard lacks on unused keys. This happens after the window has opened,
    // so the window must cope with a key map that changes under it.
    ASSERT_TRUE(client.bindSpareKey("eacute"));
    ASSERT_TRUE(client.bindSpareKey("EuroSign"));
    ASSERT_TRUE(client.bindSpareKey("Greek_lambda"));
    ASSERT_TRUE(client.bindSpareKey("U4E2D"));

    // A keyCode of 0 means the code is not compared, and a character of 0 means the key must yield
    // none, as for Delete and the arrows. Control+C gives 3, the control character: 'c' is 0x63,
    // and its low five bits are 3. The shifted 1 expects '!', as on a US layout.
    const struct {
        const char* keysym;
        bool shift;
        bool control;
        u32 keyCode;
        u32 character;
    } cases[] = {
        {"a", false, false, irr::KEY_KEY_A, 'a'},
        {"a", true, false, irr::KEY_KEY_A, 'A'},
        {"z", false, false, irr::KEY_KEY_Z, 'z'},
        {"1", false, false, irr::KEY_KEY_1, '1'},
        {"1", true, false, irr::KEY_KEY_1, '!'},
        {"c", false, true, irr::KEY_KEY_C, 3},
        {"space", false, false, irr::KEY_SPACE, ' '},
        {"Return", false, false, irr::KEY_RETURN, '\r'},
        {"Escape", false, false, irr::KEY_ESCAPE, 27},
        {"BackSpace", false, false, irr::KEY_BACK, 8},
        {"Tab", false, false, irr::KEY_TAB, '\t'},
        {"Delete", false, false, irr::KEY_DELETE, 0},
        {"Left", false, false, irr::KEY_LEFT, 0},
        {"Prior", false, false, irr::KEY_PRIOR, 0},
        {"F1", false, false, irr::KEY_F1, 0},
        {"F12", false, false, irr::KEY_F12, 0},
        {"semicolon", false, false, irr::KEY_OEM_1, ';'},
        {"minus", false, false, irr::KEY_MINUS, '-'},
        {"slash", false, false, irr::KEY_OEM_2, '/'},
        {"KP_Add", false, false, irr::KEY_ADD, '+'},
        {"eacute", false, false, 0, 0xE9},
        {"EuroSign", false, false, 0, 0x20AC},
        // Beyond Latin-1: a legacy keysym and a Unicode one.
        {"Greek_lambda", false, false, 0, 0x3BB},
        {"U4E2D", false, false, 0, 0x4E2D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keysym);
        // The modifier goes down before the key and up after it, so the key's own press and
        // release both happen while it is held.
        if (c.shift) {
            ASSERT_TRUE(client.pressKey("Shift_L", true));
        }
        if (c.control) {
            ASSERT_TRUE(client.pressKey("Control_L", true));
        }
        ASSERT_TRUE(client.pressKey(c.keysym, true));
        ASSERT_TRUE(client.pressKey(c.keysym, false));
        if (c.control) {
            ASSERT_TRUE(client.pressKey("Control_L", false));
        }
        if (c.shift) {
            ASSERT_TRUE(client.pressKey("Shift_L", false));
        }

        // Skip the modifiers' own events.
        COsEvent down;
        do {
            // The ASSERT also ends the loop: if no further key arrives, the test stops here.
            ASSERT_TRUE(waitFor(EOET_KEY_DOWN, &down));
        } while (down.keyCode == irr::KEY_SHIFT || down.keyCode == irr::KEY_CONTROL);
        if (c.keyCode) {
            EXPECT_EQ(c.keyCode, down.keyCode);
        }
        EXPECT_EQ(c.character, down.character);
        EXPECT_EQ(c.shift, down.shift);
        EXPECT_EQ(c.control, down.control);

        COsEvent up;
        ASSERT_TRUE(waitFor(EOET_KEY_UP, &up));
        // A release must carry the same key code and character as its press.
        EXPECT_EQ(down.keyCode, up.keyCode);
        EXPECT_EQ(down.character, up.character);
        // Reads on to the modifier's release, so that none of this row's key events is left for
        // the next one. No row holds both modifiers, so one release is enough; rows without a
        // modifier skip the loop.
        while (c.shift || c.control) {
            COsEvent modifier;
            ASSERT_TRUE(waitFor(EOET_KEY_UP, &modifier));
            if (modifier.keyCode == irr::KEY_SHIFT || modifier.keyCode == irr::KEY_CONTROL)
                break;
        }
    }
    // The modifiers themselves, as Windows reports them.
    ASSERT_TRUE(client.pressKey("Shift_R", true));
    COsEvent shift;
    ASSERT_TRUE(waitFor(EOET_KEY_DOWN, &shift));
    // The right Shift key gives the general code, not one for its side.
    EXPECT_EQ(static_cast<u32>(irr::KEY_SHIFT), shift.keyCode);
    // X reports the modifier state from just before an event, so the flag for Shift's own press
    // has to come from the key itself.
    EXPECT_TRUE(shift.shift);
    ASSERT_TRUE(client.pressKey("Shift_R", false));
}

TEST_F(OsWindow, ButtonsWheelAndSignedMotionArriveInClientPixelsUnderXvfb)
{
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    openFocused(320, 240);
    const u64 id = window->getNativeId();

    ASSERT_TRUE(client.movePointerTo(id, 10, 20));
    COsEvent move;
    ASSERT_TRUE(waitFor(EOET_MOUSE_MOVE, &move));
    EXPECT_EQ(10, move.x);
    EXPECT_EQ(20, move.y);

    // X numbers the buttons 1, 2 and 3 as left, middle and right.
    const struct {
        u32 xButton;
        EOsMouseButton button;
    } buttons[] = {{1, EOMB_LEFT}, {2, EOMB_MIDDLE}, {3, EOMB_RIGHT}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.xButton);
        ASSERT_TRUE(client.pressButton(b.xButton, true));
        ASSERT_TRUE(client.pressButton(b.xButton, false));
        COsEvent down, up;
        ASSERT_TRUE(waitFor(EOET_BUTTON_DOWN, &down));
        ASSERT_TRUE(waitFor(EOET_BUTTON_UP, &up));
        EXPECT_EQ(b.button, down.button);
        EXPECT_EQ(b.button, up.button);
        // The pointer has not moved since, so a button event must carry the position by itself.
        EXPECT_EQ(10, down.x);
        EXPECT_EQ(20, down.y);
    }

    // One notch each way; the releases of the wheel buttons give nothing.
    seen.clear();
    // X delivers the wheel as presses of buttons 4 and 5: 4 is one notch forward, +1, and 5 one
    // notch backward, -1.
    for (u32 wheelButton : {4u, 5u}) {
        ASSERT_TRUE(client.pressButton(wheelButton, true));
        ASSERT_TRUE(client.pressButton(wheelButton, false));
    }
    COsEvent forward, backward;
    ASSERT_TRUE(waitFor(EOET_MOUSE_WHEEL, &forward));
    ASSERT_TRUE(waitFor(EOET_MOUSE_WHEEL, &backward));
    EXPECT_FLOAT_EQ(1.f, forward.wheel);
    EXPECT_FLOAT_EQ(-1.f, backward.wheel);
    EXPECT_EQ(10, backward.x);
    for (const COsEvent& event : seen)
        EXPECT_NE(EOET_BUTTON_UP, event.type);

    // Dragging past the top-left corner gives negative client coordinates.
    ASSERT_TRUE(client.pressButton(1, true));
    ASSERT_TRUE(waitFor(EOET_BUTTON_DOWN));
    ASSERT_TRUE(client.movePointerTo(id, -15, -25));
    ASSERT_TRUE(waitFor(EOET_MOUSE_MOVE, &move));
    EXPECT_EQ(-15, move.x);
    EXPECT_EQ(-25, move.y);
    // The release still belongs to that drag and arrives with the outside position.
    ASSERT_TRUE(client.pressButton(1, false));
    COsEvent up;
    ASSERT_TRUE(waitFor(EOET_BUTTON_UP, &up));
    EXPECT_EQ(-15, up.x);
    EXPECT_EQ(-25, up.y);
}

TEST_F(OsWindow, MinimizedIsItsOwnFlagAndActivationRestoresUnderXvfb)
{
    openFocused(320, 240);
    const u64 id = window->getNativeId();

    // A bigger window (what maximizing does) is not a minimized one.
    ASSERT_TRUE(window->resize(600, 400));
    COsEvent resized;
    ASSERT_TRUE(waitFor(EOET_RESIZED, &resized));
    EXPECT_EQ(600u, resized.width);
    EXPECT_EQ(400u, resized.height);
    EXPECT_EQ(core::dimension2d<u32>(600, 400), window->getSize());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isShown());

    // Iconifying: the window manager unmaps the window.
    ASSERT_TRUE(client.unmap(id));
    ASSERT_TRUE(waitFor(EOET_MINIMIZED));
    EXPECT_TRUE(window->isMinimized());
    EXPECT_FALSE(window->isShown());
    EXPECT_FALSE(window->isActive());

    // Has to undo all of it: map the window again, clear the minimized flag and take the focus.
    window->activate();
    ASSERT_TRUE(waitFor(EOET_SHOWN));
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isShown());
    // The focus event may already have been read while waiting for the shown event. In that case
    // the wait finds nothing and the active flag answers instead.
    ASSERT_TRUE(waitFor(EOET_FOCUS_IN) || window->isActive());
    EXPECT_TRUE(window->isActive());
    // Asks the server as well, so the flag is not the only witness.
    EXPECT_EQ(id, client.focusedWindow());
}

TEST_F(OsWindow, AnotherProcessCanRestoreTheWindowByItsIdUnderXvfb)
{
    ASSERT_TRUE(window->open(320, 240, false));
    ASSERT_TRUE(waitFor(EOET_SHOWN));
    const u64 id = window->getNativeId();
    ASSERT_TRUE(client.unmap(id));
    ASSERT_TRUE(waitFor(EOET_MINIMIZED));

    // Only the id is handed over, which is all another process would have.
    EXPECT_TRUE(activateOsWindow(id));
    ASSERT_TRUE(waitFor(EOET_SHOWN));
    EXPECT_TRUE(client.isMapped(id));

    // A window that is gone is reported, not fatal.
    std::vector<std::string> lines;
    CEngineLog::Instance().setSink([&](s32, const c8* text, const c8*) { lines.push_back(text); });
    window->close();
    ASSERT_TRUE(waitFor(EOET_DESTROYED));
    // The id now names a destroyed window. X answers requests on it with an error, and Xlib's
    // default handler for that ends the process, so the call has to catch it and return false.
    EXPECT_FALSE(activateOsWindow(id));
    CEngineLog::Instance().setSink(nullptr);
    ASSERT_FALSE(lines.empty());
    // Only the last line is compared, so lines logged while closing do not matter.
    EXPECT_EQ("The running instance's window is gone", lines.back());
}

// Irrlicht's OpenGL driver draws into our window; dropping it keeps the window
// for the next driver. Irrlicht's own screenshot reads the front buffer, which
// is black under Xvfb with double buffering, so the pixels are read from the
// X server.
TEST_F(OsWindow, IrrlichtOpenGLDriverAttachesAndClearsTheWindowUnderXvfb)
{
    ASSERT_TRUE(window->open(320, 240, false));
    ASSERT_TRUE(waitFor(EOET_SHOWN));
    const u64 id = window->getNativeId();

    // Two different colours, so the second driver can't pass on pixels left by the first.
    const irr::video::SColor colours[] = {
        irr::video::SColor(255, 200, 30, 60),
        irr::video::SColor(255, 20, 160, 90),
    };
    for (const irr::video::SColor& colour : colours) {
        SCOPED_TRACE(colour.color);
        irr::SIrrlichtCreationParameters parameters;
        parameters.DriverType = irr::video::EDT_OPENGL;
        // Irrlicht takes the native window as a pointer-sized handle; the cast through uintptr_t
        // brings the 64-bit id to that size first.
        parameters.WindowId = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        parameters.WindowSize = irr::core::dimension2d<irr::u32>(320, 240);
        // Keeps Irrlicht from reading the window's events, which our own pump needs.
        parameters.IgnoreInput = true;
        irr::IrrlichtDevice* device = irr::createDeviceEx(parameters);
        ASSERT_NE(nullptr, device);
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        ASSERT_NE(nullptr, driver);
        EXPECT_EQ(irr::video::EDT_OPENGL, driver->getDriverType());

        // beginScene() clears the back buffer to the colour and endScene() presents it; nothing
        // else is drawn.
        driver->beginScene(true, true, colour);
        driver->endScene();
        client.sync();
        u32 centre = 0, corner = 0;
        ASSERT_TRUE(client.readPixel(id, 160, 120, centre));
        // A pixel near the corner shows that the clear covered more than the middle of the window.
        ASSERT_TRUE(client.readPixel(id, 2, 2, corner));
        // Drops the alpha byte, which is not part of the pixel read back: 0xFFC81E3C becomes
        // 0xC81E3C.
        const u32 expected = colour.color & 0xFFFFFF;
        EXPECT_EQ(expected, centre);
        EXPECT_EQ(expected, corner);
        device->closeDevice();
        // The device was created with a reference that we own. Dropping it ends the driver too,
        // and the window has to survive that.
        device->drop();

        EXPECT_TRUE(window->isOpen());
        EXPECT_TRUE(client.isMapped(id));
    }

    // Input still reaches our pump: the driver read none of it.
    if (client.hasXTest()) {
        window->activate();
        ASSERT_TRUE(client.movePointerTo(id, 5, 6));
        ASSERT_TRUE(client.pressButton(1, true));
        ASSERT_TRUE(client.pressButton(1, false));
        COsEvent up;
        ASSERT_TRUE(waitFor(EOET_BUTTON_UP, &up));
        EXPECT_EQ(5, up.x);
    }
}

} // namespace
} // namespace test
} // namespace corvado

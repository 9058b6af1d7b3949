/*
 * Asks the screen object for video modes, gamma ramps and back-buffer copies, first against an
 * Xvfb server started for each test and last with no display to connect to. A log sink collects
 * what the engine reports, because a failure must be logged once and not once per call. The sink
 * belongs to a global log and points into the running test, so it has to be removed before that
 * test ends.
 */
#include "engine/core/CEngineLog.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/os/IOsScreen.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace corvado {
namespace test {
namespace {

// One captured log call; the sink drops the hint, its third argument.
struct SLogLine {
    s32 severity;
    std::string text;
};

class OsScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(xvfb.start()) << xvfb.error();
        // Set before the screen is created, so that lines logged while it connects are caught too.
        CEngineLog::Instance().setSink([this](s32 severity, const c8* text, const c8*) {
            lines.push_back({severity, text});
        });
        screen = CSharedRef<IOsScreen>(createOsScreen());
    }
    // Runs after a skipped or failed SetUp() as well. The log outlives the fixture, whose address
    // the sink holds.
    void TearDown() override { CEngineLog::Instance().setSink(nullptr); }

    // Members are destroyed in reverse order, so the screen goes while its server is still
    // running.
    XvfbServer xvfb;
    CSharedRef<IOsScreen> screen;
    std::vector<SLogLine> lines;
};

TEST_F(OsScreen, ModesHoldTheDesktopModeOnceUnderXvfb)
{
    core::array<SOsVideoMode> modes;
    SOsVideoMode desktop;
    ASSERT_TRUE(screen->getVideoModes(modes, desktop));
    EXPECT_EQ(1024u, desktop.width);
    EXPECT_EQ(768u, desktop.height);
    EXPECT_EQ(24u, desktop.depth);
    ASSERT_GE(modes.size(), 1u);
    u32 desktopCount = 0;
    for (u32 i = 0; i < modes.size(); ++i) {
        desktopCount += modes[i] == desktop;
        // Starting at i + 1 compares each pair once and no mode with itself.
        for (u32 j = i + 1; j < modes.size(); ++j)
            EXPECT_FALSE(modes[i] == modes[j]) << "duplicate mode " << modes[i].width << "x" << modes[i].height;
    }
    EXPECT_EQ(1u, desktopCount);
}

// Xvfb has no XF86VidMode: the gamma calls say so, once in the log, and do
// not fail in any other way. A server with ramps reads back what was set.
TEST_F(OsScreen, GammaRampsWorkOrAreReportedUnsupportedUnderXvfb)
{
    // A different gamma for each channel, so mixed-up channels would show.
    const bool set = screen->setGammaRamp(2.f, 1.5f, 1.f, 0.f, 0.f);
    // Brightness starts at 9, so reading 0 later proves that it was written.
    f32 red = 0.f, green = 0.f, blue = 0.f, brightness = 9.f, contrast = 9.f;
    const bool read = screen->getGammaRamp(red, green, blue, brightness, contrast);
    if (set) {
        ASSERT_TRUE(read);
        EXPECT_NEAR(2.f, red, 0.1f);
        EXPECT_NEAR(1.5f, green, 0.1f);
        EXPECT_NEAR(1.f, blue, 0.1f);
        EXPECT_EQ(0.f, brightness);
        // Ramps belong to the display and not to this object, so the neutral one is put back.
        screen->setGammaRamp(1.f, 1.f, 1.f, 0.f, 0.f);
        return;
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(0.f, red) << "out-values are left alone";
    // Two calls failed by now, yet a single line is expected.
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("The display offers no gamma ramps", lines[0].text);
    EXPECT_EQ(1, lines[0].severity);
}

// Copying from a back buffer needs an OpenGL context current on the thread.
TEST_F(OsScreen, CopiesNothingWithoutACurrentContextUnderXvfb)
{
    EXPECT_FALSE(screen->offersCopySubBuffer());
    EXPECT_FALSE(screen->copySubBuffer(0, 0, 10, 10));
}

TEST(OsScreenWithoutDisplay, ModesFailWithALogLine)
{
    const char* old = std::getenv("DISPLAY");
    // Copied, because setenv() may invalidate the pointer. After that, old only tells an unset
    // variable from an empty one.
    const std::string saved = old ? old : "";
    setenv("DISPLAY", ":65000", 1);
    std::vector<std::string> lines;
    CEngineLog::Instance().setSink([&](s32, const c8* text, const c8*) { lines.push_back(text); });

    CSharedRef<IOsScreen> screen(createOsScreen());
    core::array<SOsVideoMode> modes;
    SOsVideoMode desktop;
    EXPECT_FALSE(screen->getVideoModes(modes, desktop));
    EXPECT_FALSE(screen->setGammaRamp(1.f, 1.f, 1.f, 0.f, 0.f));
    EXPECT_TRUE(modes.empty());

    // The sink and the environment are put back before the ASSERT below, which would leave the
    // function early.
    CEngineLog::Instance().setSink(nullptr);
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    ASSERT_EQ(1u, lines.size()) << "the failed connection is logged once";
    EXPECT_EQ("Could not open the X display", lines[0]);
}

} // namespace
} // namespace test
} // namespace corvado

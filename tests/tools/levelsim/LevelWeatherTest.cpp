// The demo level's weather in the headless runner: the level makes its
// weather node when it is entered, the first rain switches it on for the
// rain's time, and then the last drops fall out and its timer stops; one
// seed gives one run.
#include "engine/core/CEngineLog.h"
#include "engine/core/CTimersManager.h"
#include "game/model/GGameLevelScene.h"
#include "game/nodes/GWeatherParticlesNode.h"
#include "tests/support/ScratchHome.h"
#include "tests/tools/levelsim/RunApart.h"
#include "tools/levelsim/GLevelRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;

// Long enough for the first rain (4 to 10 s), its 5 to 8 s and the fall-out.
constexpr u32 weatherRunMs = 20000;

class LevelWeather : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.make());
        options.assetsFolder = QUORVANE_SOURCE_ASSETS;
        options.level = "level1";
        options.seed = 1;
    }

    static const GWeatherParticlesNode* weatherOf(const GLevelRunner& runner)
    {
        return nodeCast<GWeatherParticlesNode>(runner.getLevel()->getWeatherNode());
    }

    // The run's lines, then one line for each change of the weather node's
    // state (enabled, on its clock, with particles), with its step.
    std::string weatherRunApart() const
    {
        return levelsimtest::runApart([this] {
            std::string trace;
            CEngineLog::Instance().setSink([&trace](s32 level, const c8* text, const c8* hint) {
                if (level >= 2)
                    trace += std::string("error ") + (text ? text : "") + " " + (hint ? hint : "") + "\n";
            });
            GLevelRunner runner;
            if (!runner.load(options))
                return std::string("not loaded");
            const GWeatherParticlesNode* weather = weatherOf(runner);
            if (!weather)
                return std::string("no weather node");
            std::string last;
            for (u32 ms = 0; ms < weatherRunMs; ms += GLevelRunner::stepMs) {
                runner.step();
                const std::string state = std::string(weather->isEnabled() ? "enabled" : "disabled") +
                                          (weather->getManager() ? " ticking" : " idle") +
                                          (weather->getParticleCount() > 0 ? " falling" : " clear");
                if (state != last)
                    trace += std::to_string(runner.getStepCount()) + " " + state + "\n";
                last = state;
            }
            for (const std::string& line : runner.getLines())
                trace += line + "\n";
            return trace;
        });
    }

    test::CScratchHome home;
    SLevelRunOptions options;
};

TEST_F(LevelWeather, TheFirstRainFallsForItsTimeAndItsLastDropsStopTheTimer)
{
    // The rain's timer starts at its first drawing: every step is drawn here.
    options.renderEvery = 1;
    // Before this process draws a number, so that both runs start alike.
    const std::string apart = weatherRunApart();
    EXPECT_EQ(apart, weatherRunApart());
    EXPECT_EQ(std::string::npos, apart.find("error")) << apart;

    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options));
    GGameLevelScene* level = runner.getLevel();
    const GWeatherParticlesNode* weather = weatherOf(runner);
    ASSERT_NE(nullptr, weather) << "made when the level is entered";
    EXPECT_EQ(level, weather->getParent());
    EXPECT_FALSE(weather->isEnabled());
    EXPECT_NE(nullptr, weather->getAtlasTexture());
    EXPECT_EQ(std::string("levels/common/Effects/Rain.xml"), weather->getConfigurationFilename().c_str());
    EXPECT_EQ(400, weather->getSettings().particlesPerSecond) << "the rain's file was read";
    EXPECT_EQ(GGameLevelScene::weatherDepth, weather->getPosition().Z);

    // Until the rain the node stays idle.
    u32 steps = 0;
    while (!weather->isEnabled() && steps < 1000) {
        EXPECT_EQ(nullptr, weather->getManager());
        runner.step();
        ++steps;
    }
    ASSERT_TRUE(weather->isEnabled()) << "no rain in the first 10 s";
    EXPECT_TRUE(level->weatherTime >= 5000 && level->weatherTime < 8000) << level->weatherTime;
    const std::vector<std::string>& lines = runner.getLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::string::npos, lines.back().find("Rain")) << lines.back();

    // It rains for the rain's time, drawn from the level's clock.
    const s32 rainMs = level->weatherTime;
    u32 rainSteps = 0;
    u32 mostParticles = 0;
    while (weather->isEnabled() && rainSteps < 1000) {
        runner.step();
        ++rainSteps;
        EXPECT_EQ(level->getTimersManager(), weather->getManager());
        mostParticles = std::max(mostParticles, weather->getParticleCount());
    }
    EXPECT_FALSE(weather->isEnabled());
    EXPECT_NEAR(rainMs / 10.0, rainSteps, 3.0);
    // The start's 200 and 400 a second that live 0.7 to 1 s.
    EXPECT_TRUE(mostParticles > 300 && mostParticles < 650) << mostParticles;
    EXPECT_GT(weather->getParticleCount(), 0u) << "the drops in flight fall on";

    // The last drops live at most a second; then the timer stops.
    u32 fallSteps = 0;
    while (weather->getManager() && fallSteps < 200) {
        runner.step();
        ++fallSteps;
    }
    EXPECT_EQ(nullptr, weather->getManager());
    EXPECT_EQ(0u, weather->getParticleCount());
    EXPECT_LE(fallSteps, 103u);
    runner.run(500);
    EXPECT_EQ(nullptr, weather->getManager()) << "a disabled node is not started by drawing";
}

} // namespace
} // namespace quorvane

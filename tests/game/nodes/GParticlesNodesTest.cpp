// The weather and hint particle nodes: their files, emission, timelines, life
// cycle, drawing and properties, on a stepped clock with a seeded generator,
// drawn into a recording batch.
#include "engine/core/CEngineLog.h"
#include "engine/core/CProperties.h"
#include "engine/core/CRandom.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/RenderList.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/TextureContent.h"
#include "game/nodes/GHOHintParticlesNode.h"
#include "game/nodes/GWeatherParticlesNode.h"
#include "tests/support/RecordingQuadBatch.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;

// The macro must expand to a string literal or another C string; the slash after it is added here.
std::string particleFixture(const char* name)
{
    return std::string(QUORVANE_NODES_FIXTURES) + "/particles/" + name;
}

// Particle nodes under a root on a stepped clock, with a content manager over
// the real file system and a texture whose frame is the top-left 32 x 16 of a
// 64 x 32 picture.
class ParticleStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ranges, phases and ring angles are drawn from the shared generator, so a fixed seed
        // gives each test the same draws on every run.
        CRandom::Instance().seed(20261216);
        root->setStateClock(clock.get());
        CSharedRef<TextureContent> content(
            new TextureContent(CContentKey(manager.get(), "p.png"), "p.png", nullptr, {64, 32}));
        texture = CSharedRef<AtlasTexture>(new AtlasTexture(CContentKey(manager.get(), "p.png"), content.get(),
                                                            core::rectf(0.f, 0.f, 0.5f, 0.5f), {0, 0}, {0, 0}));
        // Lines are kept as level|text|hint. A null text or hint becomes an empty string first,
        // because appending a null pointer to a std::string is undefined.
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            log.push_back(std::to_string(level) + "|" + (text ? text : "") + "|" + (hint ? hint : ""));
        });
    }
    void TearDown() override
    {
        // The sink holds this fixture's address, and the log instance outlives the fixture. A line
        // written after the test would otherwise go into a destroyed vector.
        CEngineLog::Instance().setSink(nullptr);
        root->removeAllChildren();
    }

    // The node hangs directly under root at the origin unless told otherwise, so its drawn
    // coordinates equal the particles' own positions.
    template <class Node>
    CSharedRef<Node> place(const core::vector3df& position = core::vector3df(0.f, 0.f, 0.f))
    {
        CSharedRef<Node> node(new Node(CContentKey(manager.get(), ""), root.get(), nullptr));
        node->setPosition(position);
        return node;
    }
    // One render registration of the whole tree.
    RenderList show()
    {
        // Transforms and colours are brought up to date before the registration that relies on
        // them. Registration does more than collect nodes: for an enabled particle node with a
        // texture, the first one also attaches the timer and emits the opening burst.
        RenderList list;
        root->updateAbsoluteTransform();
        root->updateAbsoluteColor();
        root->registerForRender(&list);
        return list;
    }
    // The node drawn alone after a registration: the vertices of the one
    // mesh it hands over (none when it hands over none or several).
    std::vector<video::S3DVertex> drawnVertices(GParticlesNode& node)
    {
        // May itself start an idle node, burst included, but lets no time pass. Two calls without
        // a step between them therefore show the same positions.
        show();
        test::CRecordingBatch batch;
        node.renderWith(&batch);
        return batch.meshes.size() == 1 ? batch.meshes[0].vertices : std::vector<video::S3DVertex>();
    }
    void step(u32 times = 1)
    {
        // 30 ms is the nodes' own timer period, so one step is one timer tick for each running
        // node; ten steps make 300 ms.
        for (u32 i = 0; i < times; ++i)
            clock->update(30);
    }

    // Weather particles that live long, keep still and fall straight down.
    static SWeatherSettings stillWeather(s32 pps)
    {
        // Ranges with equal ends take the chance out. Particles appear at x 50 with the centre
        // right below them, so they head straight down, and speed 0 keeps them where they start. A
        // lifetime of 1e6 ms is 1000 seconds, longer than any test here runs, so counts change
        // through emission alone.
        SWeatherSettings settings;
        settings.emitXRange = core::vector2df(50.f, 50.f);
        settings.centerPoint = core::vector2df(50.f, 1000.f);
        settings.speedRange = core::vector2df(0.f, 0.f);
        settings.lifetimeRange = core::vector2df(1e6f, 1e6f);
        settings.particlesPerSecond = pps;
        return settings;
    }

    // Members are built in the order they stand in and destroyed in reverse. manager takes files
    // in its initializer, so files has to come first.
    CSharedRef<IFileSystem> files{createFileSystem()};
    CSharedRef<CContentManager> manager{new CContentManager(nullptr, files.get(), nullptr)};
    CSharedRef<CTimersManager> clock{new CTimersManager()};
    CSharedRef<BaseNode> root{new BaseNode(CContentKey())};
    CSharedRef<AtlasTexture> texture;
    std::vector<std::string> log;
};

// ---- Files ------------------------------------------------------------------------

TEST_F(ParticleStage, BothRootsReadEveryElementAndTimeline)
{
    CSharedRef<GWeatherParticlesNode> weather = place<GWeatherParticlesNode>();
    weather->setConfigurationFilename(particleFixture("Weather.xml").c_str());
    const SWeatherSettings& w = weather->getSettings();
    EXPECT_EQ(core::vector2df(10.f, 20.f), w.emitXRange);
    EXPECT_EQ(core::vector2df(-20.f, 300.f), w.emitYSize);
    EXPECT_EQ(core::vector2df(400.f, 900.f), w.centerPoint);
    EXPECT_EQ(core::vector2df(100.f, 150.f), w.speedRange);
    EXPECT_EQ(core::vector2df(1.f, 2.f), w.accelerationRange);
    EXPECT_EQ(core::vector2df(-30.f, 30.f), w.angularVelocityRange);
    EXPECT_EQ(core::vector2df(2.f, 4.f), w.wobbleRange);
    EXPECT_EQ(core::vector2df(500.f, 700.f), w.wobblePeriodRange);
    EXPECT_EQ(core::vector2df(1000.f, 2000.f), w.lifetimeRange);
    EXPECT_EQ(120, w.particlesPerSecond);
    // A key's t is a share of the particle's life, from 0 at birth to 1 at the end, not a time in
    // milliseconds; v is the value at that age.
    ASSERT_EQ(2u, w.scaleX.size());
    EXPECT_EQ(1.f, w.scaleX[1].t);
    EXPECT_EQ(1.5f, w.scaleX[1].v);
    ASSERT_EQ(1u, w.scaleY.size());
    EXPECT_EQ(2.f, w.scaleY[0].v);
    ASSERT_EQ(3u, w.alpha.size());
    EXPECT_EQ(0.2f, w.alpha[1].t);

    CSharedRef<GHOHintParticlesNode> hint = place<GHOHintParticlesNode>();
    hint->setConfigurationFilename(particleFixture("Hint.xml").c_str());
    const SHintSettings& h = hint->getSettings();
    EXPECT_EQ(core::vector2df(30.f, 40.f), h.radiusXRange);
    EXPECT_EQ(core::vector2df(10.f, 20.f), h.radiusYRange);
    EXPECT_EQ(core::vector2df(12.f, 16.f), h.densityRange);
    EXPECT_EQ(core::vector2df(50.f, 60.f), h.speedRange);
    EXPECT_EQ(core::vector2df(800.f, 900.f), h.lifetimeRange);
    EXPECT_EQ(4, h.burstsPerSecond);
    ASSERT_EQ(1u, h.angularVelocity.size());
    EXPECT_EQ(90.f, h.angularVelocity[0].v);
    ASSERT_EQ(2u, h.scale.size());
    EXPECT_EQ(0.25f, h.scale[1].v);
    ASSERT_EQ(2u, h.alpha.size());
    // Reading two good files must not write a single log line.
    EXPECT_EQ(std::vector<std::string>(), log);
}

TEST_F(ParticleStage, MissingElementsKeepTheirDefaultsAndSelfClosingOnesSwallowNothing)
{
    CSharedRef<GWeatherParticlesNode> weather = place<GWeatherParticlesNode>();
    weather->setConfigurationFilename(particleFixture("Partial.xml").c_str());
    const SWeatherSettings& w = weather->getSettings();
    // Untouched settings are compared with a freshly built object, so the test keeps holding if a
    // default number is changed.
    const SWeatherSettings defaults;
    EXPECT_EQ(defaults.emitXRange, w.emitXRange);
    EXPECT_EQ(defaults.speedRange, w.speedRange);
    EXPECT_EQ(defaults.lifetimeRange, w.lifetimeRange);
    // Read after a self-closing timeline; the PPS inside the unknown element is not.
    EXPECT_EQ(7, w.particlesPerSecond);
    // A missing number is 0.
    EXPECT_EQ(core::vector2df(5.f, 0.f), w.centerPoint);
    EXPECT_TRUE(w.scaleX.empty());
    ASSERT_EQ(1u, w.scaleY.size());
    EXPECT_EQ(0.5f, w.scaleY[0].t);
    EXPECT_EQ(3.f, w.scaleY[0].v);
    EXPECT_TRUE(w.alpha.empty());
}

// What a document cannot give leaves the settings as they were; numbers
// beyond their types saturate.
TEST_F(ParticleStage, RefusedDocumentsChangeNothingAndNumbersSaturate)
{
    // 300 elements opened inside each other and never closed. The text is used once below the root
    // and once inside a track, two places where unknown elements have to be passed over.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    // PPS stands ahead of the fault in each document. A reader that stored values as it went would
    // leave 3 behind, while the checks ask for the default 0 and an empty track.
    const struct {
        const char* what;
        std::string document;
    } refused[] = {
        {"another root", "<HintParticle><PPS Value=\"3\"/></HintParticle>"},
        {"truncated", "<WeatherParticle><PPS Value=\"3\"/><ParticleTimeline><ScaleX><k T=\"0\" V=\"2\"/>"},
        {"too deep", "<WeatherParticle><PPS Value=\"3\"/>" + deep},
        {"too deep in a track", "<WeatherParticle><PPS Value=\"3\"/><ParticleTimeline><ScaleX>" + deep},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        CSharedRef<GWeatherParticlesNode> weather = place<GWeatherParticlesNode>();
        const CSharedRef<IXMLReader> reader = fixtures::readerFor(c.document);
        EXPECT_FALSE(weather->readConfiguration(reader.get()));
        EXPECT_EQ(0, weather->getSettings().particlesPerSecond);
        EXPECT_TRUE(weather->getSettings().scaleX.empty());
    }

    CSharedRef<GWeatherParticlesNode> weather = place<GWeatherParticlesNode>();
    // 99999999999 is beyond a 32-bit integer and ends at 2147483647. 1e999 is beyond a float and
    // would turn into infinity if it were converted as it stands.
    const CSharedRef<IXMLReader> reader = fixtures::readerFor(
        "<WeatherParticle><PPS Value=\"99999999999\"/><ParticleVelRange Value=\"1e999,-1e999\"/>"
        "<ParticleTimeline><ColorA><k T=\"1e999\" V=\"-1e999\"/></ColorA></ParticleTimeline></WeatherParticle>");
    ASSERT_TRUE(weather->readConfiguration(reader.get()));
    const SWeatherSettings& w = weather->getSettings();
    EXPECT_EQ(2147483647, w.particlesPerSecond);
    // Finite is all that is asked, not a certain number. Infinities would later meet in
    // differences and products such as inf - inf or 0 x inf, which are NaN.
    EXPECT_TRUE(std::isfinite(w.speedRange.X) && std::isfinite(w.speedRange.Y)) << w.speedRange.X;
    ASSERT_EQ(1u, w.alpha.size());
    EXPECT_TRUE(std::isfinite(w.alpha[0].t) && std::isfinite(w.alpha[0].v));
}

TEST_F(ParticleStage, AMissingFileChangesNothingAndANewFileDropsTheLiveParticles)
{
    CSharedRef<GWeatherParticlesNode> weather = place<GWeatherParticlesNode>();
    weather->setSettings(stillWeather(100));
    weather->setAtlasTexture(texture.get());
    // The first registration emits half a second's worth: 100 a second gives 50 particles, which
    // the failed loads below must leave alone.
    show();
    ASSERT_EQ(50u, weather->getParticleCount());

    weather->setConfigurationFilename(particleFixture("Missing.xml").c_str());
    // The name is kept as set even though no such file exists, and a file that cannot be opened
    // writes no line. One that opens but does not fit writes a line at level 2.
    EXPECT_EQ(particleFixture("Missing.xml"), weather->getConfigurationFilename().c_str());
    EXPECT_EQ(100, weather->getSettings().particlesPerSecond);
    EXPECT_EQ(50u, weather->getParticleCount());
    EXPECT_EQ(std::vector<std::string>(), log);

    // A file of the other root opens but is refused, with a line.
    weather->setConfigurationFilename(particleFixture("Hint.xml").c_str());
    EXPECT_EQ(100, weather->getSettings().particlesPerSecond);
    EXPECT_EQ(50u, weather->getParticleCount());
    EXPECT_EQ(std::vector<std::string>{"2|Particle file could not be read|" + particleFixture("Hint.xml")}, log);

    weather->setConfigurationFilename(particleFixture("Weather.xml").c_str());
    EXPECT_EQ(120, weather->getSettings().particlesPerSecond);
    // A file that was read starts the node over: the particles made under the old settings go, and
    // the mesh is emptied along with them.
    EXPECT_EQ(0u, weather->getParticleCount());
    EXPECT_EQ(0u, weather->getMesh().getPrimitiveCount());
    EXPECT_EQ(0u, show().size()) << "nothing left to draw";
}

// ---- Emission ---------------------------------------------------------------------

TEST_F(ParticleStage, EmissionStepsInFloatingPointWithoutDriftAndNothingBelowOnePerSecond)
{
    // Elapsed time is gathered, and one particle is due per 1000 / PPS ms. After 100 ticks, 30 and
    // 7 a second would land exactly on 90 and 21, where a rounding error could tip the count. The
    // 101st tick moves them to 90.9 and 21.2, clear of that edge.
    const struct {
        s32 pps;
        u32 ticks;
        u32 expected;
    } cases[] = {
        {100, 100, 300},  // 3 a tick, nothing lost to rounding
        {30, 101, 90},    // 0.9 a tick: 90 steps of 33.3 ms in 3030 ms
        {7, 101, 21},     // 21 steps of 142.9 ms in 3030 ms
        {0, 100, 0},
        {-5, 100, 0},
        {5000, 10, 1500}, // several a millisecond
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pps);
        CSharedRef<GWeatherParticlesNode> weather = place<GWeatherParticlesNode>();
        weather->setSettings(stillWeather(c.pps));
        weather->setAtlasTexture(texture.get());
        u32 previous = 0;
        for (u32 tick = 0; tick < c.ticks; ++tick) {
            // Ticks are given by hand and nothing is drawn, so the opening burst does not enter
            // the counts. The result has to stay true even at rates that emit nothing.
            ASSERT_TRUE(weather->onTimer(30));
            // These two rates make a whole number of particles in each tick, 3 and 150, and can be
            // checked every time. At 30 or 7 a second the number varies from tick to tick.
            if (c.pps == 100 || c.pps == 5000) {
                ASSERT_EQ(previous + c.pps * 30 / 1000, weather->getParticleCount()) << tick;
            }
            previous = weather->getParticleCount();
        }
        EXPECT_EQ(c.expected, weather->getParticleCount());
        EXPECT_GE(weather->getEmissionRemainder(), 0.f);
    }
}

TEST_F(ParticleStage, WhatDoesNotFitTheArrayIsLost)
{
    CSharedRef<GWeatherParticlesNode> weather = place<GWeatherParticlesNode>();
    weather->setSettings(stillWeather(5000));
    weather->setAtlasTexture(texture.get());
    // 150 particles a tick over 20 ticks make 3000, more than the 2048 places, so 952 find no
    // room.
    for (int tick = 0; tick < 20; ++tick)
        weather->onTimer(30);
    EXPECT_EQ(2048u, weather->getParticleCount());
    EXPECT_LT(weather->getEmissionRemainder(), 1.f) << "lost particles are not owed later";

    CSharedRef<GHOHintParticlesNode> hint = place<GHOHintParticlesNode>();
    SHintSettings settings;
    // At 100 bursts a second one is due every 10 ms, so a tick of 30 ms brings three of 1000
    // particles. In the second tick 4000 are reached first, and the next burst finds 96 places
    // left, which makes 4096.
    settings.densityRange = core::vector2df(1000.f, 1000.f);
    settings.lifetimeRange = core::vector2df(1e6f, 1e6f);
    settings.burstsPerSecond = 100;
    hint->setSettings(settings);
    hint->setAtlasTexture(texture.get());
    hint->onTimer(30); // three bursts
    EXPECT_EQ(3000u, hint->getParticleCount());
    hint->onTimer(30); // the fourth burst is cut to what is left
    EXPECT_EQ(4096u, hint->getParticleCount());
}

TEST_F(ParticleStage, TheFirstDrawingBurstsHalfASecondOfParticlesFlyingTowardTheCentre)
{
    CSharedRef<GWeatherParticlesNode> weather = place<GWeatherParticlesNode>();
    SWeatherSettings settings; // the default emit area and centre
    // Equal ends fix the lifetime, so the age rate is known: 1000 / 3000, a third of a life per
    // second.
    settings.lifetimeRange = core::vector2df(3000.f, 3000.f);
    settings.angularVelocityRange = core::vector2df(10.f, 10.f);
    settings.particlesPerSecond = 200;
    weather->setSettings(settings);
    weather->setAtlasTexture(texture.get());
    EXPECT_EQ(nullptr, weather->getManager()) << "idle until drawn";

    show();
    EXPECT_EQ(clock.get(), weather->getManager());
    // Half a second at 200 a second. The burst is emitted at once with age 0, so positions and
    // rotations checked below are those of birth.
    ASSERT_EQ(100u, weather->getParticleCount());
    for (const SWeatherParticle& p : weather->getParticles()) {
        EXPECT_EQ(0.f, p.age);
        EXPECT_FLOAT_EQ(1.f / 3.f, p.ageRate);
        EXPECT_EQ(-20.f, p.position.Y);
        EXPECT_TRUE(p.position.X >= -20.f && p.position.X <= 1044.f) << p.position.X;
        const core::vector2df way = settings.centerPoint - p.position;
        // getAngle gives 270 for a vector pointing straight down the screen, so a particle falling
        // that way has rotation 0, and others are turned by how far their path leans from it.
        EXPECT_NEAR(270.0 - way.getAngle(), p.rotation, 1e-3);
        const f32 speed = p.velocity.getLength();
        EXPECT_TRUE(speed >= 200.f && speed <= 250.f) << speed;
        // normalize changes the vector it is called on, so it works on copies; the particle's
        // velocity and way itself stay as they are.
        const core::vector2df heading = core::vector2df(p.velocity).normalize();
        const core::vector2df wanted = core::vector2df(way).normalize();
        EXPECT_NEAR(wanted.X, heading.X, 1e-4);
        EXPECT_NEAR(wanted.Y, heading.Y, 1e-4);
        // The normal stands at a right angle to the flight. The wobble shifts a quad along it, so
        // a normal that leaned would change the speed along the path as well.
        EXPECT_NEAR(0.f, p.normal.dotProduct(heading), 1e-4);
        // Neither track has keys in the default settings, and a track without keys gives 1, so
        // size and opacity stay unchanged.
        EXPECT_EQ(1.f, weather->scaleXOf(p));
        EXPECT_EQ(1.f, weather->alphaOf(p));
    }
    // A second drawing starts nothing anew.
    show();
    EXPECT_EQ(100u, weather->getParticleCount());
}

TEST_F(ParticleStage, LifetimesWobblesAndDensitiesNotAboveZeroMakeNoParticleThatLives)
{
    CSharedRef<GWeatherParticlesNode> weather = place<GWeatherParticlesNode>();
    SWeatherSettings settings = stillWeather(100);
    settings.wobbleRange = core::vector2df(5.f, 5.f);
    // A period that is not above zero cannot be divided by, so the wobble is left out although its
    // range asks for 5.
    settings.wobblePeriodRange = core::vector2df(-100.f, -100.f);
    weather->setSettings(settings);
    weather->setAtlasTexture(texture.get());
    weather->onTimer(30);
    ASSERT_EQ(3u, weather->getParticleCount());
    for (const SWeatherParticle& p : weather->getParticles())
        EXPECT_EQ(0, p.phase);
    // No wobble: the quad stands around the particle, 32 wide.
    test::CRecordingBatch batch;
    weather->renderWith(&batch);
    ASSERT_EQ(1u, batch.meshes.size());
    // The frame is 32 wide, so the left edge lies 16 left of x 50, at 34. The particle falls
    // straight down and its normal is horizontal: a wobble of 5 at phase 0 would have moved this
    // corner to 29 or 39.
    EXPECT_FLOAT_EQ(50.f - 16.f, batch.meshes[0].vertices[0].Pos.X);

    // New settings leave the three living particles alone. Ten ticks then make 30 attempts per
    // lifetime, and none may take a place. NaN is in the list because comparisons with it are
    // false, so it slips through a test written as lifetime <= 0.
    for (f32 lifetime : {0.f, -500.f, std::nanf("")}) {
        SCOPED_TRACE(lifetime);
        settings.lifetimeRange = core::vector2df(lifetime, lifetime);
        weather->setSettings(settings);
        for (int tick = 0; tick < 10; ++tick)
            weather->onTimer(30);
        EXPECT_EQ(3u, weather->getParticleCount()) << "only the first three live";
    }

    CSharedRef<GHOHintParticlesNode> hint = place<GHOHintParticlesNode>();
    hint->setAtlasTexture(texture.get());
    SHintSettings hintSettings;
    hintSettings.burstsPerSecond = 100;
    hintSettings.lifetimeRange = core::vector2df(1e6f, 1e6f);
    // The density is cut to a whole number, so 0.9 gives a burst of none just as 0 and -3 do.
    for (f32 density : {0.f, -3.f, 0.9f}) {
        SCOPED_TRACE(density);
        hintSettings.densityRange = core::vector2df(density, density);
        hint->setSettings(hintSettings);
        hint->onTimer(30);
        EXPECT_EQ(0u, hint->getParticleCount());
    }
    // Bursts of dead particles at the highest rate: 64 million bursts due in
    // a tick, each of 1000 that never take a place, would not end.
    hintSettings.densityRange = core::vector2df(1000.f, 1000.f);
    hintSettings.lifetimeRange = core::vector2df(0.f, 0.f);
    hintSettings.burstsPerSecond = 2147483647;
    hint->setSettings(hintSettings);
    // The proof is mainly that this call comes back: dead particles never fill the array, so a
    // loop that waited for it to be full would go through every burst due.
    hint->onTimer(30);
    EXPECT_EQ(0u, hint->getParticleCount());
}

// ---- Timelines --------------------------------------------------------------------

TEST(ParticleTimelines, KeysHoldAreFollowedAlongTheirLinesAndPassedOneAnUpdate)
{
    // Without keys a track rests at 1, which leaves whatever it multiplies as it was.
    const TParticleTimeline none;
    SParticleTrack track = startTrack(none);
    advanceTrack(none, 0.5f, track);
    EXPECT_EQ(1.f, track.value);

    const TParticleTimeline single = {{0.3f, 4.f}};
    // One key has no line to follow, so its value holds for the whole life, before its own age of
    // 0.3 as well as after.
    track = startTrack(single);
    for (f32 age : {0.f, 0.3f, 0.9f}) {
        advanceTrack(single, age, track);
        EXPECT_EQ(4.f, track.value) << age;
    }

    // From the first update on the line through the first two keys, also
    // before the first key's T.
    const TParticleTimeline late = {{0.2f, 1.f}, {0.6f, 3.f}};
    // A new track shows its first key's value, 1. The line through (0.2, 1) and (0.6, 3) rises by
    // 5 per unit of age, so carried back to age 0 it gives 1 - 0.2 x 5 = 0, and at 0.4 it gives 2.
    track = startTrack(late);
    EXPECT_EQ(1.f, track.value);
    advanceTrack(late, 0.f, track);
    EXPECT_NEAR(0.f, track.value, 1e-6);
    advanceTrack(late, 0.4f, track);
    EXPECT_FLOAT_EQ(2.f, track.value);
    advanceTrack(late, 0.6f, track);
    EXPECT_EQ(3.f, track.value);
    advanceTrack(late, 0.9f, track);
    EXPECT_EQ(3.f, track.value) << "past the last key";

    // An update that reaches two keys passes only the first.
    const TParticleTimeline quick = {{0.f, 0.f}, {0.1f, 5.f}, {0.2f, 7.f}, {1.f, 9.f}};
    // At age 0.5 both 0.1 and 0.2 are already behind, yet the first update stops at the value 5
    // and leaves nextKey at 2. The second update, at the same age, moves on to 7.
    track = startTrack(quick);
    advanceTrack(quick, 0.5f, track);
    EXPECT_EQ(5.f, track.value);
    EXPECT_EQ(2u, track.nextKey);
    advanceTrack(quick, 0.5f, track);
    EXPECT_EQ(7.f, track.value);
    advanceTrack(quick, 0.6f, track);
    EXPECT_FLOAT_EQ(8.f, track.value) << "halfway from (0.2, 7) to (1, 9)";
}

// The weather's tracks keep only the key they head for; their value, taken
// when a quad is built, is the one the full track holds after the same
// updates, bit for bit.
TEST(ParticleTimelines, AKeyTrackGivesTheFullTracksValueAfterEveryUpdate)
{
    // Covers no key, one key, a late first key, keys close together, two of equal age, a flat
    // stretch and a plain slope.
    const TParticleTimeline timelines[] = {
        {},
        {{0.3f, 4.f}},
        {{0.2f, 1.f}, {0.6f, 3.f}},
        {{0.f, 0.f}, {0.1f, 5.f}, {0.2f, 7.f}, {1.f, 9.f}},
        {{0.5f, 0.25f}, {0.5f, 0.75f}, {1.f, 0.f}},
        {{0.f, 0.f}, {0.15f, 0.8f}, {0.8f, 0.8f}, {1.f, 0.f}},
        {{0.f, 0.8f}, {1.f, 1.2f}},
    };
    // Steps of a rain drop's 30 ms, and longer ones that pass several keys.
    const f32 steps[] = {0.f, 0.031f, 0.0429f, 0.25f, 0.004f, 0.6f, 0.03f, 0.2f};
    for (size_t t = 0; t < std::size(timelines); ++t) {
        // The rate stretches the steps so that ages meet the keys in different places. At rate 1
        // the fourth update goes from 0.0739 to 0.3239, past both 0.1 and 0.2, and both kinds of
        // track have to stop at the first.
        for (f32 rate : {1.f, 1.3333f, 0.47f}) {
            const TParticleTimeline& timeline = timelines[t];
            SParticleTrack full = startTrack(timeline);
            SParticleKeyTrack keys = startKeyTrack(timeline);
            f32 age = 0.f;
            ASSERT_EQ(full.value, trackValue(timeline, age, keys)) << t;
            for (int update = 0; update < 40 && age < 1.f; ++update) {
                // The first step is 0, an update in which no time passes. The steps repeat after
                // eight, and the last update may carry the age beyond 1, so the end of life is
                // compared as well.
                age += steps[update % std::size(steps)] * rate;
                advanceTrack(timeline, age, full);
                advanceKeyTrack(timeline, age, keys);
                ASSERT_EQ(full.nextKey, keys.nextKey) << t << " at " << age;
                const f32 value = trackValue(timeline, age, keys);
                // Bytes are compared because == would let 0 and -0 pass as equal, and two equal
                // NaNs as different.
                ASSERT_EQ(0, std::memcmp(&full.value, &value, sizeof value))
                    << "timeline " << t << " at " << age << ": " << full.value << " against " << value;
            }
        }
    }
}

TEST_F(ParticleStage, KeysOfEqualAgeGiveTheLaterValueAndNoNaN)
{
    // The line between two keys of one age would divide by 0.5 - 0.5. Even at age 0.2, before both
    // keys, the later value is given instead.
    const TParticleTimeline equal = {{0.5f, 0.25f}, {0.5f, 0.75f}};
    SParticleTrack track = startTrack(equal);
    advanceTrack(equal, 0.2f, track);
    EXPECT_EQ(0.75f, track.value);

    CSharedRef<GWeatherParticlesNode> weather = place<GWeatherParticlesNode>();
    weather->setConfigurationFilename(particleFixture("EqualT.xml").c_str());
    SWeatherSettings settings = weather->getSettings();
    ASSERT_EQ(3u, settings.alpha.size());
    // The file supplies the tracks. The rate is set here so that the opening burst has 50
    // particles to follow.
    settings.particlesPerSecond = 100;
    weather->setSettings(settings);
    weather->setAtlasTexture(texture.get());
    show();
    // 33 ticks are 990 ms. Each living particle is looked at after every tick, since a NaN could
    // show up in the single update that crosses the equal keys.
    for (int tick = 0; tick < 33; ++tick) {
        step();
        for (const SWeatherParticle& p : weather->getParticles())
            ASSERT_FALSE(std::isnan(weather->alphaOf(p))) << tick;
    }
    // The burst's particles are past the keys at 0.5 now: the later 0.75 was
    // passed first, then the line toward (1, 0).
    const SWeatherParticle& oldest = weather->getParticles()[0];
    // On the line from (0.5, 0.75) to (1, 0) the value is 0.75 x (1 - age) / 0.5; age 0.75, for
    // example, gives 0.375. The wide tolerance leaves room for an update that stopped at a key.
    EXPECT_NEAR(0.75f * (1.f - oldest.age) / 0.5f, weather->alphaOf(oldest), 0.05f);
}

// ---- Life cycle and drawing -------------------------------------------------------

TEST_F(ParticleStage, DisabledParticlesLiveOutThenTheTimerStopsAndNothingIsDrawn)
{
    CSharedRef<GWeatherParticlesNode> weather = place<GWeatherParticlesNode>();
    SWeatherSettings settings = stillWeather(100);
    // 290 ms is no multiple of the 30 ms tick: nine ticks are 270 ms and a particle still lives,
    // ten are 300 ms and it is gone.
    settings.lifetimeRange = core::vector2df(290.f, 290.f);
    weather->setSettings(settings);
    weather->setAtlasTexture(texture.get());
    show();
    step();
    ASSERT_EQ(53u, weather->getParticleCount()) << "the burst and a tick's three";

    // Taken before the change, as the checks ask whether the number moved, not what it is.
    u64 version = weather->getDrawnVersion();
    weather->setEnabled(false);
    EXPECT_NE(version, weather->getDrawnVersion()) << "Enabled marks the frame";
    // Re-enabling on the running timer drops nothing in flight.
    weather->setEnabled(true);
    // The timer was never taken off the clock between the two calls, so this registration does not
    // count as a start and adds no burst to the 53.
    show();
    EXPECT_EQ(53u, weather->getParticleCount());
    weather->setEnabled(false);

    u32 ticks = 0;
    // Runs until the node leaves the clock. The limit of 100 ends the loop if the timer never
    // stops, and the checks after it then report that.
    while (weather->getManager() && ticks < 100) {
        version = weather->getDrawnVersion();
        // Read before the step, because the tick in which the last particles die must still mark
        // the frame; otherwise their quads would stay on the screen.
        const bool hadParticles = weather->getParticleCount() > 0;
        step();
        ++ticks;
        if (hadParticles) {
            EXPECT_NE(version, weather->getDrawnVersion()) << "a tick with particles marks the frame";
        }
    }
    EXPECT_EQ(nullptr, weather->getManager());
    EXPECT_EQ(0u, weather->getParticleCount());
    EXPECT_EQ(10u, ticks) << "the youngest die in the tenth tick, which stops the timer";
    EXPECT_EQ(0u, show().size());
    test::CRecordingBatch batch;
    weather->renderWith(&batch);
    EXPECT_TRUE(batch.meshes.empty());

    // Enabled again after the timer stopped: an empty start with a new burst.
    weather->setEnabled(true);
    show();
    EXPECT_EQ(clock.get(), weather->getManager());
    EXPECT_EQ(50u, weather->getParticleCount());
    for (const SWeatherParticle& p : weather->getParticles())
        EXPECT_EQ(0.f, p.age);
}

TEST_F(ParticleStage, AnEnabledNodeWithoutParticlesKeepsItsTimerAndOneWithoutTextureStops)
{
    CSharedRef<GWeatherParticlesNode> weather = place<GWeatherParticlesNode>();
    weather->setAtlasTexture(texture.get()); // PPS 0: nothing ever flies
    show();
    step(5);
    EXPECT_EQ(clock.get(), weather->getManager());
    const u64 version = weather->getDrawnVersion();
    // Taking the texture away does not stop the timer by itself. The node notices at its next tick
    // and leaves the clock then, hence the step before the check.
    weather->setAtlasTexture(nullptr);
    EXPECT_NE(version, weather->getDrawnVersion()) << "a texture change marks the frame";
    step();
    EXPECT_EQ(nullptr, weather->getManager());

    CSharedRef<GHOHintParticlesNode> hint = place<GHOHintParticlesNode>();
    show();
    EXPECT_EQ(nullptr, hint->getManager()) << "nothing starts without a texture";
}

TEST_F(ParticleStage, EachParticleIsOneQuadInScreenSpaceAndTheNodeOneDraw)
{
    CSharedRef<BaseNode> parent(new BaseNode(CContentKey(), root.get(), nullptr));
    parent->setPosition({100.f, 200.f, 0.f});
    // Built by hand because place hangs nodes under root, and this one needs a moved parent to
    // show that the quads follow it.
    CSharedRef<GWeatherParticlesNode> weather(new GWeatherParticlesNode(CContentKey(manager.get(), ""), parent.get(), nullptr));
    weather->setPosition({0.f, 0.f, 5.f});
    weather->setTintColor(video::SColor(128, 255, 255, 255));
    // 10 a second make 5 particles in the opening half second. Five quads of two triangles give 10
    // primitives, 20 vertices and 30 indices.
    SWeatherSettings settings = stillWeather(10);
    settings.scaleY = {{0.f, 2.f}};
    settings.alpha = {{0.f, 0.5f}};
    weather->setSettings(settings);
    weather->setAtlasTexture(texture.get());
    show();
    // The first registration sets the node going; the list examined is that of the second, with
    // particles already there.
    const RenderList drawn = show();
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(weather.get(), drawn[0].node);
    EXPECT_EQ(5.f, drawn[0].depth);

    test::CRecordingBatch batch;
    weather->renderWith(&batch);
    EXPECT_EQ(1u, batch.flushes) << "what was queued before is drawn first";
    ASSERT_EQ(1u, batch.meshes.size());
    const test::SRecordedMesh& mesh = batch.meshes[0];
    EXPECT_EQ(irr::scene::EPT_TRIANGLES, mesh.primitiveType);
    ASSERT_EQ(5u, weather->getParticleCount());
    EXPECT_EQ(10u, mesh.primitiveCount);
    ASSERT_EQ(20u, mesh.vertices.size());
    // The index list may be longer than this draw uses, so at least 30 are asked for and the first
    // 30 checked.
    ASSERT_GE(mesh.indices.size(), 30u);
    // Two triangles share the corners 0 and 2. Quad n adds 4 x n to each number, so the second
    // quad begins with 4, 5, 6.
    const u16 pattern[] = {0, 1, 2, 0, 2, 3};
    for (u32 i = 0; i < 30; ++i)
        EXPECT_EQ(4 * (i / 6) + pattern[i % 6], mesh.indices[i]) << i;
    // Frame 32 x 16, ScaleY 2: the quad's corners around (50, -20), moved by
    // the parent, in the frame's coordinates, white at 0.5 x the node's 128.
    const f32 corners[4][2] = {{134.f, 164.f}, {166.f, 164.f}, {166.f, 196.f}, {134.f, 196.f}};
    const f32 uv[4][2] = {{0.f, 0.f}, {0.5f, 0.f}, {0.5f, 0.5f}, {0.f, 0.5f}};
    for (u32 c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_FLOAT_EQ(corners[c][0], mesh.vertices[c].Pos.X);
        EXPECT_FLOAT_EQ(corners[c][1], mesh.vertices[c].Pos.Y);
        EXPECT_EQ(uv[c][0], mesh.vertices[c].TCoords.X);
        EXPECT_EQ(uv[c][1], mesh.vertices[c].TCoords.Y);
        // In whole numbers 128 x 128 / 255 is 64: half opacity counts as 128 and is multiplied by
        // the node's own 128.
        EXPECT_EQ(video::SColor(128 * 128 / 255, 255, 255, 255).color, mesh.vertices[c].Color.color);
    }
    EXPECT_EQ(texture->getTextureContent()->getTexture(), mesh.material.getTexture(0));

    // The particles keep their own places when the node moves; the quads follow.
    parent->setPosition({0.f, 0.f, 0.f});
    show();
    weather->renderWith(&batch);
    // With the parent back at the origin the centre is x 50 again, less 16. The batch still holds
    // the first draw, so the new mesh is the last one.
    EXPECT_FLOAT_EQ(34.f, batch.meshes.back().vertices[0].Pos.X);
}

TEST_F(ParticleStage, TheWobbleMovesTheQuadAlongTheNormalAndTheRotationTurnsIt)
{
    CSharedRef<GWeatherParticlesNode> weather = place<GWeatherParticlesNode>();
    SWeatherSettings settings = stillWeather(100);
    settings.wobbleRange = core::vector2df(10.f, 10.f);
    settings.wobblePeriodRange = core::vector2df(400.f, 400.f);
    // 1000 degrees a second over one 30 ms step turn a particle by 30 degrees, from the 0 of one
    // that falls straight down.
    settings.angularVelocityRange = core::vector2df(1000.f, 1000.f);
    settings.speedRange = core::vector2df(100.f, 100.f);
    weather->setSettings(settings);
    weather->setAtlasTexture(texture.get());
    show();
    step();
    const SWeatherParticle p = weather->getParticles()[0];
    ASSERT_EQ(400, p.period);
    EXPECT_TRUE(p.phase >= 0 && p.phase <= 400);
    EXPECT_NEAR(30.f, p.rotation, 1e-3);

    const std::vector<video::S3DVertex> v = drawnVertices(*weather);
    ASSERT_EQ(4 * weather->getParticleCount(), v.size());
    // The phase becomes an angle in whole degrees, 90 ahead: phase 0 gives the sine of 90 and the
    // full shift of 10, phase 100 of 400 the sine of 180 and no shift.
    const f32 wobble = 10.f * sineOfDegrees(static_cast<s32>(p.phase * 360 / 400) + 90);
    const core::vector2df centre = p.position + p.normal * wobble;
    // Corners 0 and 2 lie opposite each other, so their midpoint is the quad's centre whatever its
    // rotation.
    EXPECT_NEAR(centre.X, (v[0].Pos.X + v[2].Pos.X) / 2.f, 1e-3);
    EXPECT_NEAR(centre.Y, (v[0].Pos.Y + v[2].Pos.Y) / 2.f, 1e-3);
    core::vector2df corner(-16.f, -8.f);
    // The turn is made in whole degrees, so the expected corner, the upper left of a 32 x 16
    // frame, must drop the fraction too.
    rotateByDegrees(corner, static_cast<s32>(p.rotation));
    EXPECT_NEAR(centre.X + corner.X, v[0].Pos.X, 1e-3);
    EXPECT_NEAR(centre.Y + corner.Y, v[0].Pos.Y, 1e-3);
}

// The quads keep what does not change between draws (coordinates, normals,
// positions): a new frame still reaches every quad, old and new, and a timer
// step moves the drawn quads.
TEST_F(ParticleStage, ANewFrameReachesEveryQuadAndATimerStepMovesTheDrawnOnes)
{
    CSharedRef<GWeatherParticlesNode> weather = place<GWeatherParticlesNode>();
    SWeatherSettings settings = stillWeather(100);
    settings.speedRange = core::vector2df(100.f, 100.f);
    weather->setSettings(settings);
    weather->setAtlasTexture(texture.get());
    show();
    step(2);
    // Corners run upper left, upper right, lower right, lower left, and i % 4 picks the one meant.
    // An ASSERT in here leaves the lambda alone, not the test, and needs it to return nothing.
    const auto expectFrame = [](const std::vector<video::S3DVertex>& v, const core::rectf& frame) {
        const f32 uv[4][2] = {{frame.UpperLeftCorner.X, frame.UpperLeftCorner.Y},
                              {frame.LowerRightCorner.X, frame.UpperLeftCorner.Y},
                              {frame.LowerRightCorner.X, frame.LowerRightCorner.Y},
                              {frame.UpperLeftCorner.X, frame.LowerRightCorner.Y}};
        for (u32 i = 0; i < v.size(); ++i) {
            ASSERT_EQ(uv[i % 4][0], v[i].TCoords.X) << i;
            ASSERT_EQ(uv[i % 4][1], v[i].TCoords.Y) << i;
            ASSERT_EQ(core::vector3df(0.f, 0.f, -1.f), v[i].Normal) << i;
        }
    };
    const u32 before = weather->getParticleCount();
    ASSERT_GT(before, 0u);

    // Same picture, other quarter: the texture content does not change, so the coordinates alone
    // have to tell the two frames apart.
    CSharedRef<AtlasTexture> other(new AtlasTexture(CContentKey(manager.get(), "p.png"), texture->getTextureContent(),
                                                    core::rectf(0.5f, 0.5f, 1.f, 1.f), {0, 0}, {0, 0}));
    weather->setAtlasTexture(other.get());
    const std::vector<video::S3DVertex> swapped = drawnVertices(*weather);
    ASSERT_EQ(4 * before, swapped.size());
    expectFrame(swapped, other->getUvRect());
    EXPECT_EQ(swapped[0].Pos, drawnVertices(*weather)[0].Pos) << "no timer step, no move";

    step(2);
    // Two more ticks bring six new particles. Their quads are written for the first time under the
    // new frame, while the older ones were rewritten by the swap.
    ASSERT_GT(weather->getParticleCount(), before);
    const std::vector<video::S3DVertex> grown = drawnVertices(*weather);
    expectFrame(grown, other->getUvRect());
    // At 100 units a second the first particle falls 6 units in the 60 ms between the two draws.
    EXPECT_NE(swapped[0].Pos, grown[0].Pos) << "the first particle fell";
}

// ---- Hint bursts ------------------------------------------------------------------

TEST_F(ParticleStage, AHintBurstSpacesItsParticlesEvenlyAroundTheRingFlyingOutward)
{
    // The node stands at (300, 300), yet positions are checked around 0: hint particles are kept
    // relative to their node.
    CSharedRef<GHOHintParticlesNode> hint = place<GHOHintParticlesNode>({300.f, 300.f, 0.f});
    SHintSettings settings;
    settings.radiusXRange = core::vector2df(20.f, 40.f);
    settings.radiusYRange = core::vector2df(10.f, 10.f);
    // The drawn density is cut to a whole number, so anything from 8 to 8.9 makes eight particles.
    settings.densityRange = core::vector2df(8.f, 8.9f);
    settings.speedRange = core::vector2df(5.f, 5.f);
    settings.lifetimeRange = core::vector2df(1000.f, 1000.f);
    settings.burstsPerSecond = 2; // one burst in the first 500 ms
    hint->setSettings(settings);
    hint->setAtlasTexture(texture.get());
    show();
    ASSERT_EQ(8u, hint->getParticleCount());
    // Each on an ellipse (rx cos, 10 sin) with its own rx of 20 to 40.
    std::vector<f32> radii;
    for (const SHintParticle& p : hint->getParticles()) {
        // y / 10 is the sine of the particle's ring angle, and the cosine follows from it.
        // Rounding can push the square slightly above 1, and without max the root would then be
        // NaN.
        const f64 cosine = std::sqrt(std::max(0.0, 1.0 - (p.position.Y / 10.0) * (p.position.Y / 10.0)));
        // Close to the top and bottom of the ring the cosine is small, and dividing by it would
        // magnify the rounding error in x. At 45 degrees apart at most two of the eight fall
        // there, so at least six radii remain.
        if (cosine > 0.3) {
            const f32 rx = static_cast<f32>(std::fabs(p.position.X) / cosine);
            EXPECT_TRUE(rx >= 20.f - 1e-2f && rx <= 40.f + 1e-2f) << rx;
            radii.push_back(rx);
        }
        const core::vector2df out = core::vector2df(p.position).normalize() * 5.f;
        EXPECT_NEAR(out.X, p.velocity.X, 1e-4);
        EXPECT_NEAR(out.Y, p.velocity.Y, 1e-4);
        EXPECT_EQ(0.f, p.rotation);
        EXPECT_EQ(1.f, p.scale.value);
    }
    ASSERT_GE(radii.size(), 2u);
    EXPECT_NE(radii.front(), radii.back()) << "the radii are drawn for each particle";

    // With equal radii the ring's angles are 2 pi / n apart.
    settings.radiusXRange = core::vector2df(10.f, 10.f);
    settings.densityRange = core::vector2df(6.f, 6.f);
    hint->setSettings(settings);
    // The second ring needs an empty node. Changing the settings keeps the old particles, so the
    // node is switched off until they have lived their 1000 ms and the timer has stopped; enabling
    // it then starts with a new burst.
    hint->setEnabled(false);
    for (int tick = 0; tick < 100 && hint->getManager(); ++tick)
        step();
    ASSERT_EQ(nullptr, hint->getManager()) << "the first ring lived out";
    hint->setEnabled(true);
    show();
    ASSERT_EQ(6u, hint->getParticleCount());
    for (u32 i = 0; i < 6; ++i) {
        const core::vector2df a = hint->getParticles()[i].position;
        // The remainder closes the ring, comparing the sixth particle with the first.
        const core::vector2df b = hint->getParticles()[(i + 1) % 6].position;
        EXPECT_NEAR(10.f, a.getLength(), 1e-3);
        // Both vectors are 10 long, so the dot product over 100 is the cosine: 50 / 100 for the
        // expected 60 degrees. The clamp keeps a rounded 1.0000001 from giving NaN in acos.
        const f64 between = std::acos(std::clamp(a.dotProduct(b) / 100.0, -1.0, 1.0));
        EXPECT_NEAR(2.0 * core::PI64 / 6.0, between, 1e-3) << i;
    }

    // At the centre no particle moves.
    settings.radiusXRange = core::vector2df(0.f, 0.f);
    settings.radiusYRange = core::vector2df(0.f, 0.f);
    hint->setSettings(settings);
    // At two bursts a second 500 ms bring exactly one. The earlier ring is still alive but flies
    // outward from radius 10, so just the six new particles are at length 0.
    hint->onTimer(500);
    u32 atCentre = 0;
    for (const SHintParticle& p : hint->getParticles()) {
        if (p.position.getLength() == 0.f) {
            ++atCentre;
            // A zero vector has no direction to fly in. The velocity has to come out as zero and
            // not as NaN from a division by the length.
            EXPECT_EQ(core::vector2df(0.f, 0.f), p.velocity);
        }
    }
    EXPECT_EQ(6u, atCentre);
}

TEST_F(ParticleStage, HintParticlesSpinByTheirTimelineAndScaleBothSidesAlike)
{
    CSharedRef<GHOHintParticlesNode> hint = place<GHOHintParticlesNode>();
    SHintSettings settings;
    settings.radiusXRange = core::vector2df(10.f, 10.f);
    settings.radiusYRange = core::vector2df(10.f, 10.f);
    settings.densityRange = core::vector2df(4.f, 4.f);
    settings.lifetimeRange = core::vector2df(1000.f, 1000.f);
    settings.burstsPerSecond = 2;
    settings.angularVelocity = {{0.f, 100.f}};
    settings.scale = {{0.f, 2.f}};
    hint->setSettings(settings);
    hint->setAtlasTexture(texture.get());
    show();
    // Switched off after its first burst so that no further one joins during the ten steps; four
    // particles make the 16 vertices expected below.
    hint->setEnabled(false);
    step(10);
    const SHintParticle& p = hint->getParticles()[0];
    // 100 degrees a second over 300 ms. The single key holds for the whole life, so the spin is
    // even.
    EXPECT_NEAR(30.f, p.rotation, 1e-3);
    const std::vector<video::S3DVertex> v = drawnVertices(*hint);
    ASSERT_EQ(16u, v.size());
    // Scale 2 of 32 x 16: a 64 x 32 quad, turned by 30 degrees.
    EXPECT_NEAR(64.f, (core::vector2df(v[1].Pos.X, v[1].Pos.Y) - core::vector2df(v[0].Pos.X, v[0].Pos.Y)).getLength(), 1e-2);
    EXPECT_NEAR(32.f, (core::vector2df(v[2].Pos.X, v[2].Pos.Y) - core::vector2df(v[1].Pos.X, v[1].Pos.Y)).getLength(), 1e-2);
}

// ---- Classes and properties -------------------------------------------------------

TEST_F(ParticleStage, TheClassesWriteTheirThreePropertiesAsSetAndCopiesStartEmpty)
{
    CSharedRef<GWeatherParticlesNode> weather = place<GWeatherParticlesNode>();
    CSharedRef<GHOHintParticlesNode> hint = place<GHOHintParticlesNode>();
    EXPECT_EQ(1149, weather->getType());
    EXPECT_EQ(1147, hint->getType());
    EXPECT_TRUE(weather->isKindOf(1149) && weather->isKindOf(0) && !weather->isKindOf(1147));
    EXPECT_TRUE(hint->isKindOf(1147) && hint->isKindOf(0) && !hint->isKindOf(1149));
    EXPECT_EQ(30u, weather->getPeriodMs());
    EXPECT_EQ(2048u, weather->getCapacity());
    EXPECT_EQ(4096u, hint->getCapacity());

    CSharedRef<CProperties> plain(new CProperties());
    weather->getProperties(plain.get());
    // indexOf answers with a negative number for a key that is not in the list, so below 0 means
    // the node wrote nothing under it.
    for (const char* key : {"ConfigurationFilename", "Enabled", "AtlasTexture"})
        EXPECT_LT(plain->indexOf(key), 0) << key;

    CSharedRef<CProperties> input(new CProperties(manager.get()));
    input->addString("ConfigurationFilename", particleFixture("Weather.xml").c_str());
    input->addBool("Enabled", false);
    input->addAtlasTexture("AtlasTexture", texture.get(), manager.get());
    // Setting the filename through the properties reads the file as well, which is why the rate of
    // 120 is there right afterwards.
    weather->setProperties(input.get());
    EXPECT_EQ(120, weather->getSettings().particlesPerSecond);
    EXPECT_FALSE(weather->isEnabled());
    EXPECT_EQ(texture.get(), weather->getAtlasTexture());
    // Filled from the node and not from input, so the values have gone through the node's own
    // members before they are compared.
    CSharedRef<CProperties> written(new CProperties(manager.get()));
    weather->getProperties(written.get());
    EXPECT_EQ(particleFixture("Weather.xml"), written->getString("ConfigurationFilename").c_str());
    EXPECT_FALSE(written->getBool("Enabled"));
    EXPECT_GE(written->indexOf("AtlasTexture"), 0);

    // A copy carries the settings, not the particles nor the file's reading.
    weather->setEnabled(true);
    show();
    ASSERT_GT(weather->getParticleCount(), 0u);
    CSharedRef<BaseNode> copy(weather->clone(nullptr, nullptr));
    // nodeCast gives null for a node of another class, so this also checks that clone made the
    // same kind of node.
    GWeatherParticlesNode* copied = nodeCast<GWeatherParticlesNode>(copy.get());
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(0u, copied->getParticleCount());
    EXPECT_EQ(weather->getConfigurationFilename(), copied->getConfigurationFilename());
    EXPECT_EQ(texture.get(), copied->getAtlasTexture());
    EXPECT_EQ(3u, copied->getSettings().alpha.size());
    EXPECT_EQ(core::vector2df(1.f, 2.f), copied->getSettings().accelerationRange);
    EXPECT_TRUE(copied->isEnabled());

    hint->setConfigurationFilename(particleFixture("Hint.xml").c_str());
    // The weather copy was made from an enabled node. This one is made from a disabled node, so a
    // copy that simply started with the default would be noticed.
    hint->setEnabled(false);
    CSharedRef<BaseNode> hintCopy(hint->clone(nullptr, nullptr));
    const GHOHintParticlesNode* copiedHint = nodeCast<GHOHintParticlesNode>(hintCopy.get());
    ASSERT_NE(nullptr, copiedHint);
    EXPECT_EQ(4, copiedHint->getSettings().burstsPerSecond);
    EXPECT_FALSE(copiedHint->isEnabled());
}

} // namespace
} // namespace quorvane

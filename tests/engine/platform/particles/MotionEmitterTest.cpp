/*
 * Drives the emission shared by moving emitters: elapsed time is added up, turned into a number of
 * particles by the rate, and each new particle gets its start values and its changes per second.
 * The tests call onTimer directly or through a timers manager, then look at the particle array and
 * the time left over. The test of the draw order relies on a copy of the shared random generator
 * taken just before the emission.
 */
#include "engine/platform/particles/MotionEmitter.h"

#include "engine/core/CSharedRef.h"
#include "engine/core/CTimersManager.h"
#include "engine/platform/particles/CParticleArray.h"
#include "engine/platform/particles/PointEmitter.h"
#include "tests/engine/platform/particles/EmitterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvado;
using corvado::testing::replayRandom;
using corvado::testing::vec;

namespace {

// The shared emission, seen through a PointEmitter whose RadiusRange is (0, 0),
// so that it draws nothing for the offset; every range fixed unless a test sets it.
class MotionEmitterTest : public ::testing::Test {
protected:
    MotionEmitterTest() : particles(50), emitter(new PointEmitter(CContentKey()))
    {
        // Equal bounds make the lifetime fixed and use no random draw; the default of 2000 to 3000
        // would vary.
        emitter->setLifeTimeRange(vec(2000, 2000));
        emitter->setParticles(&particles);
    }

    // Declared before the emitter, so it is destroyed after it; the emitter keeps a pointer to
    // this array.
    CParticleArray particles;
    CSharedRef<PointEmitter> emitter;
};

} // namespace

TEST_F(MotionEmitterTest, TenPerSecondEmitsOnTheFourthCallOfAThirtyMsClock)
{
    CSharedRef<CTimersManager> timers(new CTimersManager());
    emitter->setTimersManager(timers.get());
    for (int call = 1; call <= 3; ++call) {
        timers->update(30);
        EXPECT_EQ(0u, particles.size()) << "call " << call;
    }
    // At 10 per second one particle is due every 100 ms. Three calls give 90 ms, the fourth 120
    // ms, which yields one particle and leaves 20 ms.
    timers->update(30);
    EXPECT_EQ(1u, particles.size());
    EXPECT_FLOAT_EQ(20.f, emitter->getAccumulatedMs());
    // 10 per second keeps its pace over a longer run: 3 s bring 30 particles.
    for (int call = 0; call < 96; ++call)
        timers->update(30);
    // 4 + 96 calls of 30 ms are 3000 ms, or 30 intervals. Dropping the remainder at each emission
    // would give fewer.
    EXPECT_EQ(30u, particles.size());
    emitter->stopEmitting();
}

TEST_F(MotionEmitterTest, ElapsedTimeBeyondOneIntervalEmitsSeveral)
{
    emitter->setPPSRange(vec(100, 100));
    EXPECT_TRUE(emitter->onTimer(35));
    // The interval is 1000 / 100 = 10 ms, so 35 ms hold three intervals and 5 ms remain.
    EXPECT_EQ(3u, particles.size());
    EXPECT_NEAR(5.f, emitter->getAccumulatedMs(), 1e-4f);
}

TEST_F(MotionEmitterTest, FullArrayUsesUpTheTimeAndKeepsRunning)
{
    CParticleArray full(2);
    full.append(2);
    emitter->setParticles(&full);
    emitter->setPPSRange(vec(100, 100));
    // The 250 ms are worth 25 particles and none fits. Their time is spent all the same, so no
    // backlog bursts out once there is room.
    EXPECT_TRUE(emitter->onTimer(250));
    EXPECT_EQ(2u, full.size());
    EXPECT_NEAR(0.f, emitter->getAccumulatedMs(), 1e-3f);

    // Room for one of three: one is added, the time of all three is gone.
    full.removeAt(0);
    EXPECT_TRUE(emitter->onTimer(30));
    EXPECT_EQ(2u, full.size());
    EXPECT_NEAR(0.f, emitter->getAccumulatedMs(), 1e-3f);
}

TEST_F(MotionEmitterTest, RateOfZeroOrLessEmitsNothing)
{
    // Includes ranges with reversed bounds and one with NaN, which fails every ordinary comparison
    // and so must not slip past the check for a positive rate.
    const core::vector2df rates[] = {vec(-5, -5), vec(0, 0), vec(-10, 0), vec(0, -3),
                                     vec(std::numeric_limits<f32>::quiet_NaN(), 1)};
    for (const core::vector2df& rate : rates) {
        SCOPED_TRACE(::testing::Message() << rate.X << ", " << rate.Y);
        particles.clear();
        emitter->setPPSRange(rate);
        for (int call = 0; call < 100; ++call)
            EXPECT_TRUE(emitter->onTimer(30));
        EXPECT_EQ(0u, particles.size());
        EXPECT_EQ(0.f, emitter->getAccumulatedMs());
    }
    // Back at a positive rate, no burst for the time that went by meanwhile.
    emitter->setPPSRange(vec(10, 10));
    emitter->onTimer(30);
    // One call of 30 ms is short of the 100 ms interval. Had the 100 calls before been saved up,
    // 3000 ms would release 30 particles now.
    EXPECT_EQ(0u, particles.size());
}

TEST_F(MotionEmitterTest, EndlessRateFillsTheArrayOnly)
{
    // At 1e30 per second, 30 ms are worth about 3e28 particles, far beyond a u32. The count has to
    // be limited before it is converted, and the leftover time must stay a finite number.
    const f32 rates[] = {1e30f, std::numeric_limits<f32>::max()};
    for (f32 rate : rates) {
        SCOPED_TRACE(rate);
        particles.clear();
        emitter->setPPSRange(vec(rate, rate));
        EXPECT_TRUE(emitter->onTimer(30));
        EXPECT_EQ(particles.capacity(), particles.size());
        EXPECT_TRUE(std::isfinite(emitter->getAccumulatedMs()));
        EXPECT_GE(emitter->getAccumulatedMs(), 0.f);
    }
}

TEST_F(MotionEmitterTest, WithoutArrayTheCallbackLeavesItsManager)
{
    CSharedRef<CTimersManager> timers(new CTimersManager());
    emitter->setParticles(nullptr);
    emitter->setTimersManager(timers.get());
    // Without an array onTimer returns false, upon which the manager drops the emitter and its
    // reference to it.
    timers->update(30);
    EXPECT_EQ(nullptr, emitter->getManager());
    EXPECT_EQ(1, emitter->getReferenceCount());
    EXPECT_EQ(0.f, emitter->getAccumulatedMs());
}

TEST_F(MotionEmitterTest, ColourAndScaleRunFromStartToEndOverTheLifetime)
{
    emitter->setColorStart(video::SColor(0xFF000000u));
    emitter->setColorEnd(video::SColor(0x00000000u));
    emitter->setScaleRange(vec(1, 3));
    emitter->setEmitPosition(vec(100, 50));
    // Exactly one interval at the default rate, so one particle appears.
    emitter->onTimer(100);
    ASSERT_EQ(1u, particles.size());
    const Particle& p = particles[0];
    EXPECT_EQ(2000u, p.lifeTime);
    EXPECT_EQ(0u, p.age);
    EXPECT_FLOAT_EQ(1.f, p.a);
    // Changes are per second: alpha falls from 1 to 0 in 2 s, giving -0.5, and scale grows from 1
    // to 3, giving 1.
    EXPECT_FLOAT_EQ(-0.5f, p.da);
    EXPECT_EQ(0.f, p.r);
    EXPECT_EQ(0.f, p.dr);
    EXPECT_FLOAT_EQ(1.f, p.scale);
    EXPECT_FLOAT_EQ(1.f, p.scaleVelocity);
    EXPECT_EQ(100.f, p.x);
    EXPECT_EQ(50.f, p.y);
    EXPECT_EQ(0.f, p.angularAcceleration);
}

TEST_F(MotionEmitterTest, LifetimeOfZeroGivesFiniteChanges)
{
    emitter->setColorStart(video::SColor(0xFF102030u));
    emitter->setColorEnd(video::SColor(0x00FFFFFFu));
    emitter->setScaleRange(vec(1, 4));
    // Each of these ends as a whole lifetime of 0: the negative one is raised to it and 0.5 is cut
    // down. Dividing the colour and scale differences by it would give infinite changes.
    const core::vector2df lifetimes[] = {vec(0, 0), vec(-100, -100), vec(0.5f, 0.5f)};
    for (const core::vector2df& lifetime : lifetimes) {
        SCOPED_TRACE(lifetime.X);
        particles.clear();
        emitter->setLifeTimeRange(lifetime);
        emitter->onTimer(100);
        ASSERT_EQ(1u, particles.size());
        const Particle& p = particles[0];
        EXPECT_EQ(0u, p.lifeTime);
        for (f32 change : {p.dr, p.dg, p.db, p.da, p.scaleVelocity})
            EXPECT_EQ(0.f, change);
        EXPECT_FLOAT_EQ(1.f, p.a);
        EXPECT_FLOAT_EQ(1.f, p.scale);
    }
}

TEST_F(MotionEmitterTest, DrawsLifetimeThenTheSixMotionValuesInOrder)
{
    emitter->setLifeTimeRange(vec(1000, 3000));
    emitter->setVelocityXRange(vec(-10, 10));
    emitter->setVelocityYRange(vec(20, 30));
    emitter->setAccelerationXRange(vec(-1, -2));
    emitter->setAccelerationYRange(vec(5, 5)); // equal bounds: no draw
    emitter->setAngleRange(vec(0, 360));
    emitter->setAngVelocityRange(vec(-90, 90));
    emitter->setPPSRange(vec(20, 40));

    // Must come before onTimer: it seeds the shared generator and copies it, so both produce the
    // same sequence from here.
    CRandom replay = replayRandom(1234);
    ASSERT_TRUE(emitter->onTimer(100));
    // The rate is drawn once for the call, ahead of the particles' values. At 20 to 40 per second
    // the interval is 50 to 25 ms, so 100 ms bring 2 to 4 particles.
    const f32 rate = replay.nextFloatRange(20, 40);
    const u32 expectedCount = static_cast<u32>(std::floor(100.f / (1000.f / rate)));
    ASSERT_EQ(expectedCount, particles.size());
    ASSERT_GE(particles.size(), 2u);
    for (u32 i = 0; i < particles.size(); ++i) {
        SCOPED_TRACE(i);
        const Particle& p = particles[i];
        // The draws below must stay in this order, since one extra or swapped draw shifts every
        // later value.
        EXPECT_EQ(static_cast<u32>(replay.nextFloatRange(1000, 3000)), p.lifeTime);
        EXPECT_EQ(replay.nextFloatRange(-10, 10), p.vx);
        EXPECT_EQ(replay.nextFloatRange(20, 30), p.vy);
        EXPECT_EQ(replay.nextFloatRange(-1, -2), p.ax);
        EXPECT_EQ(5.f, p.ay);
        EXPECT_EQ(replay.nextFloatRange(0, 360), p.angle);
        EXPECT_EQ(replay.nextFloatRange(-90, 90), p.angularVelocity);
    }
    // Nothing else was drawn.
    EXPECT_EQ(replay.next(), CRandom::Instance().next());
}

TEST_F(MotionEmitterTest, CloneStartsWithoutArrayAndWithoutTime)
{
    emitter->setName("Smoke");
    emitter->setVelocityXRange(vec(1, 2));
    emitter->setColorEnd(video::SColor(0x80FF0000u));
    // 50 ms is half an interval: no particle yet, but time is stored that the clone must not
    // inherit.
    emitter->onTimer(50);
    ASSERT_GT(emitter->getAccumulatedMs(), 0.f);

    CSharedRef<IContent> made(emitter->clone());
    PointEmitter* copy = static_cast<PointEmitter*>(made.get());
    EXPECT_EQ(EMT_POINT_EMITTER, copy->getType());
    EXPECT_EQ(core::stringc("Smoke"), copy->getName());
    EXPECT_EQ(vec(1, 2), copy->getVelocityXRange());
    EXPECT_EQ(0x80FF0000u, copy->getColorEnd().color);
    EXPECT_EQ(nullptr, copy->getParticles());
    EXPECT_EQ(0.f, copy->getAccumulatedMs());
    // The copy has no array, so it asks to be taken off the schedule until it is given one.
    EXPECT_FALSE(copy->onTimer(30));
}

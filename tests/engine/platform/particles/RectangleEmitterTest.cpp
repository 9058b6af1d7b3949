/*
 * Checks where the rectangle emitter places its particles and how its two extra ranges travel
 * through bags, descriptor names and clones. The fixture connects an emitter to a particle array
 * at a fixed emit position, and the placement tests set the extents, run onTimer and measure
 * offsets from that position. One test repeats the random draws with a second generator and so
 * depends on the emitter's draw order.
 */
#include "engine/platform/particles/RectangleEmitter.h"

#include "engine/core/CSharedRef.h"
#include "engine/platform/particles/CParticleArray.h"
#include "tests/engine/platform/particles/EmitterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvado;
using corvado::testing::bagKeys;
using corvado::testing::replayRandom;
using corvado::testing::vec;

namespace {

class RectangleEmitterTest : public ::testing::Test {
protected:
    RectangleEmitterTest() : particles(500), emitter(new RectangleEmitter(CContentKey()))
    {
        emitter->setParticles(&particles);
        emitter->setEmitPosition(vec(300, 200));
        // Equal ends make the lifetime cost no draw in the replay below.
        emitter->setLifeTimeRange(vec(1000, 1000));
        emitter->setPPSRange(vec(1000, 1000));
    }

    // Declared before the emitter, which holds a bare pointer to it: members are destroyed in
    // reverse order, so the emitter's reference goes first.
    CParticleArray particles;
    CSharedRef<RectangleEmitter> emitter;
};

} // namespace

TEST_F(RectangleEmitterTest, IdentityAndDefaults)
{
    EXPECT_EQ(2, emitter->getType());
    EXPECT_TRUE(emitter->isKindOf(EMT_RECTANGLE_EMITTER));
    EXPECT_TRUE(emitter->isKindOf(EMT_BASE_EMITTER));
    EXPECT_FALSE(emitter->isKindOf(EMT_POINT_EMITTER));
    EXPECT_STREQ(L"RectangleEmitter", emitter->getTypeName());
    EXPECT_EQ(vec(0, 0), emitter->getXRange());
    EXPECT_EQ(vec(0, 0), emitter->getYRange());
}

TEST_F(RectangleEmitterTest, PositionsStayInsideTheRectangle)
{
    emitter->setXRange(vec(0, 50));
    emitter->setYRange(vec(0, 20));
    emitter->onTimer(500);
    ASSERT_EQ(500u, particles.size());
    // The ranges are distances from the centre: 0 to 50 covers -50 to 50. The flags ask for
    // particles beyond half the extent on the four sides, so a one-sided spread would fail.
    bool left = false, right = false, above = false, below = false;
    for (u32 i = 0; i < particles.size(); ++i) {
        SCOPED_TRACE(i);
        const f32 dx = particles[i].x - 300.f;
        const f32 dy = particles[i].y - 200.f;
        EXPECT_LE(std::fabs(dx), 50.f);
        EXPECT_LE(std::fabs(dy), 20.f);
        left |= dx < -25.f;
        right |= dx > 25.f;
        above |= dy < -10.f;
        below |= dy > 10.f;
    }
    EXPECT_TRUE(left && right && above && below);
}

TEST_F(RectangleEmitterTest, InnerExtentsLeaveAHole)
{
    emitter->setXRange(vec(30, 50));
    emitter->setYRange(vec(10, 20));
    emitter->onTimer(500);
    for (u32 i = 0; i < particles.size(); ++i) {
        SCOPED_TRACE(i);
        const f32 dx = std::fabs(particles[i].x - 300.f);
        const f32 dy = std::fabs(particles[i].y - 200.f);
        EXPECT_LE(dx, 50.f);
        EXPECT_LE(dy, 20.f);
        // One axis outside the hole is enough: (10, 15) passes through its y, while (10, 5) lies
        // inside and fails.
        EXPECT_TRUE(dx >= 30.f || dy >= 10.f) << dx << ", " << dy;
    }
}

TEST_F(RectangleEmitterTest, SideThenXThenYAreDrawnPerParticle)
{
    emitter->setXRange(vec(10, 50));
    emitter->setYRange(vec(5, 20));
    CRandom replay = replayRandom(99);
    emitter->onTimer(40);
    ASSERT_EQ(40u, particles.size());
    // Rows are the sides below, right, above and left, as x from, x to, y from, y to. Their order
    // must match the side number drawn, and the negative bands also start at the inner edge.
    const f32 bands[4][4] = {
        {-50, 50, 5, 20}, {10, 50, -20, 20}, {-50, 50, -5, -20}, {-10, -50, -20, 20},
    };
    for (u32 i = 0; i < particles.size(); ++i) {
        SCOPED_TRACE(i);
        const f32* band = bands[replay.next() % 4u];
        const f32 x = replay.nextFloatRange(band[0], band[1]);
        const f32 y = replay.nextFloatRange(band[2], band[3]);
        EXPECT_FLOAT_EQ(300.f + x, particles[i].x);
        EXPECT_FLOAT_EQ(200.f + y, particles[i].y);
    }
    EXPECT_EQ(replay.next(), CRandom::Instance().next());
}

TEST_F(RectangleEmitterTest, RangesThroughBagsAndNames)
{
    CSharedRef<CProperties> bag(new CProperties());
    emitter->getProperties(bag.get());
    // These two appear because the fixture moved them off their defaults.
    EXPECT_EQ((std::vector<std::string>{"PPSRange", "LifeTimeRange"}), bagKeys(*bag));

    emitter->setXRange(vec(1, 2));
    emitter->setYRange(vec(3, 4));
    emitter->setAngleRange(vec(5, 6));
    // The keys from the first call have to go, so that the list below comes from one call.
    bag->clear();
    emitter->getProperties(bag.get());
    EXPECT_EQ((std::vector<std::string>{"PPSRange", "LifeTimeRange", "XRange", "YRange", "AngleRange"}),
              bagKeys(*bag));

    CSharedRef<RectangleEmitter> copy(new RectangleEmitter(CContentKey()));
    copy->setProperties(bag.get());
    EXPECT_EQ(vec(1, 2), copy->getXRange());
    EXPECT_EQ(vec(3, 4), copy->getYRange());
    EXPECT_EQ(vec(5, 6), copy->getAngleRange());

    const CPropertyTable& table = copy->getPropertyTable();
    // One entry more than the point emitter's fifteen; the extents sit where RadiusRange does
    // there.
    ASSERT_EQ(16u, table.size());
    EXPECT_EQ(core::stringc("XRange"), table[3].name);
    EXPECT_EQ(core::stringc("YRange"), table[4].name);
    EXPECT_EQ(core::stringc("VelocityXRange"), table[5].name);
    EXPECT_TRUE(copy->setProperty("YRange", CPropertyDataVector2d::create(vec(7, 8))));
    EXPECT_EQ(vec(7, 8), copy->getYRange());

    CSharedRef<IContent> cloned(copy->clone());
    RectangleEmitter* twin = static_cast<RectangleEmitter*>(cloned.get());
    EXPECT_EQ(2, twin->getType());
    EXPECT_EQ(vec(1, 2), twin->getXRange());
    // The clone follows the later change by name, not the 3 to 4 that came from the bag.
    EXPECT_EQ(vec(7, 8), twin->getYRange());
    EXPECT_EQ(vec(5, 6), twin->getAngleRange());
}

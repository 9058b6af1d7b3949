/*
 * Checks the point emitter both as a set of settings and as a source of particles. Settings go in
 * through setters, property bags, descriptor names, copyFrom or clone and are read back through
 * the getters; setAll and expectAll work as a pair wherever a full set is moved. The last two
 * tests run onTimer into a CParticleArray and repeat its random draws with a second generator. The
 * repeat must follow the emitter's own order, so a change to what the emitter draws, or when, has
 * to be made there too.
 */
#include "engine/platform/particles/PointEmitter.h"

#include "engine/core/CPropertyDataColor.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/particles/CParticleArray.h"
#include "engine/platform/particles/RectangleEmitter.h"
#include "tests/engine/platform/particles/EmitterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvado;
using corvado::testing::bagKeys;
using corvado::testing::bagRange;
using corvado::testing::replayRandom;
using corvado::testing::vec;

namespace {

CSharedRef<PointEmitter> makePoint()
{
    return CSharedRef<PointEmitter>(new PointEmitter(CContentKey()));
}

// Every field away from its default.
void setAll(PointEmitter& emitter)
{
    emitter.setName("Smoke");
    emitter.setPPSRange(vec(5, 6));
    emitter.setLifeTimeRange(vec(700, 800));
    emitter.setRadiusRange(vec(1, 2));
    emitter.setVelocityXRange(vec(3, 4));
    emitter.setVelocityYRange(vec(5, 6));
    emitter.setAccelerationXRange(vec(7, 8));
    emitter.setAccelerationYRange(vec(9, 10));
    emitter.setAngleRange(vec(11, 12));
    emitter.setAngVelocityRange(vec(13, 14));
    emitter.setColorStart(video::SColor(0x11223344u));
    emitter.setColorEnd(video::SColor(0x55667788u));
    emitter.setColorVariation(0.25f);
    emitter.setScaleRange(vec(0.5f, 2));
    emitter.setScaleVariation(0.75f);
}

// Mirrors setAll value by value, so a field added or changed there needs the same edit here. Exact
// float comparison works because the values are only copied, not calculated.
void expectAll(const PointEmitter& emitter)
{
    EXPECT_EQ(core::stringc("Smoke"), emitter.getName());
    EXPECT_EQ(vec(5, 6), emitter.getPPSRange());
    EXPECT_EQ(vec(700, 800), emitter.getLifeTimeRange());
    EXPECT_EQ(vec(1, 2), emitter.getRadiusRange());
    EXPECT_EQ(vec(3, 4), emitter.getVelocityXRange());
    EXPECT_EQ(vec(5, 6), emitter.getVelocityYRange());
    EXPECT_EQ(vec(7, 8), emitter.getAccelerationXRange());
    EXPECT_EQ(vec(9, 10), emitter.getAccelerationYRange());
    EXPECT_EQ(vec(11, 12), emitter.getAngleRange());
    EXPECT_EQ(vec(13, 14), emitter.getAngVelocityRange());
    EXPECT_EQ(0x11223344u, emitter.getColorStart().color);
    EXPECT_EQ(0x55667788u, emitter.getColorEnd().color);
    EXPECT_EQ(0.25f, emitter.getColorVariation());
    EXPECT_EQ(vec(0.5f, 2), emitter.getScaleRange());
    EXPECT_EQ(0.75f, emitter.getScaleVariation());
}

} // namespace

TEST(PointEmitter, IdentityAndDefaults)
{
    auto emitter = makePoint();
    // The literal pins the number itself, so renumbering the enum would show up here.
    EXPECT_EQ(1, emitter->getType());
    EXPECT_TRUE(emitter->isKindOf(EMT_POINT_EMITTER));
    EXPECT_TRUE(emitter->isKindOf(EMT_BASE_EMITTER));
    EXPECT_FALSE(emitter->isKindOf(EMT_RECTANGLE_EMITTER));
    EXPECT_STREQ(L"PointEmitter", emitter->getTypeName());
    EXPECT_STREQ(L"PointEmitter", emitter->getClassName());
    EXPECT_EQ(vec(0, 0), emitter->getRadiusRange());
    EXPECT_EQ(vec(0, 0), emitter->getAngVelocityRange());
    EXPECT_EQ(0xFFFFFFFFu, emitter->getColorStart().color);
    EXPECT_EQ(0xFFFFFFFFu, emitter->getColorEnd().color);
    EXPECT_EQ(vec(1, 1), emitter->getScaleRange());
    EXPECT_EQ(0.f, emitter->getScaleVariation());
    EXPECT_EQ(vec(10, 10), emitter->getPPSRange());
}

TEST(PointEmitter, BagKeysInOrderAndRoundTrip)
{
    auto source = makePoint();
    CSharedRef<CProperties> empty(new CProperties());
    source->getProperties(empty.get());
    // Fields at their default are left out of the bag, so a fresh emitter writes nothing, not even
    // its name. That is why setAll must move the fields off their defaults before the full key
    // list can be expected.
    EXPECT_EQ(0u, empty->getCount());

    setAll(*source);
    CSharedRef<CProperties> bag(new CProperties());
    source->getProperties(bag.get());
    const std::vector<std::string> keys = {
        "Name",           "PPSRange",         "LifeTimeRange", "RadiusRange",    "VelocityXRange",
        "VelocityYRange", "AccelerationXRange", "AccelerationYRange", "AngleRange", "AngVelocityRange",
        "ColorStart",     "ColorEnd",         "ColorVariation", "ScaleRange",     "ScaleVariation",
    };
    EXPECT_EQ(keys, bagKeys(*bag));
    EXPECT_EQ(vec(7, 8), bagRange(*bag, "AccelerationXRange"));

    auto copy = makePoint();
    copy->setProperties(bag.get());
    expectAll(*copy);
}

TEST(PointEmitter, BagValuesOfAnotherTypeReadAsZero)
{
    auto emitter = makePoint();
    // Without this step RadiusRange and ScaleVariation would be zero from the start, and the
    // checks below couldn't tell a reset from an untouched field.
    setAll(*emitter);
    CSharedRef<CProperties> bag(new CProperties());
    bag->addFloat("RadiusRange", 3.f);
    bag->addVector2d("ColorStart", vec(1, 1));
    bag->addColor("ScaleVariation", video::SColor(0xFFFFFFFFu));
    bag->addFloat("AccelXRange", 3.f); // a descriptor name, not a bag key: ignored
    emitter->setProperties(bag.get());
    EXPECT_EQ(vec(0, 0), emitter->getRadiusRange());
    // A key that is present with the wrong type overwrites the field with zero; it restores
    // neither the old value nor the white default.
    EXPECT_EQ(0u, emitter->getColorStart().color);
    EXPECT_EQ(0.f, emitter->getScaleVariation());
    EXPECT_EQ(vec(7, 8), emitter->getAccelerationXRange());
    // VelocityXRange has no key in the bag, and a field without a key keeps its value.
    EXPECT_EQ(vec(3, 4), emitter->getVelocityXRange());
}

TEST(PointEmitter, PropertiesByDescriptorName)
{
    auto emitter = makePoint();
    std::vector<std::string> names;
    for (const SPropertyDescriptor& entry : emitter->getPropertyTable())
        names.push_back(entry.name.c_str());
    // Same order as the bag keys, but the two acceleration ranges go by shorter names here.
    // AccelXRange works with setProperty and AccelerationXRange in a bag, and the two can't be
    // swapped.
    const std::vector<std::string> expected = {
        "Name",       "PPSRange",         "LifeTimeRange", "RadiusRange", "VelocityXRange", "VelocityYRange",
        "AccelXRange", "AccelYRange",     "AngleRange",    "AngVelocityRange", "ColorStart", "ColorEnd",
        "ColorVariation", "ScaleRange",   "ScaleVariation",
    };
    EXPECT_EQ(expected, names);

    EXPECT_TRUE(emitter->setProperty("AccelXRange", CPropertyDataVector2d::create(vec(-3, 3))));
    EXPECT_EQ(vec(-3, 3), emitter->getAccelerationXRange());
    EXPECT_FALSE(emitter->setProperty("AccelerationXRange", CPropertyDataVector2d::create(vec(1, 1))));
    EXPECT_TRUE(emitter->setProperty("ColorEnd", CPropertyDataColor::create(video::SColor(0x12345678u))));
    EXPECT_EQ(0x12345678u, emitter->getColorEnd().color);
    EXPECT_TRUE(emitter->setProperty("ScaleVariation", CPropertyDataFloat::create(0.5f)));
    // Reads back by name as well, so the setter and getter behind one descriptor are shown to
    // reach the same field.
    EXPECT_EQ(0.5f, propertyCast<CPropertyDataFloat>(emitter->getProperty("ScaleVariation"))->getValue());
    EXPECT_TRUE(emitter->setProperty("RadiusRange", CPropertyDataVector2d::create(vec(4, 9))));
    EXPECT_EQ(vec(4, 9), propertyCast<CPropertyDataVector2d>(emitter->getProperty("RadiusRange"))->getValue());
    // The game writes a running emitter's rate by name.
    EXPECT_TRUE(emitter->setProperty("PPSRange", CPropertyDataVector2d::create(vec(40, 60))));
    EXPECT_EQ(vec(40, 60), emitter->getPPSRange());
}

TEST(PointEmitter, CopyFromTakesEveryFieldOfItsKindOnly)
{
    auto source = makePoint();
    setAll(*source);
    auto copy = makePoint();
    copy->copyFrom(source.get());
    expectAll(*copy);

    CSharedRef<IContent> cloned(source->clone());
    // Cloning must carry over the same full set as copyFrom, so both are held to expectAll.
    expectAll(*static_cast<PointEmitter*>(cloned.get()));

    // From another kind only the common settings come over.
    CSharedRef<RectangleEmitter> other(new RectangleEmitter(CContentKey()));
    other->setName("Rain");
    other->setVelocityXRange(vec(50, 60));
    copy->copyFrom(other.get());
    EXPECT_EQ(core::stringc("Rain"), copy->getName());
    // Both kinds have a VelocityXRange, yet the 50 to 60 of the rectangle emitter isn't taken
    // over: what counts is the emitter's kind, not a matching field name.
    EXPECT_EQ(vec(3, 4), copy->getVelocityXRange());
    copy->copyFrom(nullptr);
    EXPECT_EQ(core::stringc("Rain"), copy->getName());
}

TEST(PointEmitter, PositionsLieOnTheRadiusInWholeDegreeDirections)
{
    // 1000 particles per second over 400 ms make 400, exactly the size of the array.
    CParticleArray particles(400);
    auto emitter = makePoint();
    emitter->setParticles(&particles);
    emitter->setEmitPosition(vec(200, 100));
    emitter->setRadiusRange(vec(5, 20));
    emitter->setPPSRange(vec(1000, 1000));

    // Has to come before onTimer: the replay and the emitter's generator must start from the same
    // state for the draws below to match.
    CRandom replay = replayRandom(77);
    emitter->onTimer(400);
    ASSERT_EQ(400u, particles.size());
    for (u32 i = 0; i < particles.size(); ++i) {
        SCOPED_TRACE(i);
        const f32 dx = particles[i].x - 200.f;
        const f32 dy = particles[i].y - 100.f;
        const f32 distance = std::sqrt(dx * dx + dy * dy);
        // The small margin absorbs the float rounding left by the rotation and the square root.
        EXPECT_GE(distance, 5.f - 1e-3f);
        EXPECT_LE(distance, 20.f + 1e-3f);

        // The draws per particle come in a fixed order: distance, direction, lifetime. Rate,
        // velocities and the other ranges have equal ends here and cost no draw in the replay.
        const f32 d = replay.nextFloatRange(5, 20);
        const u32 k = replay.next() % 360u;
        core::vector2df expected(d, 0.f);
        // The start point lies at distance d on the x axis and is turned by k whole degrees; with
        // k at 0 it stays at (d, 0).
        rotateByDegrees(expected, static_cast<s32>(k));
        EXPECT_FLOAT_EQ(200.f + expected.X, particles[i].x);
        EXPECT_FLOAT_EQ(100.f + expected.Y, particles[i].y);
        // The value isn't needed, but the draw is: without it the next particle would be compared
        // with numbers shifted by one. The bounds are the default lifetime, which this test leaves
        // alone.
        replay.nextFloatRange(2000, 3000); // lifetime
    }
}

TEST(PointEmitter, ZeroRadiusStartsAtTheEmitPositionWithoutADirectionDraw)
{
    CParticleArray particles(10);
    auto emitter = makePoint();
    emitter->setParticles(&particles);
    emitter->setEmitPosition(vec(-3, 8));
    // 100 per second over 30 ms make 3 particles. The radius keeps its default of (0, 0).
    emitter->setPPSRange(vec(100, 100));

    CRandom replay = replayRandom(5);
    emitter->onTimer(30);
    ASSERT_EQ(3u, particles.size());
    for (u32 i = 0; i < particles.size(); ++i) {
        EXPECT_EQ(-3.f, particles[i].x);
        EXPECT_EQ(8.f, particles[i].y);
        // The only draw per particle is its lifetime.
        EXPECT_EQ(static_cast<u32>(replay.nextFloatRange(2000, 3000)), particles[i].lifeTime);
    }
    // Equal next numbers show that both generators have advanced by the same amount, so the
    // emitter made no hidden extra draw.
    EXPECT_EQ(replay.next(), CRandom::Instance().next());
}

#include "engine/core/CRandom.h"

#include "engine/core/CSharedRef.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace corvado;

namespace {

// The carry pair by hand, for the expected sequence.
struct CarryPair {
    u32 w, z;
    u32 next()
    {
        z = 36969u * (z & 0xFFFFu) + (z >> 16);
        w = 18000u * (w & 0xFFFFu) + (w >> 16);
        return (z << 16) + w;
    }
};

u32 temper(u32 y)
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    return y ^ (y >> 18);
}

} // namespace

// The instance is the one singleton: generators made beside it, on the heap
// or the stack, neither replace it nor draw from its words.
TEST(CRandom, OtherGeneratorsLeaveTheInstanceAlone)
{
    // The Twister restarts whole from a seed: a twin seeded alike foretells
    // the instance's draws.
    CRandom twin;
    twin.seed(42);
    CRandom& instance = CRandom::Instance();
    instance.seed(42);
    EXPECT_EQ(twin.nextMT(), instance.nextMT());
    {
        CSharedRef<CRandom> other(new CRandom);
        EXPECT_EQ(&instance, &CRandom::Instance());
        other->seed(7);
        other->nextMT();
        CRandom local;
        local.nextMT();
        EXPECT_EQ(&instance, &CRandom::Instance());
    }
    EXPECT_EQ(&instance, &CRandom::Instance());
    EXPECT_EQ(twin.nextMT(), CRandom::Instance().nextMT());
}

TEST(CRandom, FreshGeneratorStartsFromTheDefaultWords)
{
    CRandom r;
    CarryPair expected{0x29169588u, 0x38d4b27cu};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected.next(), r.next());
}

TEST(CRandom, SeedRestartsTheCarryPairFromTheSeed)
{
    CRandom r;
    CarryPair expected{0x29169588u, 0x38d4b27cu};
    EXPECT_EQ(expected.next(), r.next());
    r.seed(1234);
    expected.w = 1234;  // z goes on from where it was
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected.next(), r.next());
}

TEST(CRandom, SeedZeroStillVaries)
{
    CRandom r;
    r.seed(0);
    std::set<u32> small;
    for (int i = 0; i < 200; ++i)
        small.insert(r.nextRange(0, 4));
    EXPECT_EQ(4u, small.size());
}

TEST(CRandom, TwisterHandsOutTheSeedWordsBeforeItsFirstTwist)
{
    CRandom r;
    r.seed(5489);
    EXPECT_EQ(temper(5489u), r.nextMT());
    for (int i = 1; i < 624; ++i)
        r.nextMT();
    // The 625th value is the first of the reference sequence.
    std::mt19937 reference(5489u);
    EXPECT_EQ(3499211612u, r.nextMT());
    reference();
    for (int i = 1; i < 9999; ++i) {
        r.nextMT();
        reference();
    }
    EXPECT_EQ(4123659995u, r.nextMT());
    EXPECT_EQ(4123659995u, reference());
}

TEST(CRandom, RangesStayInsideAndNeverWrap)
{
    CRandom r;
    EXPECT_EQ(5u, r.nextRange(5, 5));
    EXPECT_EQ(7u, r.nextRange(7, 3));  // max below min gives min
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(0u, r.nextRange(0, 1));
        const u32 v = r.nextRange(10, 20);
        EXPECT_GE(v, 10u);
        EXPECT_LT(v, 20u);
        const f32 f = r.nextFloat();
        EXPECT_GE(f, 0.f);
        EXPECT_LE(f, 1.f);
    }
}

TEST(CRandom, EqualBoundsDoNotDraw)
{
    CRandom a, b;
    EXPECT_EQ(5u, a.nextRange(5, 5));
    EXPECT_EQ(2.f, a.nextFloatRange(2.f, 2.f));
    EXPECT_EQ(b.next(), a.next());
}

TEST(CRandom, RotateByDegreesUsesTheTable)
{
    const struct { s32 degrees; f32 x, y; } cases[] = {
        {0, 1.f, 0.f}, {90, 0.f, 1.f}, {450, 0.f, 1.f}, {-90, 0.f, -1.f}, {180, -1.f, 0.f}, {-450, 0.f, -1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        core::vector2df v(1.f, 0.f);
        rotateByDegrees(v, c.degrees);
        EXPECT_NEAR(c.x, v.X, 1e-6);
        EXPECT_NEAR(c.y, v.Y, 1e-6);
    }
    core::vector2df v(3.f, 4.f);
    rotateByDegrees(v, 37);
    EXPECT_NEAR(5.f, v.getLength(), 1e-4);
}

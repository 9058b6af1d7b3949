/*
 * Checks a particle store of fixed capacity: appending reports how many particles really fitted,
 * and removal closes gaps without keeping the order.
 */
#include "engine/platform/particles/CParticleArray.h"

#include <gtest/gtest.h>

using namespace corvado;

TEST(CParticleArray, AppendIsCutToTheFreeRoom)
{
    CParticleArray particles(5);
    EXPECT_EQ(5u, particles.capacity());
    EXPECT_EQ(3u, particles.append(3));
    EXPECT_EQ(2u, particles.append(10));
    EXPECT_EQ(0u, particles.append(1));
    EXPECT_EQ(5u, particles.size());
    EXPECT_EQ(0u, particles.room());
    EXPECT_EQ(5u, particles.capacity());

    CParticleArray none;
    EXPECT_EQ(0u, none.append(1));
    EXPECT_TRUE(none.empty());
}

TEST(CParticleArray, RemoveAtMovesTheLastParticleIntoTheGap)
{
    CParticleArray particles(4);
    particles.append(4);
    for (u32 i = 0; i < 4; ++i)
        particles[i].x = static_cast<f32>(i);
    // The x values 0, 1, 2, 3 become 0, 3, 2. A loop that removes must look at the same index
    // again.
    particles.removeAt(1);
    ASSERT_EQ(3u, particles.size());
    EXPECT_EQ(0.f, particles[0].x);
    EXPECT_EQ(3.f, particles[1].x);
    EXPECT_EQ(2.f, particles[2].x);
    particles.removeAt(2);
    EXPECT_EQ(2u, particles.size());
    // An index past the end is ignored.
    particles.removeAt(7);
    EXPECT_EQ(2u, particles.size());
    particles.clear();
    EXPECT_TRUE(particles.empty());
    EXPECT_EQ(4u, particles.room());
}

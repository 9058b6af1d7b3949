/*
 * Pins the memory layout of Particle and the conversion of its float colour channels to bytes.
 */
#include "engine/platform/particles/Particle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

using namespace corvado;

TEST(Particle, FieldsInRecordOrder)
{
    EXPECT_EQ(84u, sizeof(Particle));
    EXPECT_EQ(0u, offsetof(Particle, x));
    EXPECT_EQ(24u, offsetof(Particle, angle));
    EXPECT_EQ(44u, offsetof(Particle, r));
    EXPECT_EQ(60u, offsetof(Particle, dr));
    EXPECT_EQ(76u, offsetof(Particle, age));
    EXPECT_EQ(80u, offsetof(Particle, lifeTime));
}

// Channels overshoot 0 and 1 on a particle's last update: they must not wrap.
TEST(Particle, ColorChannelsAreClampedBeforeTheyBecomeBytes)
{
    // The product with 255 is cut, not rounded: 0.5 gives 127.5 and becomes 127, 0.999 gives 254.7
    // and becomes 254.
    const struct {
        f32 channel;
        u32 byte;
    } cases[] = {
        {0.f, 0},   {1.f, 255},  {0.5f, 127}, {-0.02f, 0}, {-500.f, 0}, {1.3f, 255},
        {1e30f, 255}, {0.999f, 254}, {NAN, 0},   {INFINITY, 255}, {-INFINITY, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(c.byte, particleChannelToByte(c.channel));
    }

    Particle particle{};
    particle.a = 1.02f;
    particle.r = -0.1f;
    particle.g = 0.2f;
    particle.b = 2.f;
    // From the top byte down: alpha, red, green, blue. Green is 0.2 times 255, which is 51 or
    // 0x33.
    EXPECT_EQ(0xFF0033FFu, particleColor(particle).color);
}

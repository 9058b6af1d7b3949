/*
 * Checks the arithmetic of building, estimating and resampling gamma ramps on plain arrays, so no
 * display is needed. The builder is pinned first against worked values and odd inputs. Its ramps
 * then serve as input for the estimator, which must give back the gamma put in, and for the
 * resampler, which must get from one size to another and back without loss.
 */
#include "engine/platform/os/GammaRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvado {
namespace {

TEST(GammaRamp, NeutralSettingsGiveTheIdentityRamp)
{
    u16 ramp[gammaRampEntries];
    buildGammaRamp(1.f, 0.f, 0.f, ramp);
    // 257 is 65535 / 255, so the 8-bit steps reach both ends exactly: entry 0 gives 0 and entry
    // 255 gives 65535.
    for (u32 i = 0; i < gammaRampEntries; ++i)
        EXPECT_EQ(i * 257, ramp[i]) << i;
}

TEST(GammaRamp, FormulaEntriesForBrightnessContrastAndGamma)
{
    // Each row checks one entry of one ramp. Brightness 0.5 adds 8191.875, cut to 8191, so entry 0
    // rises from 0 to 8191. Brightness -5 would take entry 255 below zero and is clamped to 0.
    const struct {
        f32 gamma, brightness, contrast;
        u32 index;
        u16 expected;
    } cases[] = {
        // (i / 255) ^ (1 / 2) * 65535 + 0.5, truncated
        {2.f, 0.f, 0.f, 64, static_cast<u16>(std::sqrt(64.0 / 255.0) * 65535.0 + 0.5)},
        // brightness adds trunc(b * 16383.75); negative values truncate toward 0
        {1.f, 0.5f, 0.f, 0, 8191},
        {1.f, -0.5f, 0.f, 255, 65535 - 8191},
        {1.f, 1.f, 0.f, 255, 65535},
        {1.f, -5.f, 0.f, 255, 0},
        // contrast 1 halves the divisor: half intensity saturates
        {1.f, 0.f, 1.f, 64, static_cast<u16>(64.0 / 127.5 * 65535.0 + 0.5)},
        {1.f, 0.f, 1.f, 200, 65535},
        // no positive gamma: exponent 0, everything at full
        {0.f, 0.f, 0.f, 0, 65535},
        {-1.f, 0.f, 0.f, 100, 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.gamma << " " << c.brightness << " " << c.contrast << " @" << c.index);
        u16 ramp[gammaRampEntries];
        buildGammaRamp(c.gamma, c.brightness, c.contrast, ramp);
        EXPECT_EQ(c.expected, ramp[c.index]);
    }
}

// The plain formula divides by zero at contrast 2 and by a negative number
// beyond; the ramp must still be a sane rising ramp.
TEST(GammaRamp, ExtremeInputsStayInRangeAndRising)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    const struct {
        f32 gamma, brightness, contrast;
    } cases[] = {{1.f, 0.f, 2.f}, {1.f, 0.f, 7.f}, {1e-30f, 0.f, 0.f}, {inf, 0.f, 0.f},
        {nan, 0.f, 0.f}, {1.f, nan, 0.f}, {1.f, 0.f, nan}, {1.f, 1e30f, 0.f}, {1.f, -1e30f, 0.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.gamma << " " << c.brightness << " " << c.contrast);
        u16 ramp[gammaRampEntries];
        buildGammaRamp(c.gamma, c.brightness, c.contrast, ramp);
        // Equal neighbours are allowed, since a saturated ramp is flat. The first falling pair
        // ends the test.
        for (u32 i = 1; i < gammaRampEntries; ++i)
            ASSERT_LE(ramp[i - 1], ramp[i]) << i;
    }
}

TEST(GammaRamp, EstimateRecoversTheGammaOfABuiltRamp)
{
    for (f32 gamma : {0.5f, 1.f, 1.8f, 2.2f, 3.f}) {
        SCOPED_TRACE(gamma);
        u16 ramp[gammaRampEntries];
        buildGammaRamp(gamma, 0.f, 0.f, ramp);
        // The tolerance is relative, 3 percent of the gamma: 0.015 at 0.5 and 0.09 at 3.
        EXPECT_NEAR(gamma, estimateGamma(ramp), gamma * 0.03f);
    }
}

TEST(GammaRamp, EstimateOfARampWithOnlyExtremesIsOne)
{
    // Full black and full white stay the same under any positive gamma, so this step ramp holds
    // nothing to estimate from and the result must fall back to 1.
    u16 ramp[gammaRampEntries];
    for (u32 i = 0; i < gammaRampEntries; ++i)
        ramp[i] = i < 128 ? 0 : 65535;
    EXPECT_EQ(1.f, estimateGamma(ramp));
}

TEST(GammaRamp, ResamplingKeepsTheEndsAndRoundTrips)
{
    u16 ramp[gammaRampEntries];
    buildGammaRamp(2.2f, 0.f, 0.f, ramp);
    for (u32 size : {1024u, 2048u, 256u, 17u}) {
        SCOPED_TRACE(size);
        std::vector<u16> wide(size);
        resampleGammaRamp(ramp, gammaRampEntries, wide.data(), size);
        EXPECT_EQ(ramp[gammaRampEntries - 1], wide.back());
        EXPECT_EQ(ramp[0], wide.front());
        // Only sizes of at least 256 can hold every entry, so the 17-entry ramp is checked at its
        // ends alone.
        if (size >= gammaRampEntries) {
            u16 back[gammaRampEntries];
            resampleGammaRamp(wide.data(), size, back, gammaRampEntries);
            for (u32 i = 0; i < gammaRampEntries; ++i)
                EXPECT_EQ(ramp[i], back[i]) << i;
        }
    }
    // A single entry has no last position to spread towards and takes the first source value. That
    // value is 0 here, so the 7 shows whether the call wrote.
    u16 one = 7;
    resampleGammaRamp(ramp, gammaRampEntries, &one, 1);
    EXPECT_EQ(ramp[0], one);
}

} // namespace
} // namespace corvado

/*
 * Draws random numbers from two separate states and turns vectors by whole degrees. The ranged and
 * float draws all go through next, so they advance only the carry words w and z; nextMT alone
 * advances the 624-word array. Seeding rewrites the array and w but not z, so the sequence from
 * next also depends on the draws made before.
 */
#include "engine/core/CRandom.h"

#include <array>
#include <cmath>

namespace corvado {

namespace {

const u32 defaultW = 0x29169588u;
const u32 defaultZ = 0x38d4b27cu;

const std::array<f32, 360>& sineTable()
{
    static const std::array<f32, 360> table = [] {
        std::array<f32, 360> t{};
        for (int i = 0; i < 360; ++i)
            t[i] = static_cast<f32>(std::sin(i * 3.14159265358979323846 / 180.0));
        // Exact at the quarter turns, so right angles stay exact.
        t[0] = 0.f;
        t[90] = 1.f;
        t[180] = 0.f;
        t[270] = -1.f;
        return t;
    }();
    return table;
}

} // namespace

// Not published as the instance while it is built: nothing here reaches
// Instance(), and a generator made with new must not stand in for it.
CRandom::CRandom() : index(0), w(defaultW), z(defaultZ)
{
    seed(5489);
    // seed has just put 5489 into w, so the default is restored here.
    w = defaultW;
    z = defaultZ;
}

CRandom::~CRandom() = default;

void CRandom::seed(u32 s)
{
    mt[0] = s;
    for (u32 i = 1; i < 624; ++i)
        mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + i;
    index = 0;
    if (s != 0)
        w = s;
}

void CRandom::twist()
{
    // Works in place: from i = 227 on, the word 397 places ahead wraps round to one already
    // renewed in this pass, so the order matters.
    for (u32 i = 0; i < 624; ++i) {
        const u32 y = (mt[i] & 0x80000000u) | (mt[(i + 1) % 624] & 0x7fffffffu);
        mt[i] = mt[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
    }
    index = 0;
}

u32 CRandom::nextMT()
{
    if (index >= 624)
        twist();
    u32 y = mt[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

u32 CRandom::next()
{
    z = 36969u * (z & 0xFFFFu) + (z >> 16);
    w = 18000u * (w & 0xFFFFu) + (w >> 16);
    return (z << 16) + w;
}

u32 CRandom::nextRange(u32 min, u32 max)
{
    if (max <= min)
        return min;
    // With min 5 and max 8, a draw of 10 gives 5 + 10 % 3 = 6.
    return min + next() % (max - min);
}

f32 CRandom::nextFloat()
{
    return static_cast<f32>(static_cast<f64>(next()) * (1.0 / 4294967296.0));
}

f32 CRandom::nextFloatRange(f32 min, f32 max)
{
    if (max - min == 0.f)
        return min;
    return min + (max - min) * nextFloat();
}

f32 sineOfDegrees(s32 degrees)
{
    // The remainder keeps the sign: -450 gives -90, raised to 270, whose sine is -1.
    s32 index = degrees % 360;
    if (index < 0)
        index += 360;
    return sineTable()[index];
}

void rotateByDegrees(core::vector2df& v, s32 degrees)
{
    // The remainder first: degrees + 90 could overflow.
    const s32 turn = degrees % 360;
    const f32 s = sineOfDegrees(turn);
    // The cosine is the sine 90 degrees on. For 90 degrees s is 1 and c is 0, so (1, 0) becomes
    // exactly (0, 1).
    const f32 c = sineOfDegrees(turn + 90);
    const f32 x = v.X;
    const f32 y = v.Y;
    v.X = x * c - y * s;
    v.Y = x * s + y * c;
}

} // namespace corvado

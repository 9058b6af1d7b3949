#pragma once
// The process-wide random numbers: a multiply-with-carry pair for everyday draws
// and an MT19937 beside it. Instance() is the one shared generator; others may
// be made beside it and never touch it. Main thread only.
#include "engine/core/CSingleton.h"

#include <irrlicht/vector2d.h>

namespace corvado {

class CRandom : public virtual IReferenceCounted {
public:
    static CRandom& Instance() { return CSingleton<CRandom>::Instance(); }

    CRandom();
    ~CRandom() override;

    // Seeds the Twister and the first carry word; 0 keeps the word as it is,
    // since a zero word would leave the low 16 bits of every draw at 0.
    void seed(u32 s);
    u32 nextMT();
    u32 next();
    // max excluded; max <= min gives min without drawing.
    u32 nextRange(u32 min, u32 max);
    // In [0, 1]: 1.0 can occur through rounding, so an index made from it must be clamped.
    f32 nextFloat();
    f32 nextFloatRange(f32 min, f32 max);
    // The carry word multiplied by 18000, which next updates second.
    u32 getSecondWord() const { return w; }

private:
    void twist();

    u32 mt[624];
    u32 index;
    u32 w;
    u32 z;
};

// The sine of whole degrees from the 360-entry table rotateByDegrees turns
// with, the angle reduced modulo 360 (a negative remainder raised by 360).
f32 sineOfDegrees(s32 degrees);

// Turns v by whole degrees through a sine table.
void rotateByDegrees(core::vector2df& v, s32 degrees);

} // namespace corvado

#pragma once
// The emitter that starts each particle on a random side of a rectangular band
// around the emit position: XRange and YRange hold the inner and outer half
// width and half height. Made by the emitter factory as "RectangleEmitter";
// main thread only.
#include "engine/platform/particles/MotionEmitter.h"

namespace corvado {

class RectangleEmitter : public MotionEmitter {
public:
    static constexpr s32 typeId = EMT_RECTANGLE_EMITTER;
    static const wchar_t* staticClassName() { return L"RectangleEmitter"; }

    // BaseEmitter's and MotionEmitter's defaults; XRange and YRange (0, 0).
    explicit RectangleEmitter(const CContentKey& key);

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    const wchar_t* getTypeName() const override { return staticClassName(); }
    const wchar_t* getClassName() const override { return staticClassName(); }
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 id) const override { return id == typeId || BaseEmitter::isKindOf(id); }

    // A new RectangleEmitter filled by copyFrom; the caller drops it.
    IContent* clone() override;
    // BaseEmitter's copy, then, from another RectangleEmitter, every range,
    // colour and variation (not the accumulated time).
    void copyFrom(const BaseEmitter* other) override;

    // BaseEmitter's keys, "XRange", "YRange", then the shared ones.
    void getProperties(CProperties* bag) const override;
    void setProperties(CProperties* bag) override;

    // Pixels: (inner, outer) half width and half height.
    const core::vector2df& getXRange() const { return xRange; }
    void setXRange(const core::vector2df& range) { xRange = range; }
    const core::vector2df& getYRange() const { return yRange; }
    void setYRange(const core::vector2df& range) { yRange = range; }

protected:
    // side = next() mod 4, then x and y (x first), with (xi, xo) = XRange and
    // (yi, yo) = YRange:
    //   0 below: x in (-xo, xo),  y in (yi, yo)
    //   1 right: x in (xi, xo),   y in (-yo, yo)
    //   2 above: x in (-xo, xo),  y in (-yi, -yo)
    //   3 left:  x in (-xi, -xo), y in (-yo, yo)
    core::vector2df drawOffset(CRandom& random) override;

private:
    core::vector2df xRange;
    core::vector2df yRange;
};

} // namespace corvado

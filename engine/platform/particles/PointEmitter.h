#pragma once
// The emitter that starts each particle at a random distance (RadiusRange) in a
// random whole-degree direction from the emit position. Made by the emitter
// factory as "PointEmitter"; main thread only.
#include "engine/platform/particles/MotionEmitter.h"

namespace corvado {

class PointEmitter : public MotionEmitter {
public:
    static constexpr s32 typeId = EMT_POINT_EMITTER;
    static const wchar_t* staticClassName() { return L"PointEmitter"; }

    // BaseEmitter's and MotionEmitter's defaults; RadiusRange (0, 0).
    explicit PointEmitter(const CContentKey& key);

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    const wchar_t* getTypeName() const override { return staticClassName(); }
    const wchar_t* getClassName() const override { return staticClassName(); }
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 id) const override { return id == typeId || BaseEmitter::isKindOf(id); }

    // A new PointEmitter filled by copyFrom; the caller drops it.
    IContent* clone() override;
    // BaseEmitter's copy, then, from another PointEmitter, every range, colour
    // and variation (not the accumulated time).
    void copyFrom(const BaseEmitter* other) override;

    // BaseEmitter's keys, "RadiusRange", then the shared ones.
    void getProperties(CProperties* bag) const override;
    void setProperties(CProperties* bag) override;

    // Pixels from the emit position.
    const core::vector2df& getRadiusRange() const { return radiusRange; }
    void setRadiusRange(const core::vector2df& range) { radiusRange = range; }

protected:
    // d drawn from RadiusRange; when d > 0 a direction of next() mod 360 whole
    // degrees gives (d cos k, d sin k); otherwise (0, 0) with no second draw.
    core::vector2df drawOffset(CRandom& random) override;

private:
    core::vector2df radiusRange;
};

} // namespace corvado

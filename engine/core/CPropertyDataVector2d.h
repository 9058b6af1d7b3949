#pragma once
// A 2D vector property value (type 6, "vector2d"). Held through CSharedRef.
#include "engine/core/IPropertyData.h"

namespace corvado {

class CPropertyDataVector2d : public IPropertyData {
public:
    static constexpr s32 typeId = EPT_VECTOR2D;
    static CSharedRef<CPropertyDataVector2d> create(const core::vector2df& initial);

    explicit CPropertyDataVector2d(const core::vector2df& initial = core::vector2df(0.f, 0.f));

    const core::vector2df& getValue() const { return value; }
    void setValue(const core::vector2df& newValue) { value = newValue; }

    const core::stringw& getTypeName() const override;
    const core::stringw& getClassName() const override;
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 type) const override;
    CPropertyRef clone() const override;
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    void fromStringW(const core::stringw& text) override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    core::vector2df value;
};

} // namespace corvado

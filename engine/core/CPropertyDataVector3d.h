#pragma once
// A 3D vector property value (type 7, "vector3d"). Held through CSharedRef.
#include "engine/core/IPropertyData.h"

namespace corvado {

class CPropertyDataVector3d : public IPropertyData {
public:
    static constexpr s32 typeId = EPT_VECTOR3D;
    static CSharedRef<CPropertyDataVector3d> create(const core::vector3df& initial);

    explicit CPropertyDataVector3d(const core::vector3df& initial = core::vector3df(0.f, 0.f, 0.f));

    const core::vector3df& getValue() const { return value; }
    void setValue(const core::vector3df& newValue) { value = newValue; }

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
    core::vector3df value;
};

} // namespace corvado

#pragma once
// A float property value (type 3, "float"). Held through CSharedRef.
#include "engine/core/IPropertyData.h"

namespace corvado {

class CPropertyDataFloat : public IPropertyData {
public:
    static constexpr s32 typeId = EPT_FLOAT;
    static CSharedRef<CPropertyDataFloat> create(f32 initial);

    explicit CPropertyDataFloat(f32 initial = 0.f);

    f32 getValue() const { return value; }
    void setValue(f32 newValue) { value = newValue; }

    const core::stringw& getTypeName() const override;
    const core::stringw& getClassName() const override;
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 type) const override;
    CPropertyRef clone() const override;
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    f32 value;
};

} // namespace corvado

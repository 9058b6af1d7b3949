#pragma once
// A 32-bit integer property value (type 1, "int"). Held through CSharedRef.
#include "engine/core/IPropertyData.h"

namespace corvado {

class CPropertyDataInt : public IPropertyData {
public:
    static constexpr s32 typeId = EPT_INT;
    static CSharedRef<CPropertyDataInt> create(s32 initial);

    explicit CPropertyDataInt(s32 initial = 0);

    s32 getValue() const { return value; }
    void setValue(s32 newValue) { value = newValue; }

    const core::stringw& getTypeName() const override;
    const core::stringw& getClassName() const override;
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 type) const override;
    CPropertyRef clone() const override;
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    s32 value;
};

} // namespace corvado

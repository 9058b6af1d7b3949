#pragma once
// A yes/no property value (type 2, "bool"). Held through CSharedRef.
#include "engine/core/IPropertyData.h"

namespace corvado {

class CPropertyDataBool : public IPropertyData {
public:
    static constexpr s32 typeId = EPT_BOOL;
    static CSharedRef<CPropertyDataBool> create(bool initial);

    explicit CPropertyDataBool(bool initial = false);

    bool getValue() const { return value; }
    void setValue(bool newValue) { value = newValue; }

    const core::stringw& getTypeName() const override;
    const core::stringw& getClassName() const override;
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 type) const override;
    CPropertyRef clone() const override;
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    bool value;
};

} // namespace corvado

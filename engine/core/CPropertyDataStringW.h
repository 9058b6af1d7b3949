#pragma once
// A wide text property value (type 10, "stringw"). Held through CSharedRef.
#include "engine/core/IPropertyData.h"

namespace corvado {

class CPropertyDataStringW : public IPropertyData {
public:
    static constexpr s32 typeId = EPT_STRINGW;
    static CSharedRef<CPropertyDataStringW> create(const core::stringw& initial);

    explicit CPropertyDataStringW(const core::stringw& initial = core::stringw());

    const core::stringw& getValue() const { return value; }
    void setValue(const core::stringw& newValue) { value = newValue; }

    const core::stringw& getTypeName() const override;
    const core::stringw& getClassName() const override;
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 type) const override;
    CPropertyRef clone() const override;
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    void fromStringW(const core::stringw& text) override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    core::stringw value;
};

} // namespace corvado

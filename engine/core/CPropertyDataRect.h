#pragma once
// A float rectangle (upper-left x, y, lower-right x, y) property value (type 8, "rect"). Held through CSharedRef.
#include "engine/core/IPropertyData.h"

namespace corvado {

class CPropertyDataRect : public IPropertyData {
public:
    static constexpr s32 typeId = EPT_RECT;

    explicit CPropertyDataRect(const core::rectf& initial = core::rectf());

    const core::rectf& getValue() const { return value; }
    void setValue(const core::rectf& newValue) { value = newValue; }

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
    core::rectf value;
};

} // namespace corvado

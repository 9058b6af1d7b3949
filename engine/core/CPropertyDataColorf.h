#pragma once
// A colour of four floats r, g, b, a property value (type 5, "colorf"). Held through CSharedRef.
#include "engine/core/IPropertyData.h"

namespace corvado {

class CPropertyDataColorf : public IPropertyData {
public:
    static constexpr s32 typeId = EPT_COLORF;

    explicit CPropertyDataColorf(const video::SColorf& initial = video::SColorf(0.f, 0.f, 0.f, 0.f));

    const video::SColorf& getValue() const { return value; }
    void setValue(const video::SColorf& newValue) { value = newValue; }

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
    video::SColorf value;
};

} // namespace corvado

#pragma once
// A 32-bit ARGB colour property value (type 4, "color"). Held through CSharedRef.
#include "engine/core/IPropertyData.h"

namespace corvado {

class CPropertyDataColor : public IPropertyData {
public:
    static constexpr s32 typeId = EPT_COLOR;
    static CSharedRef<CPropertyDataColor> create(video::SColor initial);

    explicit CPropertyDataColor(video::SColor initial = video::SColor(0));

    video::SColor getValue() const { return value; }
    void setValue(video::SColor newValue) { value = newValue; }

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
    video::SColor value;
};

} // namespace corvado

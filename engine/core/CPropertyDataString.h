#pragma once
// A narrow text property value (type 9, "string"). Held through CSharedRef.
#include "engine/core/IPropertyData.h"

namespace corvado {

class CPropertyDataString : public IPropertyData {
public:
    static constexpr s32 typeId = EPT_STRING;
    static CSharedRef<CPropertyDataString> create(const core::stringc& initial);
    // A value holding the id's text.
    static CSharedRef<CPropertyDataString> createFromStringId(CStringId id);

    explicit CPropertyDataString(const core::stringc& initial = core::stringc());

    const core::stringc& getValue() const { return value; }
    void setValue(const core::stringc& newValue) { value = newValue; }

    const core::stringw& getTypeName() const override;
    const core::stringw& getClassName() const override;
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 type) const override;
    CPropertyRef clone() const override;
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    core::stringc value;
};

} // namespace corvado

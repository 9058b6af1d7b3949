#pragma once
// A list of wide texts (type 11, "stringwArray"), such as a list node's item
// texts. Written as one element holding a "stringw" element per text. Held
// through CSharedRef. Main thread only.
#include "engine/core/IPropertyData.h"

namespace corvado {

class CPropertyDataStringWArray : public IPropertyData {
public:
    static constexpr s32 typeId = EPT_STRINGW_ARRAY;
    static CSharedRef<CPropertyDataStringWArray> create(const core::array<core::stringw>& initial);

    explicit CPropertyDataStringWArray(const core::array<core::stringw>& initial = core::array<core::stringw>());

    const core::array<core::stringw>& getValue() const { return value; }
    void setValue(const core::array<core::stringw>& newValue) { value = newValue; }

    const core::stringw& getTypeName() const override;
    const core::stringw& getClassName() const override;
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 type) const override;
    CPropertyRef clone() const override;
    // A list has no one-line text: empty, and reading text changes nothing.
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    // to's texts at t >= 1 (true); before that out is left alone (false).
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;
    // Reads the "stringw" children up to the closing tag; a self-closing
    // element is an empty list.
    bool readXml(IXMLReader* reader, u32 depth = 0) override;
    // A "stringwArray" element named name with one "stringw" line per text and
    // its closing tag; no line break after it.
    bool writeXml(IXMLWriter* writer, const core::stringc& name, u32 depth = 0) const override;

private:
    core::array<core::stringw> value;
};

// The texts of a list value; an empty list for null or another class.
core::array<core::stringw> propertyToStringWArray(const CPropertyRef& value);

} // namespace corvado

#pragma once
// A bag nested in another bag (type 12, "properties"), written as a
// "properties" element holding the bag's entries. Held through CSharedRef;
// keeps its bag alive. Main thread only.
#include "engine/core/CProperties.h"

namespace corvado {

class CPropertyDataProperties : public IPropertyData {
public:
    static constexpr s32 typeId = EPT_PROPERTIES;
    // A value holding bag (grabbed; may be null).
    static CSharedRef<CPropertyDataProperties> create(CProperties* bag);

    explicit CPropertyDataProperties(CProperties* bag = nullptr);

    CProperties* getProperties() const { return properties.get(); }
    void setProperties(CProperties* bag) { properties = CSharedRef<CProperties>::share(bag); }

    const core::stringw& getTypeName() const override;
    const core::stringw& getClassName() const override;
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 type) const override;
    // A clone of the bag (or no bag).
    CPropertyRef clone() const override;
    // A bag has no one-line text: empty, and reading text changes nothing.
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    // Bags are not blended: nothing changes.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;
    // Reads the bag from the reader's "properties" element; without a bag a new
    // one is made, with no content manager.
    bool readXml(IXMLReader* reader, u32 depth = 0) override;
    // Nothing without a bag; else the element, its entries and its closing tag.
    bool writeXml(IXMLWriter* writer, const core::stringc& name, u32 depth = 0) const override;

private:
    CSharedRef<CProperties> properties;
};

} // namespace corvado

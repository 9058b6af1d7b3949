#pragma once
// A reference to a loaded font (type 14, "font"), written to documents as the content's
// name and loaded by name through the content manager. Keeps its font alive;
// held through CSharedRef. Main thread only.
#include "engine/core/CContentHolder.h"
#include "engine/core/IPropertyData.h"

namespace corvado {

class CPropertyDataFont : public IPropertyData {
public:
    static constexpr s32 typeId = EPT_FONT;

    // No font; text read later is loaded through manager (may be null).
    explicit CPropertyDataFont(IContentResolver* manager = nullptr);
    // Holds font, grabbed through owner, the manager of its key. A null font
    // gives no manager either.
    CPropertyDataFont(BaseFont* font, IContentResolver* owner);

    BaseFont* getFont() const { return content.get(); }
    IContentResolver* getContentManager() const { return content.getManager(); }
    // Grabs the new font and drops the old; a non-null font makes owner the
    // manager, a null one keeps it.
    void setFont(BaseFont* font, IContentResolver* owner);

    const core::stringw& getTypeName() const override;
    const core::stringw& getClassName() const override;
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 type) const override;
    CPropertyRef clone() const override;
    // The font's name relative to the manager's current folder; empty without one.
    core::stringc toString() const override;
    // With a manager: the font of that name (type "font"), resolved against the
    // document being loaded; empty text or a missing font leaves none.
    void fromString(const core::stringc& text) override;
    // Takes to's font at t >= 1, this one's before; true when out's changed.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    CContentHolder<BaseFont> content;
};

} // namespace corvado

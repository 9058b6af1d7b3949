#pragma once
// A reference to a loaded font (type 14, "font"), written as the content's name.
// Main thread only.
#include "engine/core/CPropertyDataContent.h"

namespace corvado {

struct SFontContentTraits {
    using Content = BaseFont;
    static constexpr s32 typeId = EPT_FONT;
    static constexpr const wchar_t* typeName = L"font";
    static constexpr const wchar_t* className = L"CPropertyDataFont";
};

class CPropertyDataFont : public CPropertyDataContent<SFontContentTraits, CPropertyDataFont> {
public:
    using CPropertyDataContent::CPropertyDataContent;

    BaseFont* getFont() const { return getContent(); }
    void setFont(BaseFont* newFont, IContentResolver* owner) { setContent(newFont, owner); }
};

} // namespace corvado

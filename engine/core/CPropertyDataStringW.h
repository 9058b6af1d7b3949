/*
 * Describes wide text to the CPropertyDataValue template, which supplies the property class
 * itself. Narrow access converts, while wide access copies the text as it is.
 */
#pragma once
// A wide text property value (type 10, "stringw"); its narrow form narrows each character.
// Main thread only.
#include "engine/core/CPropertyDataValue.h"

namespace corvado {

struct SStringWValueTraits {
    using Value = core::stringw;
    static constexpr s32 typeId = EPT_STRINGW;
    static constexpr const wchar_t* typeName = L"stringw";
    static constexpr const wchar_t* className = L"CPropertyDataStringW";
    static core::stringw initial() { return core::stringw(); }
    static core::stringc write(const core::stringw& value);
    // The template detects this function and readWide at compile time; without them wide access
    // would fall back to the base class's toStringW and fromStringW.
    static core::stringw writeWide(const core::stringw& value) { return value; }
    static core::stringw read(const core::stringc& text);
    static core::stringw readWide(const core::stringw& text) { return text; }
    static bool interpolate(const core::stringw&, const core::stringw& to, core::stringw& out, f32 t)
    {
        return propertyDataValue::takeAtEnd(to, out, t);
    }
};

using CPropertyDataStringW = CPropertyDataValue<SStringWValueTraits>;

} // namespace corvado

#pragma once
// A narrow text property value (type 9, "string"); its wide form widens each character.
// Main thread only.
#include "engine/core/CPropertyDataValue.h"

namespace corvado {

struct SStringValueTraits {
    using Value = core::stringc;
    static constexpr s32 typeId = EPT_STRING;
    static constexpr const wchar_t* typeName = L"string";
    static constexpr const wchar_t* className = L"CPropertyDataString";
    static core::stringc initial() { return core::stringc(); }
    static core::stringc write(const core::stringc& value) { return value; }
    static core::stringc read(const core::stringc& text) { return text; }
    static bool interpolate(const core::stringc&, const core::stringc& to, core::stringc& out, f32 t)
    {
        return propertyDataValue::takeAtEnd(to, out, t);
    }
};

using CPropertyDataString = CPropertyDataValue<SStringValueTraits>;

} // namespace corvado

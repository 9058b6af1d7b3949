#pragma once
// A yes/no property value (type 2, "bool"): "true" or "false"; only "true" reads as true.
// Main thread only.
#include "engine/core/CPropertyDataValue.h"

namespace corvado {

struct SBoolValueTraits {
    using Value = bool;
    static constexpr s32 typeId = EPT_BOOL;
    static constexpr const wchar_t* typeName = L"bool";
    static constexpr const wchar_t* className = L"CPropertyDataBool";
    static bool initial() { return false; }
    static core::stringc write(bool value) { return core::stringc(value ? "true" : "false"); }
    static bool read(const core::stringc& text) { return text == "true"; }
    // Switches to to at exactly t = 1.
    static bool interpolate(bool from, bool to, bool& out, f32 t)
    {
        const bool next = t == 1.f ? to : from;
        const bool changed = out != next;
        out = next;
        return changed;
    }
};

using CPropertyDataBool = CPropertyDataValue<SBoolValueTraits>;

} // namespace corvado

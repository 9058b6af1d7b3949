#pragma once
// A float property value (type 3, "float"), written with six decimals.
// Main thread only.
#include "engine/core/CPropertyDataValue.h"

namespace corvado {

struct SFloatValueTraits {
    using Value = f32;
    static constexpr s32 typeId = EPT_FLOAT;
    static constexpr const wchar_t* typeName = L"float";
    static constexpr const wchar_t* className = L"CPropertyDataFloat";
    static f32 initial() { return 0.f; }
    static core::stringc write(f32 value);
    static f32 read(const core::stringc& text);
    static bool interpolate(f32 from, f32 to, f32& out, f32 t)
    {
        out = from + (to - from) * t;
        return true;
    }
};

using CPropertyDataFloat = CPropertyDataValue<SFloatValueTraits>;

} // namespace corvado

/*
 * Supplies the traits that make CPropertyDataValue a 2D vector property: its type names, zero
 * start value, text conversion and blending.
 */
#pragma once
// A 2D vector property value (type 6, "vector2d"), written as "x;y".
// Main thread only.
#include "engine/core/CPropertyDataValue.h"

namespace corvado {

struct SVector2dValueTraits {
    using Value = core::vector2df;
    static constexpr s32 typeId = EPT_VECTOR2D;
    static constexpr const wchar_t* typeName = L"vector2d";
    static constexpr const wchar_t* className = L"CPropertyDataVector2d";
    static core::vector2df initial() { return core::vector2df(0.f, 0.f); }
    static core::stringc write(const core::vector2df& value);
    static core::vector2df read(const core::stringc& text);
    static core::vector2df readWide(const core::stringw& text);
    // t is not clamped: from (0, 0) to (10, 20), 0.25 gives (2.5, 5) and 1.5 overshoots to (15,
    // 30).
    static bool interpolate(const core::vector2df& from, const core::vector2df& to, core::vector2df& out, f32 t)
    {
        out = from + (to - from) * t;
        return true;
    }
};

using CPropertyDataVector2d = CPropertyDataValue<SVector2dValueTraits>;

} // namespace corvado

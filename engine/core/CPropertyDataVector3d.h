/*
 * Supplies the traits that make CPropertyDataValue a 3D vector property: its type names, zero
 * start value, text conversion and blending.
 */
#pragma once
// A 3D vector property value (type 7, "vector3d"), written as "x;y;z".
// Main thread only.
#include "engine/core/CPropertyDataValue.h"

namespace corvado {

struct SVector3dValueTraits {
    using Value = core::vector3df;
    static constexpr s32 typeId = EPT_VECTOR3D;
    static constexpr const wchar_t* typeName = L"vector3d";
    static constexpr const wchar_t* className = L"CPropertyDataVector3d";
    static core::vector3df initial() { return core::vector3df(0.f, 0.f, 0.f); }
    static core::stringc write(const core::vector3df& value);
    static core::vector3df read(const core::stringc& text);
    static core::vector3df readWide(const core::stringw& text);
    // t is not clamped: from (0, 0, 0) to (4, 8, 12), 0.5 gives (2, 4, 6) and -1 gives (-4, -8,
    // -12).
    static bool interpolate(const core::vector3df& from, const core::vector3df& to, core::vector3df& out, f32 t)
    {
        out = from + (to - from) * t;
        return true;
    }
};

using CPropertyDataVector3d = CPropertyDataValue<SVector3dValueTraits>;

} // namespace corvado

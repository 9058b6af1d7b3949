#pragma once
// A colour of four floats r, g, b, a property value (type 5, "colorf"), written as "r;g;b;a".
// Main thread only.
#include "engine/core/CPropertyDataValue.h"

namespace corvado {

struct SColorfValueTraits {
    using Value = video::SColorf;
    static constexpr s32 typeId = EPT_COLORF;
    static constexpr const wchar_t* typeName = L"colorf";
    static constexpr const wchar_t* className = L"CPropertyDataColorf";
    static video::SColorf initial() { return video::SColorf(0.f, 0.f, 0.f, 0.f); }
    static core::stringc write(const video::SColorf& value);
    static video::SColorf read(const core::stringc& text);
    static video::SColorf readWide(const core::stringw& text);
    static bool interpolate(const video::SColorf& from, const video::SColorf& to, video::SColorf& out, f32 t)
    {
        const f32 s = 1.f - t;
        out = video::SColorf(s * from.r + t * to.r, s * from.g + t * to.g, s * from.b + t * to.b,
                             s * from.a + t * to.a);
        return true;
    }
};

using CPropertyDataColorf = CPropertyDataValue<SColorfValueTraits>;

} // namespace corvado

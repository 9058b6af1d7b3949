#pragma once
// A float rectangle (upper-left x, y, lower-right x, y) property value (type 8, "rect"), written as "x;y;x;y".
// Main thread only.
#include "engine/core/CPropertyDataValue.h"

namespace corvado {

struct SRectValueTraits {
    using Value = core::rectf;
    static constexpr s32 typeId = EPT_RECT;
    static constexpr const wchar_t* typeName = L"rect";
    static constexpr const wchar_t* className = L"CPropertyDataRect";
    static core::rectf initial() { return core::rectf(); }
    static core::stringc write(const core::rectf& value);
    static core::rectf read(const core::stringc& text);
    static core::rectf readWide(const core::stringw& text);
    static bool interpolate(const core::rectf& from, const core::rectf& to, core::rectf& out, f32 t)
    {
        out.UpperLeftCorner = from.UpperLeftCorner + (to.UpperLeftCorner - from.UpperLeftCorner) * t;
        out.LowerRightCorner = from.LowerRightCorner + (to.LowerRightCorner - from.LowerRightCorner) * t;
        return true;
    }
};

using CPropertyDataRect = CPropertyDataValue<SRectValueTraits>;

} // namespace corvado

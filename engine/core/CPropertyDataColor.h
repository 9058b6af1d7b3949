#pragma once
// A 32-bit ARGB colour property value (type 4, "color"), written as eight hexadecimal digits.
// Main thread only.
#include "engine/core/CPropertyDataValue.h"

namespace corvado {

struct SColorValueTraits {
    using Value = video::SColor;
    static constexpr s32 typeId = EPT_COLOR;
    static constexpr const wchar_t* typeName = L"color";
    static constexpr const wchar_t* className = L"CPropertyDataColor";
    static video::SColor initial() { return video::SColor(0); }
    static core::stringc write(video::SColor value);
    // Text without a hexadecimal number gives transparent black.
    static video::SColor read(const core::stringc& text);
    static video::SColor readWide(const core::stringw& text);
    // Each channel blended and clamped to 0..255.
    static bool interpolate(video::SColor from, video::SColor to, video::SColor& out, f32 t);
};

using CPropertyDataColor = CPropertyDataValue<SColorValueTraits>;

} // namespace corvado

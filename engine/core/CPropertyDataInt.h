#pragma once
// A 32-bit integer property value (type 1, "int"), written in decimal.
// Main thread only.
#include "engine/core/CPropertyDataValue.h"

namespace corvado {

struct SIntValueTraits {
    using Value = s32;
    static constexpr s32 typeId = EPT_INT;
    static constexpr const wchar_t* typeName = L"int";
    static constexpr const wchar_t* className = L"CPropertyDataInt";
    static s32 initial() { return 0; }
    static core::stringc write(s32 value);
    // atoi's rule (leading blanks, optional sign, digits), saturating at the s32 range.
    static s32 read(const core::stringc& text);
    // Truncates the step toward zero; saturates at the s32 range.
    static bool interpolate(s32 from, s32 to, s32& out, f32 t);
};

using CPropertyDataInt = CPropertyDataValue<SIntValueTraits>;

} // namespace corvado

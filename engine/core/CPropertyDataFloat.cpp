/*
 * Converts floats to and from text for the float property value.
 */
#include "engine/core/CPropertyDataFloat.h"

#include "engine/core/TextUtils.h"

namespace corvado {

core::stringc SFloatValueTraits::write(f32 value) { return floatToText(value); }

f32 SFloatValueTraits::read(const core::stringc& text)
{
    f32 number = 0.f;
    // The end position it returns is ignored, so text after the number is too.
    fast_atof_move(text.c_str(), number);
    return number;
}

} // namespace corvado

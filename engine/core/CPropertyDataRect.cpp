/*
 * Converts rectangles to and from a list of four floats, from narrow or wide text.
 */
#include "engine/core/CPropertyDataRect.h"

#include "engine/core/PropertyDataText.h"

namespace corvado {

core::stringc SRectValueTraits::write(const core::rectf& value)
{
    const f32 v[4]
        = {value.UpperLeftCorner.X, value.UpperLeftCorner.Y, value.LowerRightCorner.X, value.LowerRightCorner.Y};
    return formatFloatList(v, 4);
}

core::rectf SRectValueTraits::read(const core::stringc& text) { return parseFourFloats<core::rectf>(text.c_str()); }

// Its presence makes CPropertyDataValue::fromStringW parse wide text directly instead of using the
// base class's conversion.
core::rectf SRectValueTraits::readWide(const core::stringw& text) { return parseFourFloats<core::rectf>(text.c_str()); }

} // namespace corvado

/*
 * Turns a 2D vector into text as X then Y, and reads narrow and wide text back through the
 * overloads of parseVector2d.
 */
#include "engine/core/CPropertyDataVector2d.h"

#include "engine/core/PropertyDataText.h"

namespace corvado {

core::stringc SVector2dValueTraits::write(const core::vector2df& value)
{
    const f32 v[2] = {value.X, value.Y};
    return formatFloatList(v, 2);
}

core::vector2df SVector2dValueTraits::read(const core::stringc& text) { return parseVector2d(text); }

core::vector2df SVector2dValueTraits::readWide(const core::stringw& text) { return parseVector2d(text); }

} // namespace corvado

/*
 * Turns a 3D vector into text in the order X, Y, Z, and reads narrow and wide text back through
 * the overloads of parseVector3d.
 */
#include "engine/core/CPropertyDataVector3d.h"

#include "engine/core/PropertyDataText.h"

namespace corvado {

core::stringc SVector3dValueTraits::write(const core::vector3df& value)
{
    const f32 v[3] = {value.X, value.Y, value.Z};
    return formatFloatList(v, 3);
}

core::vector3df SVector3dValueTraits::read(const core::stringc& text) { return parseVector3d(text); }

core::vector3df SVector3dValueTraits::readWide(const core::stringw& text) { return parseVector3d(text); }

} // namespace corvado

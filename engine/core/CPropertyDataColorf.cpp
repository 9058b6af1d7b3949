/*
 * Turns a colour of four floats into list text and parses it back from narrow or wide text.
 */
#include "engine/core/CPropertyDataColorf.h"

#include "engine/core/PropertyDataText.h"

namespace corvado {

core::stringc SColorfValueTraits::write(const video::SColorf& value)
{
    // This order fixes the order of the numbers in the text.
    const f32 v[4] = {value.r, value.g, value.b, value.a};
    return formatFloatList(v, 4);
}

video::SColorf SColorfValueTraits::read(const core::stringc& text) { return parseFourFloats<video::SColorf>(text.c_str()); }

video::SColorf SColorfValueTraits::readWide(const core::stringw& text) { return parseFourFloats<video::SColorf>(text.c_str()); }

} // namespace corvado

#include "engine/core/CPropertyDataColorf.h"

#include "engine/core/PropertyDataText.h"

namespace corvado {

namespace {

template <class Char>
video::SColorf readList(const Char* text)
{
    f32 v[4];
    parseFloatList(text, v, 4);
    return video::SColorf(v[0], v[1], v[2], v[3]);
}

} // namespace

core::stringc SColorfValueTraits::write(const video::SColorf& value)
{
    const f32 v[4] = {value.r, value.g, value.b, value.a};
    return formatFloatList(v, 4);
}

video::SColorf SColorfValueTraits::read(const core::stringc& text) { return readList(text.c_str()); }

video::SColorf SColorfValueTraits::readWide(const core::stringw& text) { return readList(text.c_str()); }

} // namespace corvado

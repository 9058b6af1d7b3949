#include "engine/core/CPropertyDataRect.h"

#include "engine/core/PropertyDataText.h"

namespace corvado {

namespace {

template <class Char>
core::rectf readList(const Char* text)
{
    f32 v[4];
    parseFloatList(text, v, 4);
    return core::rectf(v[0], v[1], v[2], v[3]);
}

} // namespace

core::stringc SRectValueTraits::write(const core::rectf& value)
{
    const f32 v[4]
        = {value.UpperLeftCorner.X, value.UpperLeftCorner.Y, value.LowerRightCorner.X, value.LowerRightCorner.Y};
    return formatFloatList(v, 4);
}

core::rectf SRectValueTraits::read(const core::stringc& text) { return readList(text.c_str()); }

core::rectf SRectValueTraits::readWide(const core::stringw& text) { return readList(text.c_str()); }

} // namespace corvado

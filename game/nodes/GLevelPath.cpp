#include "game/nodes/GLevelPath.h"

#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/TextUtils.h"

namespace quorvane {

using namespace corvado;

namespace {

const core::stringw& attribute(const IXMLReader* reader, const wchar_t* name)
{
    return reader->getAttributeValue(core::stringw(name));
}

SPathPoint readPoint(const IXMLReader* reader)
{
    const core::vector2df at = parseVector2d(attribute(reader, L"p"));
    return SPathPoint{at.X, at.Y, reader->getAttributeValueAsFloat(core::stringw(L"d1"), 0.f),
                      reader->getAttributeValueAsFloat(core::stringw(L"d2"), 0.f)};
}

// fast_atof_move's number, truncated toward zero into the s32 range.
s32 truncated(f32 value)
{
    if (!(value > -2147483648.f))
        return value != value ? 0 : -2147483647 - 1;
    if (value >= 2147483648.f)
        return 2147483647;
    return static_cast<s32>(value);
}

} // namespace

bool GLevelPath::read(IXMLReader* reader)
{
    id = CStringId(narrowText(attribute(reader, L"ID")));
    time = parseIntPair(attribute(reader, L"Time"));
    cars = splitNameIds(narrowText(attribute(reader, L"Cars")));
    b = !attribute(reader, L"b").empty();
    CXmlChildWalk walk(reader);
    while (walk.next()) {
        if (reader->getNodeName() == L"p")
            points.push_back(readPoint(reader));
        if (!skipXmlElement(reader))
            return false;
    }
    return !walk.isTruncated();
}

SIntPair parseIntPair(const core::stringw& text)
{
    s32 found[2] = {0, 0};
    const core::stringc narrow = narrowText(text);
    const c8* at = narrow.c_str();
    for (u32 n = 0; n < 2 && *at;) {
        if (*at != '-' && (*at < '0' || *at > '9')) {
            ++at;
            continue;
        }
        f32 value = 0.f;
        const c8* end = fast_atof_move(at, value);
        found[n++] = truncated(value);
        // A lone '-' reads nothing: step over it.
        at = end && end > at ? end : at + 1;
    }
    return SIntPair{found[0], found[1]};
}

} // namespace quorvane

/*
 * Reads one path element into a GLevelPath and offers the integer pair parsing it relies on. read
 * takes the element's attributes first and then walks its children, because the reader only moves
 * forward. Pairs go through parseIntPair, which fills in missing numbers, and readIntRange, which
 * puts them in order.
 */
#include "game/nodes/GLevelPath.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/TextUtils.h"

#include <utility>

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

} // namespace

bool GLevelPath::read(IXMLReader* reader)
{
    id = CStringId(narrowText(attribute(reader, L"ID")));
    time = readIntRange(reader, L"Time");
    cars = splitNameIds(narrowText(attribute(reader, L"Cars")));
    // Any text counts as true, even "0" or "false"; an empty value gives false.
    b = !attribute(reader, L"b").empty();
    CXmlChildWalk walk(reader);
    while (walk.next()) {
        if (reader->getNodeName() == L"p")
            points.push_back(readPoint(reader));
        // Runs for points too: it carries the reader past whatever a "p" element contains, so the
        // point's attributes have to be read before it.
        if (!skipXmlElement(reader))
            return false;
    }
    return !walk.isTruncated();
}

SIntPair parseIntPair(const core::stringw& text)
{
    const core::array<s32> numbers = parseIntList(narrowText(text));
    return SIntPair{numbers.size() > 0 ? numbers[0] : 0, numbers.size() > 1 ? numbers[1] : 0};
}

SIntPair readIntRange(const IXMLReader* reader, const wchar_t* name)
{
    SIntPair range = parseIntPair(attribute(reader, name));
    // A single number can end up here as well: "7" parses as {7, 0} and is swapped to {0, 7}, with
    // the warning. Equal numbers pass untouched.
    if (range.second < range.first) {
        const core::stringc subject = narrowText(reader->getNodeName()) + " " + narrowText(core::stringw(name));
        CEngineLog::Instance().log("Range with its maximum below its minimum; its numbers are swapped",
                                   escapeControlBytes(subject.c_str()).c_str(), ELS_WARNING);
        std::swap(range.first, range.second);
    }
    return range;
}

} // namespace quorvane

#include "game/model/GXmlReading.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/PropertyDataText.h"
#include "engine/core/TextUtils.h"

#include <utility>

namespace quorvane {

using namespace corvado;

bool moveToRootElement(IXMLReader* reader, const wchar_t* rootName)
{
    if (!reader)
        return false;
    while (reader->read()) {
        if (reader->getNodeType() != EXN_ELEMENT)
            continue;
        return reader->getNodeName() == rootName;
    }
    return false;
}

core::stringc readNarrowAttribute(const IXMLReader* reader, const wchar_t* name)
{
    return narrowText(reader->getAttributeValue(core::stringw(name)));
}

CStringId readNameIdAttribute(const IXMLReader* reader, const wchar_t* name)
{
    return CStringId(readNarrowAttribute(reader, name));
}

core::vector2di readIntRangeAttribute(const IXMLReader* reader, const wchar_t* name)
{
    const core::array<s32> numbers = parseIntList(readNarrowAttribute(reader, name));
    core::vector2di range(numbers.size() > 0 ? numbers[0] : 0, numbers.size() > 1 ? numbers[1] : 0);
    if (range.Y < range.X) {
        const core::stringc subject = narrowText(reader->getNodeName()) + " " + narrowText(core::stringw(name));
        CEngineLog::Instance().log("Range with its maximum below its minimum; its numbers are swapped",
                                   escapeControlBytes(subject.c_str()).c_str(), 1);
        std::swap(range.X, range.Y);
    }
    return range;
}

void logUnreadableDocument(const c8* text, const wchar_t* rootName)
{
    CEngineLog::Instance().log(text, narrowText(core::stringw(rootName)).c_str(), 2);
}

} // namespace quorvane

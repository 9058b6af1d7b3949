/*
 * Parses the start-up logos from XML into two kinds of entry, timed and linked. The load moves to
 * the root, walks its children, builds an entry from the attributes of each element it knows and
 * then skips to that element's end. Entries gather in local arrays and reach the object's own
 * arrays only once the walk has ended properly, so a failed load leaves no partial list behind.
 */
#include "game/app/GLogosList.h"

#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/PropertyDataText.h"
#include "game/model/GXmlReading.h"

#include <cmath>
#include <limits>

namespace quorvane {

using namespace corvado;

namespace {

constexpr const wchar_t* rootElement = L"Logos";

// Milliseconds as written, truncated toward zero; values beyond the range of
// s32 are held at its ends and a text that is no number gives 0.
s32 readTimeMs(const IXMLReader* reader)
{
    const f32 value = reader->getAttributeValueAsFloat(core::stringw(L"Time"), 0.f);
    // NaN compares false with both limits below, so without this test it would reach the cast,
    // whose result is undefined for it.
    if (std::isnan(value))
        return 0;
    // As an f32 the upper limit rounds up to 2147483648, one more than an s32 holds, so the test
    // needs >= and not >. The next smaller f32, 2147483520, still fits the cast.
    if (value >= static_cast<f32>(std::numeric_limits<s32>::max()))
        return std::numeric_limits<s32>::max();
    if (value <= static_cast<f32>(std::numeric_limits<s32>::min()))
        return std::numeric_limits<s32>::min();
    return static_cast<s32>(value);
}

GLogoEntry readLogo(const IXMLReader* reader)
{
    GLogoEntry entry;
    entry.image = readNarrowAttribute(reader, L"Image");
    entry.timeMs = readTimeMs(reader);
    // Exactly "true": other spellings do not count.
    entry.skippable = reader->getAttributeValue(core::stringw(L"Skippable")) == L"true";
    return entry;
}

GLinkedLogoEntry readLinkedLogo(const IXMLReader* reader)
{
    GLinkedLogoEntry entry;
    entry.image = readNarrowAttribute(reader, L"Image");
    entry.position = parseVector2d(reader->getAttributeValue(core::stringw(L"Pos")));
    entry.url = readNarrowAttribute(reader, L"URL");
    return entry;
}

} // namespace

bool GLogosList::load(IXMLReader* reader)
{
    if (!reader)
        return false;
    if (!moveToRootElement(reader, rootElement)) {
        logUnreadableDocument("Could not read the logos list; no logos were added", rootElement);
        return false;
    }
    std::vector<GLogoEntry> readLogos;
    std::vector<GLinkedLogoEntry> readLinked;
    CXmlChildWalk children(reader);
    while (children.next()) {
        const core::stringw& element = reader->getNodeName();
        if (element == L"Logo")
            readLogos.push_back(readLogo(reader));
        else if (element == L"VyLogo")
            readLinked.push_back(readLinkedLogo(reader));
        // The attributes belong to the element the reader stands on, so the entry has to be read
        // before this moves the reader on.
        if (!skipXmlElement(reader)) {
            logUnreadableDocument("Could not read the logos list; no logos were added", rootElement);
            return false;
        }
    }
    // The loop also ends when the document breaks off, so a finished walk has to be told from a
    // cut one before anything is handed over.
    if (children.isTruncated()) {
        logUnreadableDocument("Could not read the logos list; no logos were added", rootElement);
        return false;
    }
    logos.insert(logos.end(), readLogos.begin(), readLogos.end());
    linkedLogos.insert(linkedLogos.end(), readLinked.begin(), readLinked.end());
    return true;
}

} // namespace quorvane

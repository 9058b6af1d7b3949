/*
 * Loads the level-to-comic table from XML and looks comics up in it. load() parses into a separate
 * map and swaps it in only when the whole document was read, so a failed load leaves the earlier
 * entries in place. The child walks tell a proper end from a cut-off one, which is how truncation
 * reaches load() as a failure.
 */
#include "game/model/GComicsConfiguration.h"

#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "game/model/GXmlReading.h"

namespace quorvane {

using namespace corvado;

namespace {

constexpr const wchar_t* rootElement = L"ComicsConfiguration";

// The reader stands on a "Comics" element; reads it to its end.
bool readComic(IXMLReader* reader, GComicsEntry& entry)
{
    CXmlChildWalk children(reader);
    while (children.next()) {
        const core::stringw& element = reader->getNodeName();
        if (element == L"Level")
            entry.level = reader->getAttributeValueAsInt(core::stringw(L"Value"), 0);
        else if (element == L"ScenePath")
            entry.scenePath = readNarrowAttribute(reader, L"Value");
        // Run for known elements too, since reading an attribute leaves the reader on the element;
        // an unknown name is passed over the same way.
        if (!skipXmlElement(reader))
            return false;
    }
    return !children.isTruncated();
}

} // namespace

GComicsConfiguration::GComicsConfiguration() = default;

GComicsConfiguration::~GComicsConfiguration() = default;

bool GComicsConfiguration::readEntries(IXMLReader* reader, EntryMap& parsed)
{
    if (!moveToRootElement(reader, rootElement))
        return false;
    CXmlChildWalk children(reader);
    while (children.next()) {
        if (reader->getNodeName() != L"Comics") {
            if (!skipXmlElement(reader))
                return false;
            continue;
        }
        CSharedRef<GComicsEntry> entry(new GComicsEntry());
        if (!readComic(reader, *entry))
            return false;
        // emplace keeps the comic already filed under the level.
        parsed.emplace(entry->level, entry);
    }
    return !children.isTruncated();
}

bool GComicsConfiguration::load(IXMLReader* reader)
{
    if (!reader)
        return false;
    EntryMap parsed;
    if (!readEntries(reader, parsed)) {
        logUnreadableDocument("Could not read the comics configuration; the comics are unchanged", rootElement);
        return false;
    }
    // The old entries go with parsed at the end of the function; a screen that still holds one
    // keeps it through its own reference.
    entries.swap(parsed);
    return true;
}

GComicsEntry* GComicsConfiguration::findByLevel(s32 level) const
{
    const auto found = entries.find(level);
    return found == entries.end() ? nullptr : found->second.get();
}

} // namespace quorvane

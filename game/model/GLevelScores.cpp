/*
 * Reads level targets from XML into a map by name and answers lookups on it. load parses into a
 * separate map and swaps it in only after the whole document was read, so a failed reload leaves
 * the current entries in place. getScore can add an entry while looking one up; findScore leaves
 * the map as it is.
 */
#include "game/model/GLevelScores.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "game/model/GPropertyFields.h"
#include "game/model/GXmlReading.h"

#include <cstring>

namespace quorvane {

using namespace corvado;

namespace {

constexpr const wchar_t* rootElement = L"LevelScores";

// What a level without an entry reads as: no targets and six minutes.
constexpr SLevelScore missingLevelScore{0, 0, 360};

const SFieldBound<SLevelScore, s32> scoreBounds[] = {
    {"Score", &SLevelScore::score, 0, 2000000000},
    {"ExpertScore", &SLevelScore::expertScore, 0, 2000000000},
    // Seconds.
    {"Time", &SLevelScore::time, 0, 100000000},
};

} // namespace

// Compares the bytes both names share, then their lengths: "Level1" sorts before "Level10". Equal
// names give false in both directions, as std::map requires of its ordering.
bool GLevelScores::SNameLess::operator()(const core::stringc& a, const core::stringc& b) const
{
    const u32 shorter = a.size() < b.size() ? a.size() : b.size();
    const int order = std::memcmp(a.c_str(), b.c_str(), shorter);
    return order != 0 ? order < 0 : a.size() < b.size();
}

GLevelScores::GLevelScores() = default;

GLevelScores::~GLevelScores() = default;

bool GLevelScores::readEntries(IXMLReader* reader, EntryMap& parsed)
{
    if (!moveToRootElement(reader, rootElement))
        return false;
    CXmlChildWalk children(reader);
    while (children.next()) {
        if (reader->getNodeName() == L"Level") {
            SLevelScore entry{reader->getAttributeValueAsInt(core::stringw(L"Score"), 0),
                              reader->getAttributeValueAsInt(core::stringw(L"ExpertScore"), 0),
                              reader->getAttributeValueAsInt(core::stringw(L"Time"), 0)};
            const core::stringc name = readNarrowAttribute(reader, L"Name");
            boundFields(entry, scoreBounds, [&name](const c8* key) {
                CEngineLog::Instance().log("Level score out of range, bounded",
                                           (core::stringc(key) + " of " + name).c_str(), ELS_WARNING);
            });
            parsed[name] = entry;
        }
        // Needed for unknown elements as well as "Level" ones, and only after the attributes were
        // read, since it moves the reader on.
        if (!skipXmlElement(reader))
            return false;
    }
    return !children.isTruncated();
}

bool GLevelScores::load(IXMLReader* reader)
{
    if (!reader)
        return false;
    EntryMap parsed;
    if (!readEntries(reader, parsed)) {
        logUnreadableDocument("Could not read the level scores; the scores are unchanged", rootElement);
        return false;
    }
    // The previous entries end up in parsed and are freed on return.
    entries.swap(parsed);
    return true;
}

SLevelScore GLevelScores::getScore(const core::stringc& levelName)
{
    // emplace keeps an existing entry and tells in second whether it inserted. An added default
    // counts in getCount and is found by findScore until the next successful load drops it.
    const auto placed = entries.emplace(levelName, missingLevelScore);
    if (placed.second)
        CEngineLog::Instance().log("No level scores for this level; no targets and 360 s", levelName.c_str(),
                                   ELS_WARNING);
    return placed.first->second;
}

bool GLevelScores::findScore(const core::stringc& levelName, SLevelScore& out) const
{
    const auto found = entries.find(levelName);
    if (found == entries.end())
        return false;
    out = found->second;
    return true;
}

} // namespace quorvane

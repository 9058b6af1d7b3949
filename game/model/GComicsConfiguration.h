#pragma once
// Which comic belongs to which level, read from "scenes/ComicsConfiguration.xml"
// by the intro's last loading step and again by the developer reload. Owned by
// the application; the level results screen asks it for the next level's
// comic. Main thread.
#include "engine/core/CSharedRef.h"

#include <map>

namespace corvado {
class IXMLReader;
}

namespace quorvane {

// One comic: the level index it belongs to and its scene document. Counted, so
// a screen may keep the entry across a reload.
class GComicsEntry : public virtual corvado::IReferenceCounted {
public:
    corvado::s32 level = 0;
    corvado::core::stringc scenePath;
};

class GComicsConfiguration {
public:
    static constexpr const char* documentPath = "scenes/ComicsConfiguration.xml";
    GComicsConfiguration();
    ~GComicsConfiguration();
    GComicsConfiguration(const GComicsConfiguration&) = delete;
    GComicsConfiguration& operator=(const GComicsConfiguration&) = delete;

    // Replaces every entry with the "Comics" elements of a fresh reader's
    // "ComicsConfiguration" document: "Level" (its "Value" truncated, 0 when
    // missing) and "ScenePath" ("Value"); the first comic of a level wins.
    // False, logged, with the entries unchanged, for another root or a
    // document that ends before its closing tag; false without a log line for
    // a null reader.
    bool load(corvado::IXMLReader* reader);

    // Lent; null when no comic belongs to the level. An entry whose path is
    // empty means no comic too.
    GComicsEntry* findByLevel(corvado::s32 level) const;
    corvado::u32 getCount() const { return static_cast<corvado::u32>(entries.size()); }

private:
    using EntryMap = std::map<corvado::s32, corvado::CSharedRef<GComicsEntry>>;

    static bool readEntries(corvado::IXMLReader* reader, EntryMap& parsed);

    EntryMap entries;
};

} // namespace quorvane

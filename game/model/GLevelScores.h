#pragma once
// Target score, expert score and reference time of every level by name, read
// from "levels/common/LevelScores.xml" at start-up. Owned by the application;
// the map and play scenes look levels up. Counted; main thread.
#include "engine/core/IReferenceCounted.h"

#include <map>

namespace corvado {
class IXMLReader;
}

namespace quorvane {

struct SLevelScore {
    corvado::s32 score;
    corvado::s32 expertScore;
    corvado::s32 time;
};

class GLevelScores : public virtual corvado::IReferenceCounted {
public:
    // Read at start-up and by the developer reload.
    static constexpr const char* documentPath = "levels/common/LevelScores.xml";
    GLevelScores();
    ~GLevelScores() override;
    GLevelScores(const GLevelScores&) = delete;
    GLevelScores& operator=(const GLevelScores&) = delete;

    // Replaces every entry with the "Level" elements of a fresh reader's
    // "LevelScores" document: Score, ExpertScore and Time (ints, 0 when
    // missing) under the Name (empty when missing); a later Name replaces an
    // earlier one. False, logged, with the entries unchanged, for another root
    // or a document that ends before its closing tag; false without a log
    // line for a null reader.
    bool load(corvado::IXMLReader* reader);

    // The level's entry; a name no file gave is added as {0, 0, 360} first,
    // with a warning (so once a name).
    SLevelScore getScore(const corvado::core::stringc& levelName);
    // Without adding; false for a name the map lacks.
    bool findScore(const corvado::core::stringc& levelName, SLevelScore& out) const;
    corvado::u32 getCount() const { return static_cast<corvado::u32>(entries.size()); }

private:
    // Byte-wise, as unsigned characters.
    struct SNameLess {
        bool operator()(const corvado::core::stringc& a, const corvado::core::stringc& b) const;
    };
    using EntryMap = std::map<corvado::core::stringc, SLevelScore, SNameLess>;

    static bool readEntries(corvado::IXMLReader* reader, EntryMap& parsed);

    EntryMap entries;
};

} // namespace quorvane

/*
 * Loads target scores and times for levels from XML and looks them up by name. There are two ways
 * to look: findScore only reports whether a name is there, while getScore adds an entry for a name
 * it does not know. The count therefore depends on which of them was called, and the helper below
 * uses findScore so that checking changes nothing. Loading replaces the whole table, including
 * entries added by getScore, but only if the document could be read to its end.
 */
#include "game/model/GLevelScores.h"

#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace quorvane;
using quorvane::fixtures::LogCapture;
using quorvane::fixtures::readerFor;

namespace {

// The reader is a temporary that lives until the end of this statement, long enough for the load
// but no longer.
bool load(GLevelScores& target, const std::string& document) { return target.load(readerFor(document).get()); }

std::string scores(const std::string& content) { return "<LevelScores>" + content + "</LevelScores>"; }

// A failed ASSERT_TRUE leaves only this helper, and the calling test goes on with its next line.
void expectScore(GLevelScores& scores, const char* name, s32 score, s32 expertScore, s32 time)
{
    SCOPED_TRACE(name);
    SLevelScore entry{};
    ASSERT_TRUE(scores.findScore(name, entry));
    EXPECT_EQ(score, entry.score);
    EXPECT_EQ(expertScore, entry.expertScore);
    EXPECT_EQ(time, entry.time);
}

} // namespace

TEST(GLevelScores, ReadsLevelsWithTheirDefaultsAndALaterNameWins)
{
    GLevelScores levels;
    // The second level1 replaces the first as a whole, giving 110, 160 and 310. The count of 4 is
    // made up of level1, level2, the level without a name and level3. The level inside Note is not
    // a direct child and is left out.
    ASSERT_TRUE(load(levels, scores("<Level Name=\"level1\" Score=\"100\" ExpertScore=\"150\" Time=\"300\"/>"
                                    "<Level Name=\"level2\" Score=\"200\" Time=\"240\"/>"
                                    "<Level Score=\"7\"/>"
                                    "<Level Name=\"level1\" Score=\"110\" ExpertScore=\"160\" Time=\"310\"/>"
                                    "<Level Name=\"level3\" Score=\"12.9\"></Level>"
                                    "<Note><Level Name=\"hidden\"/></Note>")));
    EXPECT_EQ(4u, levels.getCount());
    expectScore(levels, "level1", 110, 160, 310);
    // A missing attribute reads as 0. That includes Time: a listed level without one gets 0, not
    // the 360 seconds of a level that is not listed.
    expectScore(levels, "level2", 200, 0, 240);
    expectScore(levels, "", 7, 0, 0);
    // The fraction is cut off, not rounded, so 12.9 gives 12.
    expectScore(levels, "level3", 12, 0, 0);
    SLevelScore unused{};
    EXPECT_FALSE(levels.findScore("hidden", unused));
}

TEST(GLevelScores, AnUnknownNameIsAddedWithSixMinutes)
{
    GLevelScores levels;
    ASSERT_TRUE(load(levels, scores("<Level Name=\"level1\" Score=\"100\" Time=\"300\"/>")));
    // Asking for level9 stores it, which raises the count from 1 to 2 and lets findScore see it
    // afterwards. Asking for level1, which is known, adds nothing.
    const SLevelScore added = levels.getScore("level9");
    EXPECT_EQ(0, added.score);
    EXPECT_EQ(0, added.expertScore);
    EXPECT_EQ(360, added.time);
    EXPECT_EQ(2u, levels.getCount());
    expectScore(levels, "level9", 0, 0, 360);
    EXPECT_EQ(100, levels.getScore("level1").score);
    EXPECT_EQ(2u, levels.getCount());
}

TEST(GLevelScores, NegativeOrHugeScoresAreBoundedAndAMissingLevelWarnsOnce)
{
    LogCapture log;
    GLevelScores levels;
    // Scores and times are kept between 0 and 2000000000: -100 and -3 become 0, and 99999999999
    // becomes the upper limit. Each bounded attribute gets its own warning with the name of the
    // level.
    ASSERT_TRUE(load(levels, scores("<Level Name=\"level1\" Score=\"-100\" ExpertScore=\"99999999999\" Time=\"-3\"/>"
                                    "<Level Name=\"level2\" Score=\"10\" ExpertScore=\"20\" Time=\"30\"/>")));
    expectScore(levels, "level1", 0, 2000000000, 0);
    expectScore(levels, "level2", 10, 20, 30);
    const std::vector<std::string> bounded = {
        "1|Level score out of range, bounded|Score of level1",
        "1|Level score out of range, bounded|ExpertScore of level1",
        "1|Level score out of range, bounded|Time of level1",
    };
    EXPECT_EQ(bounded, log.lines);

    // Drops the three warnings from loading, so that the comparison below sees only those from
    // getScore.
    log.lines.clear();
    levels.getScore("level9");
    // The first call has added level9, so this one finds it and logs nothing.
    levels.getScore("level9");
    levels.getScore("level2");
    EXPECT_EQ(std::vector<std::string>{"1|No level scores for this level; no targets and 360 s|level9"}, log.lines);
}

TEST(GLevelScores, LoadReplacesEveryEntry)
{
    GLevelScores levels;
    ASSERT_TRUE(load(levels, scores("<Level Name=\"level1\" Score=\"1\"/><Level Name=\"level2\" Score=\"2\"/>")));
    levels.getScore("added");
    // The new table holds level2 and a level without a name. The entry added by getScore goes the
    // same way as the old level1.
    ASSERT_TRUE(load(levels, "<LevelScores><Level Name=\"level2\" Score=\"20\"/><Level/></LevelScores>"));
    EXPECT_EQ(2u, levels.getCount());
    expectScore(levels, "level2", 20, 0, 0);
    SLevelScore unused{};
    EXPECT_FALSE(levels.findScore("level1", unused));
    EXPECT_FALSE(levels.findScore("added", unused));

    // An empty root is a valid document and clears the table. The Level after it lies outside the
    // root and is not read.
    ASSERT_TRUE(load(levels, "<LevelScores/><Level Name=\"after\"/>"));
    EXPECT_EQ(0u, levels.getCount());
}

TEST(GLevelScores, ABrokenDocumentGivesFalseAndLeavesTheScores)
{
    // The truncated documents contain a readable level1 with a score of 5 before they break off.
    // It must not replace the 100 loaded first.
    const struct {
        const char* what;
        const char* document;
    } cases[] = {
        {"truncated", "<LevelScores><Level Name=\"level1\" Score=\"5\"/>"},
        {"truncated level", "<LevelScores><Level Name=\"level1\" Score=\"5\">"},
        {"other root", "<Scores><Level Name=\"level1\" Score=\"5\"/></Scores>"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GLevelScores levels;
        ASSERT_TRUE(load(levels, scores("<Level Name=\"level1\" Score=\"100\"/>")));
        // Created after the good load, so that it captures only what the failing one logs.
        LogCapture log;
        EXPECT_FALSE(load(levels, c.document));
        expectScore(levels, "level1", 100, 0, 0);
        EXPECT_EQ(1u, levels.getCount());
        ASSERT_EQ(1u, log.lines.size());
        // Compares just the start of the line, leaving the detail after the message open. A failed
        // load logs exactly one line, at level 2, where the bounded scores above use 1.
        EXPECT_EQ(0u, log.lines[0].find("2|Could not read the level scores"));
    }
}

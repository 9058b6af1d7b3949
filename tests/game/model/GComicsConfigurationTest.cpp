/*
 * Checks how comics are read from XML and looked up by level. The small helpers build documents
 * from text, load them through a temporary reader and compare one entry with its expected level
 * and scene path. The tests cover incomplete and repeated entries, a reload that replaces the
 * whole set, and broken documents, which must leave the earlier set in place.
 */
#include "game/model/GComicsConfiguration.h"

#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

using namespace corvado;
using namespace quorvane;
using quorvane::fixtures::LogCapture;
using quorvane::fixtures::readerFor;

namespace {

// The reader is a temporary and lives just until load() returns.
bool load(GComicsConfiguration& target, const std::string& document) { return target.load(readerFor(document).get()); }

std::string comics(const std::string& content)
{
    return "<?xml version=\"1.0\"?>\n<ComicsConfiguration>" + content + "</ComicsConfiguration>";
}

// A null argument leaves the whole element out, which is how the missing level and missing path
// cases are written.
std::string comic(const char* level, const char* path)
{
    std::string text = "<Comics>";
    if (level)
        text += std::string("<Level Value=\"") + level + "\"/>";
    if (path)
        text += std::string("<ScenePath Value=\"") + path + "\"/>";
    return text + "</Comics>";
}

// A failed ASSERT leaves only this helper, not the calling test; the trace adds the level to the
// failure text.
void expectComic(const GComicsConfiguration& configuration, s32 level, const char* path)
{
    SCOPED_TRACE(level);
    const GComicsEntry* entry = configuration.findByLevel(level);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(level, entry->level);
    EXPECT_EQ(core::stringc(path), entry->scenePath);
}

} // namespace

TEST(GComicsConfiguration, FilesComicsByLevelAndTheFirstOfALevelWins)
{
    // A comic without a level counts as level 0, so "Intro" takes that place and the explicit 0
    // after it is dropped. "7.9" is cut to 7. The self-closing comic is filed as well, under level
    // 0, which makes the count 2. Comics inside an unknown element are skipped with it, so
    // "Hidden" doesn't block "Two".
    const struct {
        const char* what;
        std::string document;
        s32 level;
        const char* path;
        u32 count;
    } cases[] = {
        {"first wins", comics(comic("3", "scenes/ComicA.qscn") + comic("3", "scenes/ComicB.qscn")), 3,
         "scenes/ComicA.qscn", 1},
        {"missing level", comics(comic(nullptr, "scenes/Intro.qscn") + comic("0", "scenes/Other.qscn")), 0,
         "scenes/Intro.qscn", 1},
        {"truncated number", comics(comic("7.9", "scenes/Seven.qscn")), 7, "scenes/Seven.qscn", 1},
        {"missing path", comics(comic("4", nullptr)), 4, "", 1},
        {"elements in any order", comics("<Comics><ScenePath Value=\"scenes/Late.qscn\"/><Other/><Level Value=\"5\">"
                                         "</Level></Comics>"),
         5, "scenes/Late.qscn", 1},
        {"self-closing comic", comics("<Comics/>" + comic("2", "scenes/Two.qscn")), 2, "scenes/Two.qscn", 2},
        {"unknown elements", comics("<Notes>" + comic("2", "scenes/Hidden.qscn") + "</Notes>" +
                                    comic("2", "scenes/Two.qscn")),
         2, "scenes/Two.qscn", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GComicsConfiguration configuration;
        ASSERT_TRUE(load(configuration, c.document));
        EXPECT_EQ(c.count, configuration.getCount());
        expectComic(configuration, c.level, c.path);
    }
}

TEST(GComicsConfiguration, SelfClosingComicIsAnEmptyEntryUnderLevelZero)
{
    GComicsConfiguration configuration;
    // Both comics lack a level and fall on 0; the empty one comes first, so the scene path of the
    // second is not used.
    ASSERT_TRUE(load(configuration, comics("<Comics/>" + comic(nullptr, "scenes/Later.qscn"))));
    expectComic(configuration, 0, "");
    EXPECT_EQ(nullptr, configuration.findByLevel(1));
}

TEST(GComicsConfiguration, ReloadReplacesEveryComicAndKeptEntriesStayAlive)
{
    GComicsConfiguration configuration;
    ASSERT_TRUE(load(configuration, comics(comic("1", "scenes/One.qscn") + comic("2", "scenes/Two.qscn"))));
    // Taken before the reload, so that the entry has an owner other than the configuration.
    const CSharedRef<GComicsEntry> kept = CSharedRef<GComicsEntry>::share(configuration.findByLevel(1));

    ASSERT_TRUE(load(configuration, comics(comic("2", "scenes/TwoAgain.qscn") + comic("6", "scenes/Six.qscn"))));
    EXPECT_EQ(2u, configuration.getCount());
    EXPECT_EQ(nullptr, configuration.findByLevel(1));
    expectComic(configuration, 2, "scenes/TwoAgain.qscn");
    expectComic(configuration, 6, "scenes/Six.qscn");
    // A count of 1 shows that the reload gave up the configuration's reference; the entry lives on
    // through this one alone, with its path unchanged.
    EXPECT_EQ(1, kept->getReferenceCount());
    EXPECT_EQ(core::stringc("scenes/One.qscn"), kept->scenePath);

    // A root without comics is a valid document: loading succeeds and empties the set, unlike the
    // broken documents of the next test.
    ASSERT_TRUE(load(configuration, "<ComicsConfiguration/>"));
    EXPECT_EQ(0u, configuration.getCount());
}

TEST(GComicsConfiguration, ABrokenDocumentLeavesTheComicsAsTheyWere)
{
    // The first two break off after usable content: a complete comic in one, a level in the other.
    // Level 5 must still not show up, so nothing may be filed before the document has been read to
    // its end.
    const struct {
        const char* what;
        std::string document;
    } cases[] = {
        {"truncated", "<ComicsConfiguration>" + comic("5", "scenes/Five.qscn")},
        {"truncated comic", "<ComicsConfiguration><Comics><Level Value=\"5\"/>"},
        {"other root", "<Comics>" + comic("5", "scenes/Five.qscn") + "</Comics>"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GComicsConfiguration configuration;
        ASSERT_TRUE(load(configuration, comics(comic("1", "scenes/One.qscn"))));
        // Capturing starts after the good load, so the one line expected below belongs to the
        // failed load.
        LogCapture log;
        EXPECT_FALSE(load(configuration, c.document));
        EXPECT_EQ(1u, configuration.getCount());
        expectComic(configuration, 1, "scenes/One.qscn");
        ASSERT_EQ(1u, log.lines.size());
        // Found at position 0, so the line has to begin with this text; what follows it is left
        // open.
        EXPECT_EQ(0u, log.lines[0].find("2|Could not read the comics configuration"));
    }
    // A null reader is refused with false.
    GComicsConfiguration configuration;
    EXPECT_FALSE(configuration.load(nullptr));
}

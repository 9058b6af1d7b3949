/*
 * Checks the path functions with tables of inputs and expected results. They work on the text
 * alone, so none of the paths has to exist. Slash and backslash both separate folders, often mixed
 * within one case. Each loop puts its input into the trace, so a failure names the row it came
 * from.
 */
#include "engine/platform/files/FilePaths.h"

#include <gtest/gtest.h>

using namespace corvado;

namespace {

struct SOneArgCase {
    const char* in;
    const char* out;
};

// The roles of first and second differ by table: getRelativePath takes the path and then the place
// it is seen from, resolvePath takes the base file and then the path.
struct STwoArgCase {
    const char* first;
    const char* second;
    const char* out;
};

} // namespace

TEST(FilePaths, SinglePathFunctions)
{
    // A drive gives its letter without the colon, and a network path gives server and share with
    // the slashes as written. A single leading slash has no root.
    const SOneArgCase roots[] = {
        {"C:\\x", "C"}, {"c:", "c"}, {"/assets", ""}, {"\\assets", ""}, {"a", ""}, {"", ""},
        {"assets/x", ""}, {"a\\b/../c", ""}, {"\\\\server\\share\\x", "\\\\server\\share"}, {"//server", "//server"},
    };
    for (const auto& c : roots) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(core::stringc(c.out), getPathRoot(c.in));
    }
    // The colon ends the folder part just as the slashes do, and a trailing slash leaves an empty
    // name.
    const SOneArgCase names[] = {
        {"a/b\\c:d.png", "d.png"}, {"image.png", "image.png"}, {"a\\b/../c", "c"}, {"folder/", ""}, {"", ""},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(core::stringc(c.out), extractFileName(c.in));
    }
    // A dot in a folder counts when the file name has none.
    const SOneArgCase extensions[] = {
        {"image.png", "png"}, {"data.old/readme", "old/readme"}, {"readme", ""}, {"a.tar.gz", "gz"},
        {"a\\b/../c", "/c"}, {"assets.QCA", "QCA"},
    };
    // Everything after the last dot is taken: in "a\b/../c" that is the second dot of "..", which
    // leaves "/c".
    for (const auto& c : extensions) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(core::stringc(c.out), getFileExtension(c.in));
    }
}

TEST(FilePaths, RelativeAndResolvedPaths)
{
    // The last part of the base is dropped as a file name unless it ends in a slash. Seen from
    // "a/d/" the folder is a/d, so "a\b\c.png" becomes "../b/c.png". Across two drives there is no
    // relative path and the input comes back unchanged.
    const STwoArgCase relative[] = {
        {"scenes/images/x.png", "scenes/menu/main.qscn", "../images/x.png"},
        {"images/x.png", "scenes/a.qscn", "../images/x.png"},
        {"a/b.png", "a/c.xml", "b.png"},
        {"a\\b\\c.png", "a/d/", "../b/c.png"},
        {"a\\b/../c", "a/b/", "../c"},
        {"x.png", "", "x.png"},
        {"C:\\x.png", "D:\\y\\z.xml", "C:\\x.png"},
    };
    for (const auto& c : relative) {
        SCOPED_TRACE(std::string(c.first) + " from " + c.second);
        EXPECT_EQ(core::stringc(c.out), getRelativePath(c.first, c.second));
    }
    // The base loses its file name, then each leading ".." removes one folder. From "a/b.xml",
    // "../../c.png" uses up a and keeps the second "..". Inner parts are left alone, as
    // "y/./z.png" shows.
    const STwoArgCase resolved[] = {
        {"scenes/menu/main.qscn", "../images/x.png", "scenes/images/x.png"},
        {"main.qscn", "../images/x.png", "../images/x.png"},
        {"a/b.xml", "../c.png", "c.png"},
        // Never trimmed into another name, nor joined when absolute.
        {"a/b.xml", "../../c.png", "../c.png"},
        {"a/b.xml", "../../../../etc/passwd", "../../../etc/passwd"},
        {"scenes/x.qscn", "/etc/passwd", "/etc/passwd"},
        {"scenes/x.qscn", "\\etc\\passwd", "\\etc\\passwd"},
        {"a\\b/x.xml", "../c", "a/c"},
        {"a\\b/../c", "d.png", "a\\b/../d.png"},
        {"a/b/x.xml", ".\\y/./z.png", "a/b/y/./z.png"},
        {"a/b/x.xml", "C:\\abs.png", "C:\\abs.png"},
        {"", "x.png", "x.png"},
    };
    for (const auto& c : resolved) {
        SCOPED_TRACE(std::string(c.second) + " from " + c.first);
        EXPECT_EQ(core::stringc(c.out), resolvePath(c.first, c.second));
    }
}

TEST(FilePaths, NamesInsideArchivesAndFolders)
{
    // A ".." is refused as a whole part even where the path would stay inside, as in "a/../b";
    // within a name, as in "a..b", it is harmless.
    const struct {
        const char* name;
        bool safe;
    } archiveNames[] = {
        {"a/b.png", true}, {"a..b/c", true}, {"../x", false}, {"a/../b", false}, {"a\\..\\b", false},
        {"/etc/passwd", false}, {"\\x", false}, {"C:x", false}, {"", false}, {"a\nb", false},
    };
    for (const auto& c : archiveNames) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.safe, isSafeArchiveName(c.name));
    }
    // Here ".." is worked out and refused only when it climbs above the start. A lone "." is
    // refused too, as no name remains.
    const struct {
        const char* name;
        const char* normalized; // null: refused
    } insideNames[] = {
        {"a\\b/../c", "a/c"}, {"./x//y", "x/y"}, {"images/a.png", "images/a.png"},
        {"../x", nullptr}, {"a/../../x", nullptr}, {"/etc/passwd", nullptr}, {"C:\\x", nullptr}, {".", nullptr},
    };
    for (const auto& c : insideNames) {
        SCOPED_TRACE(c.name);
        // The preset value shows that a refused path leaves the output argument unchanged.
        core::stringc normalized("untouched");
        EXPECT_EQ(c.normalized != nullptr, normalizeInsidePath(c.name, normalized));
        EXPECT_EQ(core::stringc(c.normalized ? c.normalized : "untouched"), normalized);
    }
}

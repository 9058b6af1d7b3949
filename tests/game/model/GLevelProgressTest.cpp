/*
 * Checks the lists of whole numbers kept in a profile as one string with semicolons between the
 * entries. An entry belongs to a level by its position alone, so reading, padding and writing must
 * never shift one. The tests set a string, read it into an array, write the array back and compare
 * both forms. The last test covers the limits for an index that may be stored.
 */
#include "game/model/GLevelProgress.h"

#include "engine/core/CProperties.h"
#include "engine/core/CSharedRef.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;

TEST(GLevelProgress, ReadsEveryNumberAndPadsWithZero)
{
    CSharedRef<CProperties> profile(new CProperties());
    // The second field has a letter before its digit and reads 0, -7.9 is cut towards zero to -7,
    // and 3e2 is accepted as 300. The four fields are then padded with zeros to the six asked for.
    profile->setString(kScoresKey, "100; x0;-7.9;3e2");
    const core::array<s32> read = readProgressList(*profile, kScoresKey, 6);
    const s32 expected[] = {100, 0, -7, 300, 0, 0};
    ASSERT_EQ(6u, read.size());
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], read[i]) << i;

    // Nothing is stored under this key, which gives an empty list, or only padding when a minimum
    // size is passed.
    EXPECT_EQ(0u, readProgressList(*profile, kTimesKey).size());
    EXPECT_EQ(2u, readProgressList(*profile, kTimesKey, 2).size());
    // The last argument is a minimum size, so asking for 1 still returns all four entries.
    EXPECT_EQ(4u, readProgressList(*profile, kScoresKey, 1).size()) << "never shortened";
}

// Each field stays at its location, whatever stands in the others: a field
// that is no number reads 0 with a warning naming it, and a save writes the
// list back with every score where it was.
TEST(GLevelProgress, EachFieldKeepsItsPlaceAcrossASave)
{
    // Numbers beyond 32 bits stop at the nearest limit without a warning. Spaces and tabs around a
    // number are accepted, but other characters next to it, as in 5x or 1-2, make the whole field
    // read 0. Positions in the warnings count from 0.
    const struct {
        const char* stored;
        std::vector<s32> read;
        const char* saved;
        std::vector<std::string> warnings;
    } cases[] = {
        {"2147483647;abc;-5", {2147483647, 0, -5}, "2147483647;0;-5", {"Scores entry 1"}},
        {"10;;30", {10, 0, 30}, "10;0;30", {"Scores entry 1"}},
        {";20", {0, 20}, "0;20", {"Scores entry 0"}},
        {"99999999999;-99999999999;1e30", {2147483647, -2147483647 - 1, 2147483647},
         "2147483647;-2147483648;2147483647", {}},
        {" 7 ;\t8\t;9", {7, 8, 9}, "7;8;9", {}},
        {"5x;x5;-;1-2;4", {0, 0, 0, 0, 4}, "0;0;0;0;4", {"Scores entry 0", "Scores entry 1", "Scores entry 2",
                                                          "Scores entry 3"}},
        {"12.9;-0.5", {12, 0}, "12;0", {}},
        {"", {}, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CSharedRef<CProperties> profile(new CProperties());
        profile->setString(kScoresKey, c.stored);
        fixtures::LogCapture log;
        const core::array<s32> read = readProgressList(*profile, kScoresKey);
        std::vector<s32> values;
        for (u32 i = 0; i < read.size(); ++i)
            values.push_back(read[i]);
        EXPECT_EQ(c.read, values);
        std::vector<std::string> warned;
        for (const std::string& line : log.lines) {
            EXPECT_EQ(0u, line.find("1|Progress entry is not a number, read as 0|")) << line;
            // Keeps only the part after the last bar, such as "Scores entry 1", for comparison
            // with the row.
            warned.push_back(line.substr(line.rfind('|') + 1));
        }
        EXPECT_EQ(c.warnings, warned);

        // Saving writes a 0 where a field could not be read, so 10;;30 becomes 10;0;30 and 30
        // keeps its third place.
        writeProgressList(*profile, kScoresKey, read);
        EXPECT_STREQ(c.saved, profile->getString(kScoresKey).c_str());
        EXPECT_EQ(read.size(), readProgressList(*profile, kScoresKey).size());
    }
}

TEST(GLevelProgress, WritesTheEntriesJoinedWithoutATrailingSeparator)
{
    CSharedRef<CProperties> profile(new CProperties());
    profile->setString(kScoresKey, "100;0");
    // The minimum of 4 makes index 3 exist before it is assigned. The padding between is saved as
    // well, which keeps 250 in fourth place.
    core::array<s32> scores = readProgressList(*profile, kScoresKey, 4);
    scores[3] = 250;
    writeProgressList(*profile, kScoresKey, scores);
    EXPECT_STREQ("100;0;0;250", profile->getString(kScoresKey).c_str());

    writeProgressList(*profile, kTimesKey, core::array<s32>());
    EXPECT_STREQ("", profile->getString(kTimesKey).c_str());
}

TEST(GLevelProgress, StoresOnlyIndicesFromZeroToTheCap)
{
    // Both ends are included: 0 and kMaxProgressIndex can be stored, their outer neighbours
    // cannot. Since entries are found by position, one huge index would need a list padded all the
    // way up to it.
    const struct {
        s32 index;
        bool storable;
    } cases[] = {{-1, false}, {0, true}, {7, true}, {kMaxProgressIndex, true},
                 {kMaxProgressIndex + 1, false}, {5000000, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.storable, isStorableProgressIndex(c.index)) << c.index;
}

} // namespace
} // namespace quorvane

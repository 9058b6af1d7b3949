#include "game/model/GLevelProgress.h"

#include "engine/core/CProperties.h"
#include "engine/core/CSharedRef.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace corvado;

TEST(GLevelProgress, ReadsEveryNumberAndPadsWithZero)
{
    CSharedRef<CProperties> profile(new CProperties());
    profile->setString(kScoresKey, "100; x0;-7.9;3e2");
    const core::array<s32> read = readProgressList(*profile, kScoresKey, 6);
    const s32 expected[] = {100, 0, -7, 300, 0, 0};
    ASSERT_EQ(6u, read.size());
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], read[i]) << i;

    EXPECT_EQ(0u, readProgressList(*profile, kTimesKey).size());
    EXPECT_EQ(2u, readProgressList(*profile, kTimesKey, 2).size());
    EXPECT_EQ(4u, readProgressList(*profile, kScoresKey, 1).size()) << "never shortened";
}

TEST(GLevelProgress, WritesTheEntriesJoinedWithoutATrailingSeparator)
{
    CSharedRef<CProperties> profile(new CProperties());
    profile->setString(kScoresKey, "100;0");
    core::array<s32> scores = readProgressList(*profile, kScoresKey, 4);
    scores[3] = 250;
    writeProgressList(*profile, kScoresKey, scores);
    EXPECT_STREQ("100;0;0;250", profile->getString(kScoresKey).c_str());

    writeProgressList(*profile, kTimesKey, core::array<s32>());
    EXPECT_STREQ("", profile->getString(kTimesKey).c_str());
}

TEST(GLevelProgress, StoresOnlyIndicesFromZeroToTheCap)
{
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

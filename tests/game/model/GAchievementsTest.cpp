/*
 * Exercises the twelve achievement counters: their starting values and thresholds, how progress is
 * booked, and how the counters travel as semicolon-separated text. Each case builds its own
 * GAchievements, so no counts carry over. Progress enters through addProgress and is read back
 * through getCounter or toText; the saving case also sends it through the active player's
 * "AchievementsProgress" property and a fresh read of the stored profiles.
 */
#include "game/model/GAchievements.h"

#include "tests/support/ProfileStoreScope.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace corvado;

TEST(GAchievements, StartsResetWithTheTableOfThresholds)
{
    GAchievements achievements;
    const s32 thresholds[] = {6, 3, 3, 3, 50, 150, 250, 2500000, 7500000, 10000000, 35, 30};
    for (s32 i = 0; i < GAchievements::count; ++i) {
        EXPECT_EQ(thresholds[i], achievements.getThreshold(i)) << i;
        // Counter 0 starts at 1, the others at 0; against its threshold of 6 it is still unearned.
        EXPECT_EQ(i == 0 ? 1 : 0, achievements.getCounter(i)) << i;
        EXPECT_FALSE(achievements.isEarned(i)) << i;
    }
}

TEST(GAchievements, ProgressAddsOrSetsAndAnswersTheCrossingOfTheThreshold)
{
    GAchievements achievements;
    // The money counters are set: the highest money seen.
    EXPECT_TRUE(achievements.addProgress(7, 3000000));
    EXPECT_EQ(3000000, achievements.getCounter(7));
    // A set counter may also go down: 2000000 replaces 3000000 and, being below the threshold of
    // 2500000, answers false.
    EXPECT_FALSE(achievements.addProgress(7, 2000000));
    EXPECT_EQ(2000000, achievements.getCounter(7));

    // The others add.
    EXPECT_FALSE(achievements.addProgress(4, 49));
    // Reaching the threshold is enough: 49 + 1 = 50 answers true, and only for the call that gets
    // there.
    EXPECT_TRUE(achievements.addProgress(4, 1));
    EXPECT_EQ(50, achievements.getCounter(4));
    EXPECT_FALSE(achievements.addProgress(4, 1)) << "already earned";
    EXPECT_EQ(51, achievements.getCounter(4));

    // The shop keeps its counts by differences, which may be negative.
    EXPECT_FALSE(achievements.addProgress(1, 2));
    EXPECT_FALSE(achievements.addProgress(1, -1));
    EXPECT_EQ(1, achievements.getCounter(1));
}

TEST(GAchievements, AnIndexOutsideTheTwelveChangesNothing)
{
    GAchievements achievements;
    const std::string before = achievements.toText().c_str();
    // The nearest indices outside 0 to 11. The amount exceeds every threshold, so a stray write to
    // a real counter would show in the text.
    for (s32 index : {-1, 12}) {
        EXPECT_FALSE(achievements.addProgress(index, 100000000)) << index;
        EXPECT_EQ(0, achievements.getCounter(index)) << index;
        EXPECT_EQ(0, achievements.getThreshold(index)) << index;
        EXPECT_FALSE(achievements.isEarned(index)) << index;
    }
    EXPECT_EQ(before, achievements.toText().c_str());
}

TEST(GAchievements, LoadingReadsTheFirstTwelveNumbersOverTheResetState)
{
    // Commas, blanks and letters separate numbers as semicolons do, while a minus sign stays with
    // its number. Numbers after the twelfth are dropped.
    const struct {
        const char* text;
        const char* counters;
    } cases[] = {
        {"5;1", "5;1;0;0;0;0;0;0;0;0;0;0"},
        {"", "1;0;0;0;0;0;0;0;0;0;0;0"},
        {"1;2;3;4;5;6;7;8;9;10;11;12;13;14;15", "1;2;3;4;5;6;7;8;9;10;11;12"},
        {"x7,-3 y2", "7;-3;2;0;0;0;0;0;0;0;0;0"},
    };
    for (const auto& c : cases) {
        GAchievements achievements;
        // Makes counter 5 non-zero first, so the short and empty texts prove that load resets the
        // counters they don't mention.
        achievements.addProgress(5, 99);
        achievements.load(c.text);
        EXPECT_STREQ(c.counters, achievements.toText().c_str()) << c.text;
    }
}

TEST(GAchievements, SavingWritesTheCountersIntoTheActivePlayerAndItsFile)
{
    testing::CProfileStoreScope profiles;
    GAchievements achievements;
    EXPECT_FALSE(achievements.save()) << "no player is active";

    ASSERT_TRUE(profiles.addPlayer(L"Ann"));
    EXPECT_TRUE(achievements.save());
    EXPECT_STREQ("1;0;0;0;0;0;0;0;0;0;0;0", profiles.store().activeProfile->getString("AchievementsProgress").c_str());

    achievements.addProgress(10, 4);
    ASSERT_TRUE(achievements.save());
    // Reading the store again shows that the count reached the file and not just the player in
    // memory.
    CSharedRef<CProfileManager> next = profiles.readBack();
    ASSERT_NE(nullptr, next->activeProfile);
    GAchievements loaded;
    loaded.load(next->activeProfile->getString("AchievementsProgress"));
    EXPECT_EQ(4, loaded.getCounter(10));
}

TEST(GAchievements, TextsAndIconsNameTheAchievementFromOne)
{
    // Indices count from 0 but the texts and icons from 1, so index 2 gives Icon3. The texts come
    // back as keys between percent signs.
    EXPECT_EQ(core::stringw(L"%Achievements_1Name%"), GAchievements::getName(0));
    EXPECT_EQ(core::stringw(L"%Achievements_12DescBefore%"), GAchievements::getDescriptionBefore(11));
    EXPECT_EQ(core::stringw(L"%Achievements_10DescAfter%"), GAchievements::getDescriptionAfter(9));
    EXPECT_STREQ("scenes/images/Achievements/Icon3.png", GAchievements::getIconPath(2).c_str());
}

} // namespace
} // namespace quorvane

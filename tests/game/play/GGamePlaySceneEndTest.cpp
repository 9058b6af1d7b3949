// The level end of the play screen: the score and its expert rule, the
// player's progress lists and indexes as the next start reads them from disk,
// the achievements of a level end, of a building and of money.
#include "tests/game/play/PlayTestSupport.h"

#include "game/model/GBuildingType.h"
#include "game/model/GGameMessages.h"
#include "game/model/GLevelConfiguration.h"

namespace quorvane {
namespace {

using namespace corvado;
using testing::PlayScreenTest;

// Starts a play screen without entering it, puts the level's clock, score or money at chosen
// values, triggers one end, message or check, and compares the level, the counters and the stored
// player with the expected results. No tick runs in between, so the values reach the tested code
// exactly as set. The player, the achievements and the sound record belong to the fixture and
// outlive a row; tests that start several screens therefore set them afresh and call clearScreens
// before the next start.
class PlaySceneEnd : public PlayScreenTest {};

TEST_F(PlaySceneEnd, WritesTheScoreTimeAndIndexesOfTheLevelToThePlayer)
{
    // The demo level: Score 1500, ExpertScore 2500, LevelTime 300 s; the
    // fixture without a scores entry: 0, 0, 360 s.
    const struct {
        const char* what;
        core::stringc folder;
        s32 maxUnlocked;
        s32 levelIndex;
        const char* scores;
        const char* times;
        // The first two rows put the expert limit at 150000, the limit itself included: one
        // millisecond more gives the Score 1500 instead of the ExpertScore 2500.
        f32 levelTimeMs;
        // Points earned before the end. They are added to the level's Score or ExpertScore and the
        // fraction is dropped: 2500 + 120.75 is stored as 2620.
        f32 scoreValue;
        bool normalOnly;
        // The level index is the position in the list, and missing entries before it are filled
        // with 0: index 3 after "100;0" gives "100;0;0;250".
        const char* scoresAfter;
        // Judged apart from the score: the lower time wins even if the score does not improve, so
        // 80000 replaces 90000 beside an unchanged 5000. A stored 0 means no time yet; taken as a
        // real time it could never be beaten.
        const char* timesAfter;
        // Rises only when the level index lies above it, and then LevelIndex moves one on: -1 and
        // 0 become 0 and 1, while 3 and 3 stay as they are.
        s32 maxUnlockedAfter;
        s32 levelIndexAfter;
        // Expected where the list held no entry at the level index, whatever the unlocked maximum
        // says: the replay with maximum 4 still counts 1.
        s32 firstCompletions; // counter 10 added
        // Not the same condition as the medal: a total of 2620 has the medal but adds nothing
        // here, and neither does 2500 against a stored 5000.
        s32 expertCompletions; // counter 11 added
        // The end leaves the gain over the stored score in the level, not the total: 2500 against
        // 1000 leaves 1500, an equal or lower total leaves 0.
        f32 scoreValueAfter;
        bool expertScoreReached = false; // the results' gold medal
    } rows[] = {
        {"expert at exactly LevelTime", demoLevelFolder, -1, 0, "", "", 150000.f, 0.f, false, "2500", "150000", 0, 1,
         1, 1, 2500.f, true},
        {"1 ms later: the plain score", demoLevelFolder, -1, 0, "", "", 150001.f, 0.f, false, "1500", "150001", 0, 1,
         1, 0, 1500.f},
        {"plain score asked for", demoLevelFolder, -1, 0, "", "", 1000.f, 0.f, true, "1500", "1000", 0, 1, 1, 0,
         1500.f},
        {"score value added", demoLevelFolder, -1, 0, "", "", 1000.f, 120.75f, false, "2620", "1000", 0, 1, 1, 0,
         2620.f, true},
        {"padded to the index", fixture("NoPaths"), 3, 3, "100;0", "", 5000.f, 250.f, false, "100;0;0;250",
         "0;0;0;5000", 3, 3, 1, 0, 250.f},
        {"fields that are no numbers keep every score at its place", fixture("NoPaths"), 3, 3,
         "2147483647;abc;-5", ";x;7", 5000.f, 250.f, false, "2147483647;0;-5;250", "0;0;7;5000", 3, 3, 1, 0, 250.f},
        {"a lower score keeps the list", demoLevelFolder, 0, 0, "5000", "90000", 80000.f, 0.f, false, "5000", "80000",
         0, 0, 0, 0, 0.f, true},
        {"a better score counts no first completion", demoLevelFolder, 0, 0, "1000", "70000", 80000.f, 0.f, false,
         "2500", "70000", 0, 0, 0, 1, 1500.f, true},
        {"a stored 0 time is replaced", demoLevelFolder, 0, 0, "1500", "0", 400000.f, 0.f, false, "1500", "400000", 0,
         0, 0, 0, 0.f},
        {"a replay of an earlier level", demoLevelFolder, 4, 1, "1500", "", 1000.f, 0.f, false, "1500;2500",
         "0;1000", 4, 1, 1, 1, 2500.f, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        player->setInt("MaxUnlockedLevelIndex", row.maxUnlocked);
        player->setInt("LevelIndex", row.levelIndex);
        // No row has the level index -1, so the check after the end passes only if the end wrote
        // this entry.
        player->setInt("ShowTutorialLevel", -1);
        player->setString("Scores", row.scores);
        player->setString("Times", row.times);
        achievements->reset();
        CSharedRef<GGamePlayScene> play = startedPlayScreen(row.folder);
        ASSERT_TRUE(play);
        level->levelTime = row.levelTimeMs;
        level->score = row.scoreValue;
        play->completeLevel(row.normalOnly);

        const CProfileProperties* stored = saved();
        ASSERT_NE(nullptr, stored);
        EXPECT_EQ(core::stringc(row.scoresAfter), stored->getString("Scores"));
        EXPECT_EQ(core::stringc(row.timesAfter), stored->getString("Times"));
        EXPECT_EQ(row.maxUnlockedAfter, stored->getInt("MaxUnlockedLevelIndex"));
        EXPECT_EQ(row.levelIndexAfter, stored->getInt("LevelIndex"));
        // Compared with the index from before the end: in the first row LevelIndex has already
        // moved to 1 while this entry holds 0.
        EXPECT_EQ(row.levelIndex, stored->getInt("ShowTutorialLevel")) << "the level's tutorial has run through";
        EXPECT_EQ(row.firstCompletions, achievements->getCounter(10));
        EXPECT_EQ(row.expertCompletions, achievements->getCounter(11));
        // The counters are stored as text in the profile; equal texts show that the end saved them
        // and did not just count in memory.
        EXPECT_EQ(achievements->toText(), stored->getString(GAchievements::profileKey));
        EXPECT_FLOAT_EQ(row.scoreValueAfter, level->score);
        EXPECT_EQ(row.expertScoreReached, play->expertScoreReached);
        EXPECT_EQ(1u, sounds.plays("LevelCompleted"));
        // The record gathers the plays of all rows; left as it is, the second row would count 2.
        sounds.record->played.clear();
        clearScreens();
    }
}

// A corrupt "LevelIndex" neither writes entry -1 nor grows a list without
// bound: both lists stay as stored, a warning names the index, and the
// index rule runs as for any level.
TEST_F(PlaySceneEnd, ALevelIndexOutsideTheListsWritesNoList)
{
    for (s32 index : {-1, 5000000}) {
        SCOPED_TRACE(index);
        player->setInt("MaxUnlockedLevelIndex", -1);
        player->setInt("LevelIndex", index);
        player->setString("Scores", "100");
        player->setString("Times", "9000");
        achievements->reset();
        CSharedRef<GGamePlayScene> play = startedPlayScreen();
        ASSERT_TRUE(play);
        level->levelTime = 1000.f;
        // Drops what the start has logged, since the check below compares the whole list of
        // warnings and not just one entry.
        lines.clear();
        play->completeLevel(false);
        const CProfileProperties* stored = saved();
        ASSERT_NE(nullptr, stored);
        EXPECT_EQ(core::stringc("100"), stored->getString("Scores"));
        EXPECT_EQ(core::stringc("9000"), stored->getString("Times"));
        // The total of 2500 is the expert score, yet without a list entry neither kind of
        // completion is counted.
        EXPECT_EQ(0, achievements->getCounter(10));
        EXPECT_EQ(0, achievements->getCounter(11));
        EXPECT_EQ(std::vector<std::string>{"The level index has no place in the progress lists; nothing is stored [" +
                                           std::to_string(index) + "]"},
                  logged(ELS_WARNING));
        // 5000000 lies above the stored -1 and becomes the maximum; -1 does not lie above it and
        // changes nothing.
        EXPECT_EQ(index < 0 ? -1 : index, stored->getInt("MaxUnlockedLevelIndex"));
        EXPECT_FLOAT_EQ(2500.f, level->score) << "nothing stored before: the whole total";
        clearScreens();
    }
}

TEST_F(PlaySceneEnd, WithoutAPlayerNothingIsWrittenAndTheScoreIsTheTotal)
{
    CSharedRef<GGamePlayScene> play = startedPlayScreen();
    ASSERT_TRUE(play);
    // Puts the profile on disk while it is still active, so that the read at the end has a player
    // to find.
    ASSERT_TRUE(CProfileManager::Instance().save());
    CProfileManager::Instance().activeProfile = nullptr;
    level->levelTime = 1000.f;
    level->score = 40.f;
    play->completeLevel(false);
    // 2500 for the expert time plus the 40 already earned; with no player there is no stored score
    // to subtract.
    EXPECT_FLOAT_EQ(2540.f, level->score);
    EXPECT_EQ(0, achievements->getCounter(10));
    const CSharedRef<CProfileManager> next = profiles.readBack();
    // Without this count, an empty "Scores" could also come from a profile that was never written.
    ASSERT_EQ(1u, next->getProfileCount());
    EXPECT_TRUE(next->getProfile(0)->getString("Scores").empty());
}

// The level's own 4096 after the developer's E, or a repeated 4096, ends
// nothing a second time.
TEST_F(PlaySceneEnd, ALevelEndsOnce)
{
    services.developerMode = true;
    CSharedRef<GGamePlayScene> play = startedPlayScreen();
    ASSERT_TRUE(play);
    level->levelTime = 1000.f;
    CSharedRef<CEventKeyUp> e(new CEventKeyUp(0, GGamePlayScene::keyE, false, false));
    EXPECT_TRUE(play->handleMessage(e.get()));
    ASSERT_EQ(core::stringc("2500"), saved()->getString("Scores"));
    // Marks the state after the first end: a second one would change this list or put a gain into
    // the zeroed score.
    player->setString("Scores", "7");
    level->score = 0.f;
    for (int i = 0; i < 2; ++i) {
        CSharedRef<GLevelCompletedMessage> completed(new GLevelCompletedMessage());
        // The repeated message still counts as handled, although it has no further effect.
        EXPECT_TRUE(play->handleMessage(completed.get()));
    }
    EXPECT_EQ(core::stringc("7"), player->getString("Scores"));
    EXPECT_FLOAT_EQ(0.f, level->score);
    EXPECT_EQ(1, achievements->getCounter(10));
    EXPECT_EQ(1u, sounds.plays("LevelCompleted"));
}

TEST_F(PlaySceneEnd, AFirstLevelBuildingCountsItsThreeAchievements)
{
    CSharedRef<GGamePlayScene> play = startedPlayScreen();
    ASSERT_TRUE(play);
    // "Place1" holds a building place (Level 0), "Place4" a camping (Level 1).
    for (u32 place : {0u, 3u}) {
        GBuildingNode* building = level->getBuilding(place);
        ASSERT_NE(nullptr, building);
        ASSERT_NE(nullptr, building->getBuildingType());
        // The level must be exactly 1: the bare building place at level 0 is handled like the
        // camping but adds to no counter.
        const bool counts = building->getBuildingType()->level == 1;
        SCOPED_TRACE(building->getName().getString().c_str());
        EXPECT_EQ(place == 3u, counts);
        achievements->reset();
        CSharedRef<GBuildingConstructedMessage> built(new GBuildingConstructedMessage(building, nullptr));
        EXPECT_TRUE(play->handleMessage(built.get()));
        for (s32 counter : {4, 5, 6})
            EXPECT_EQ(counts ? 1 : 0, achievements->getCounter(counter)) << counter;
    }
    // Reads the state left by the camping, the last place of the loop, whose counts must have
    // reached the disk.
    EXPECT_EQ(achievements->toText(), saved()->getString(GAchievements::profileKey));
}

TEST_F(PlaySceneEnd, MoneyAchievementsAreSetFromTheRoundedMoneyAndSavedOnAChange)
{
    CSharedRef<GGamePlayScene> play = startedPlayScreen();
    ASSERT_TRUE(play);
    achievements->reset();
    // The half rounds up to 1235; cutting the fraction off would give 1234.
    level->money = 1234.5f;
    play->checkMoneyAchievements();
    for (s32 counter : {7, 8, 9})
        EXPECT_EQ(1235, achievements->getCounter(counter)) << counter;
    EXPECT_EQ(achievements->toText(), saved()->getString(GAchievements::profileKey));

    // Less money changes nothing and saves nothing; more sets the new value.
    player->setString(GAchievements::profileKey, "unsaved");
    level->money = 900.4f;
    play->checkMoneyAchievements();
    EXPECT_EQ(1235, achievements->getCounter(7));
    // A save would have written the counters over this marker, so its survival shows that the
    // smaller amount, 900, triggered none.
    EXPECT_EQ(core::stringc("unsaved"), player->getString(GAchievements::profileKey));
    // Below the half, so it rounds down to 2000; together with 1234.5 this rules out both cutting
    // off and always rounding up.
    level->money = 2000.49f;
    play->checkMoneyAchievements();
    EXPECT_EQ(2000, achievements->getCounter(8));
    EXPECT_EQ(achievements->toText(), saved()->getString(GAchievements::profileKey));
}

} // namespace
} // namespace quorvane

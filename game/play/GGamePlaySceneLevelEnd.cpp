// The play screen's achievements and the level's end: the progress written
// to the player, the popups and the results.
#include "engine/core/CEngineLog.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "engine/platform/sound/CSoundManager.h"
#include "game/model/GAchievements.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessages.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GLevelEndPoints.h"
#include "game/model/GLevelProgress.h"
#include "game/model/GNumbers.h"
#include "game/model/GResultsStore.h"
#include "game/play/GGamePlayScene.h"
#include "game/play/GGamePlaySceneSupport.h"
#include "game/screens/GAchievementUnlockedScene.h"
#include "game/screens/GLevelCompletedScene.h"
#include "game/screens/GScreenTexts.h"
#include "game/screens/IGameServices.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quorvane {

using namespace corvado;
using namespace playscene;

namespace {

constexpr const char* levelCompletedCue = "LevelCompleted";

// The achievement counters of a level end and of building and money.
constexpr s32 firstCompletionAchievement = 10;
constexpr s32 expertAchievement = 11;
// A building of level 1 adds one to each of these three counters, so a single construction can
// reach several of them at once.
constexpr s32 firstLevelBuildingAchievements[] = {4, 5, 6};
constexpr s32 moneyAchievements[] = {7, 8, 9};

// Null without installed services. Callers then skip the counters but still run the rest of their
// work.
GAchievements* achievements()
{
    IGameServices* game = services();
    return game ? game->getAchievements() : nullptr;
}

} // namespace

// ---- Achievements -----------------------------------------------------------------------

bool GGamePlayScene::onBuildingConstructed(GBuildingConstructedMessage* msg)
{
    // The refresh comes before the type check, so a building above level 1, or a message without a
    // building, still updates the screen.
    onLevelChanged();
    const GBuildingType* type = msg->building ? msg->building->getBuildingType() : nullptr;
    if (!type || type->level != 1)
        return true;
    GAchievements* progress = achievements();
    if (progress) {
        for (s32 counter : firstLevelBuildingAchievements)
            addPending(counter, progress->addProgress(counter, 1));
        // One save after the loop covers all three counters.
        progress->save();
    }
    showNextAchievementPopup();
    return true;
}

// Queues a reached achievement. The queue is shown one popup at a time, oldest first, by
// showNextAchievementPopup.
void GGamePlayScene::addPending(s32 achievement, bool reached)
{
    if (reached)
        pendingAchievements.push_back(achievement);
}

void GGamePlayScene::checkMoneyAchievements()
{
    GAchievements* progress = achievements();
    if (level && progress) {
        // The level keeps its money as a fraction while the counters are whole: 1249.5 becomes
        // floor(1250.0) = 1250, and 1249.4 becomes 1249.
        const s32 money = truncatedToS32(std::floor(static_cast<f64>(level->money) + 0.5));
        bool changed = false;
        for (s32 counter : moneyAchievements) {
            // Only an amount above the stored counter is passed on. With a counter at 1250, a
            // balance of 1250 or less changes nothing and causes no save.
            if (money <= progress->getCounter(counter))
                continue;
            addPending(counter, progress->addProgress(counter, money));
            changed = true;
        }
        if (changed)
            progress->save();
    }
    // Runs even when no counter moved, so an achievement queued earlier still gets its popup.
    showNextAchievementPopup();
}

// ---- Level end -----------------------------------------------------------------------------

s32 GGamePlayScene::writeProgress(CProperties& profile, s32 total, s32 expertScore, f32 levelTimeMs,
                                  GAchievements* progress, std::vector<s32>& reached)
{
    const s32 index = profile.getInt("LevelIndex");
    // Only a level beyond the highest unlocked one moves the player on. With LevelIndex 7 and a
    // maximum of 6, the maximum becomes 7 and LevelIndex 8; with a maximum of 9 both stay. The
    // local index keeps naming the level just finished, so the lists below are written at 7.
    if (profile.getInt("MaxUnlockedLevelIndex") < index) {
        profile.setInt("MaxUnlockedLevelIndex", index);
        profile.setInt("LevelIndex", index + 1);
    }
    if (profile.getInt("ShowTutorialLevel") < index)
        profile.setInt("ShowTutorialLevel", index);
    // Everything below uses index as a list position, so a refused index must leave here. The
    // level numbers set above stay changed, and the returned 0 makes the caller count the whole
    // total as gain.
    if (!isStorableProgressIndex(index)) {
        CEngineLog::Instance().log("The level index has no place in the progress lists; nothing is stored",
                                   std::to_string(index).c_str(), ELS_WARNING);
        return 0;
    }
    // One more than the index, because position 7 needs a list of eight entries.
    const u32 entries = static_cast<u32>(index) + 1;
    core::array<s32> scores = readProgressList(profile, kScoresKey, entries);
    const s32 previous = scores[index];
    // The stored score only rises. A replay with an equal or lower total also skips both
    // achievements.
    if (previous < total) {
        if (total == expertScore && progress && progress->addProgress(expertAchievement, 1))
            reached.push_back(expertAchievement);
        // A stored 0 counts as not completed before, so this must be tested against the old score.
        if (previous == 0 && progress && progress->addProgress(firstCompletionAchievement, 1))
            reached.push_back(firstCompletionAchievement);
        scores[index] = total;
    }
    writeProgressList(profile, kScoresKey, scores);

    core::array<s32> times = readProgressList(profile, kTimesKey, entries);
    // A stored 0 means no time yet; otherwise only a shorter time replaces it. The fraction of a
    // millisecond is dropped: 60999.8 is stored as 60999.
    if (times[index] == 0 || levelTimeMs < static_cast<f32>(times[index]))
        times[index] = truncatedToS32(levelTimeMs);
    writeProgressList(profile, kTimesKey, times);
    // The score from before this run, from which completeLevel works out the gain.
    return previous;
}

void GGamePlayScene::completeLevel(bool normalScoreOnly)
{
    if (!level || levelCompleted)
        return;
    // Set before any other work, so a second completion message or key press cannot write the
    // results twice.
    levelCompleted = true;
    if (CSoundManager* sounds = findSoundManager()) {
        sounds->stopGroup(levelSoundGroup);
        sounds->stopCue(musicCueId, 0);
        sounds->playCue(CStringId(levelCompletedCue), false, 0);
    }
    const GLevelConfiguration* configuration = level->getLevelConfiguration();
    const s32 total = levelEndPoints(*level, normalScoreOnly);
    // An expert score of 0 or less means the level has none; without this test any total from 0 up
    // would reach it.
    expertScoreReached = configuration && configuration->expertScore > 0 && total >= configuration->expertScore;

    s32 previous = 0;
    if (CProfileProperties* player = findActivePlayer()) {
        GAchievements* progress = achievements();
        previous = writeProgress(*player, total, configuration ? configuration->expertScore : 0, level->levelTime,
                                 progress, pendingAchievements);
        // The achievements' save writes the whole profile.
        if (progress)
            progress->save();
        else
            saveActivePlayer();
        IGameServices* game = services();
        // The level time is in milliseconds and the result takes whole seconds: 95400 gives 95.
        if (GResultsStore* results = game ? game->getResultsStore() : nullptr)
            results->addResult(player->getString("LevelName"),
                               SLevelResult{player->getName(), -1, truncatedToS32(level->levelTime / 1000.0)});
    }
    // From here the level's score holds only the improvement: a total of 450 after 300 gives 150,
    // and a worse replay gives 0. Without an active player the whole total counts. It must be set
    // before the results screen receives the level.
    level->score = static_cast<f32>(std::max(0, total - previous));
    // Popups come first. The results open at once only when the queue is empty or the popup does
    // not open.
    if (!showNextAchievementPopup())
        openLevelCompletedScene();
}

bool GGamePlayScene::showNextAchievementPopup()
{
    if (pendingAchievements.empty())
        return false;
    const s32 achievement = pendingAchievements.front();
    // Removed before the popup opens, so an achievement whose popup fails is not tried again.
    pendingAchievements.erase(pendingAchievements.begin());
    return GAchievementUnlockedScene::openOver(*this, achievement);
}

bool GGamePlayScene::openLevelCompletedScene()
{
    const CSharedRef<GLevelCompletedScene> results =
        loadScreen<GLevelCompletedScene>(GLevelCompletedScene::documentPath);
    if (!results)
        return false;
    // The screen gets its level and expert flag before the switch makes it current.
    results->setLevel(level.get());
    results->setExpertScoreReached(expertScoreReached);
    return switchTo(results.get(), false, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
}

} // namespace quorvane

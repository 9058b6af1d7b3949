/*
 * Carries a mini-game from its configuration to the results screen. The loaded limits and the
 * bound nodes come first; the timer then makes one step itself, from the opening to the
 * instructions, and every other change of state is a call to setGameState. The end runs one way:
 * the result goes into the profile and the results store, and the gain that comes back is handed
 * to the results screen. The clock, the score and the finished flag are the shared state, so a
 * replay has to go through resetGame before it can finish again.
 */
#include "game/minigames/GMiniGameScene.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/platform/sound/CSoundManager.h"
#include "game/model/GLevelProgress.h"
#include "game/model/GLevelScores.h"
#include "game/model/GResultsStore.h"
#include "game/model/GSoundCueNames.h"
#include "game/screens/GMiniCompletedScene.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GServiceLookup.h"
#include "game/screens/IGameServices.h"

#include <algorithm>

namespace quorvane {

using namespace corvado;

namespace {

// The guide's text starts white and transparent.
constexpr u32 hiddenGuideTextColor = 0x00FFFFFF;

} // namespace

GMiniGameScene::GMiniGameScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), state(EGS_CREATED), stateTimeMs(0), openingPauseMs(defaultOpeningPauseMs),
      timeMs(0), score(0), maxLevelTime(0), expertScore(0), configurationLoaded(false), configurationDamaged(false),
      finished(false)
{
    setPeriodMs(basePeriodMs);
}

GMiniGameScene::~GMiniGameScene() = default;

BaseNode* GMiniGameScene::clone(BaseNode* parentNode, SceneManager* manager) const
{
    return nullptr;
}

// The two flags tell three outcomes apart: whole (loaded), damaged, and no file at all, which
// leaves both false and the game playable. The limits are not cleared first, so an element the
// file lacks keeps the value the field already had.
bool GMiniGameScene::loadConfiguration(const core::stringc& folder)
{
    IFileSystem* files = findFileSystem();
    const core::stringc path = folder + configurationFileName;
    CSharedRef<IXMLReader> reader(files ? files->createXMLReader(path) : nullptr);
    configurationLoaded = false;
    configurationDamaged = false;
    if (!reader) {
        CEngineLog::Instance().log("Unable to find configuration for the minigame", folder.c_str(), ELS_ERROR);
        return false;
    }
    // A file read in part, or one that gives the game no time, would end the
    // game at once as if it had been played: it is not played at all.
    const c8* damage = !readConfiguration(reader.get()) ? "Could not read the minigame configuration whole; not played"
                       : maxLevelTime <= 0           ? "Minigame MaxLevelTime not above 0; not played"
                                                     : nullptr;
    if (damage) {
        CEngineLog::Instance().log(damage, path.c_str(), ELS_ERROR);
        configurationDamaged = true;
        return false;
    }
    // Runs only for a file that was accepted, after the damage check. A score of -5 becomes 0 and
    // 2100000000 becomes 2000000000; the game is still played.
    if (expertScore < 0 || expertScore > maxExpertScore) {
        expertScore = expertScore < 0 ? 0 : maxExpertScore;
        CEngineLog::Instance().log("Minigame ExpertScore out of range, bounded", path.c_str(), ELS_WARNING);
    }
    configurationLoaded = true;
    return true;
}

bool GMiniGameScene::isPlayable() const
{
    return !configurationDamaged;
}

bool GMiniGameScene::wasPlayed() const
{
    return !configurationDamaged;
}

// Values are stored as they are met, so when the input ends before the closing tag the fields
// already hold part of the file. The caller must go by the answer, not by the fields.
bool GMiniGameScene::readConfiguration(IXMLReader* reader)
{
    if (!reader)
        return false;
    const core::stringw value(L"Value");
    // One flat pass: nested elements are met in document order, so a
    // self-closing element can swallow none of its siblings.
    while (reader->read()) {
        const EXMLNodeType type = reader->getNodeType();
        const core::stringw& name = reader->getNodeName();
        if (type == EXN_ELEMENT_END && name == L"MiniGame")
            return true;
        if (type != EXN_ELEMENT)
            continue;
        if (name == L"MaxLevelTime")
            maxLevelTime = reader->getAttributeValueAsInt(value, maxLevelTime);
        else if (name == L"ExpertScore")
            expertScore = reader->getAttributeValueAsInt(value, expertScore);
        else
            readConfigurationElement(reader);
    }
    return false;
}

void GMiniGameScene::readConfigurationElement(IXMLReader* reader)
{
}

void GMiniGameScene::onLoaded()
{
    GMiniGameSceneBase::onLoaded();
    sceneNode = bindChild(this, "Scene");
    uiNode = bindChild(sceneNode.get(), "UI");
    guide = bindChild(uiNode.get(), "Zuvor");
    guideText = bindChild(uiNode.get(), "ZuvorText");
}

// Time gathers in every state, but only the opening acts on it here. With steps of 20 ms the
// default pause of 300 ms ends on the fifteenth step; a single longer step ends it too, since the
// test is "at least".
bool GMiniGameScene::onTimer(u32 periodMs)
{
    GMiniGameSceneBase::onTimer(periodMs);
    stateTimeMs += periodMs;
    if (state == EGS_OPENING && stateTimeMs >= openingPauseMs)
        setGameState(EGS_INSTRUCTIONS);
    return true;
}

// Setting the state it already has still restarts the time and plays the effects again. A scene
// without a guide or its text changes state all the same, as each node is tested before use.
void GMiniGameScene::setGameState(s32 newState)
{
    state = newState;
    stateTimeMs = 0;
    static const CStringId appear("Appear");
    static const CStringId disappear("Disappear");
    switch (newState) {
    case EGS_OPENING:
        if (guideText)
            guideText->setTintColor(video::SColor(hiddenGuideTextColor));
        break;
    case EGS_INSTRUCTIONS:
        if (guideText)
            guideText->setState(appear, nullptr);
        break;
    case EGS_PLAYING:
        if (guide)
            guide->setState(disappear, nullptr);
        if (guideText)
            guideText->setState(disappear, nullptr);
        break;
    default:
        break;
    }
}

// Leaves the state and the configuration alone; a new game also needs setGameState for its
// opening. Clearing finished is what lets finishGame run again.
void GMiniGameScene::resetGame()
{
    timeMs = 0;
    score = 0;
    finished = false;
}

bool GMiniGameScene::leaveByMenuButton(const BaseNode* control)
{
    if (!isNamed(control, "MenuButton"))
        return false;
    goBack(2, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
    return true;
}

void GMiniGameScene::finishGame()
{
    // A clock that passes the end again before the results screen is up
    // must neither store twice nor open a second screen.
    if (finished)
        return;
    // Set before the result is stored, so a call that comes in while storing or opening the screen
    // already turns back above.
    finished = true;
    openResults(storeResult());
}

// Without a player, or for a game or index that does not count, it leaves before anything is
// written, the results store included, and the gain is 0.
s32 GMiniGameScene::storeResult()
{
    CProfileProperties* player = CProfileManager::Instance().activeProfile;
    if (!player)
        return 0;
    const s32 index = player->getInt("LevelIndex");
    // A game that ended before it was played unlocks nothing.
    if (!wasPlayed() || !isStorableProgressIndex(index))
        return 0;
    // The index was read before this block moves LevelIndex on, so the lists below are still
    // filled for the location just played. With index 4 and 3 unlocked, 4 becomes unlocked and
    // LevelIndex 5; a replay of 4 changes neither.
    if (player->getInt("MaxUnlockedLevelIndex") < index) {
        player->setInt("MaxUnlockedLevelIndex", index);
        player->setInt("LevelIndex", index + 1);
    }
    const u32 entry = static_cast<u32>(index);
    // Asks for entry + 1 values because slot entry is read and written below: location 4 needs
    // five.
    core::array<s32> scores = readProgressList(*player, kScoresKey, entry + 1);
    s32 gain = 0;
    // Only a better score replaces the stored one. With 800 stored, a score of 1000 gains 200,
    // while 600 gains 0 and leaves the 800.
    if (scores[entry] < score) {
        gain = score - scores[entry];
        scores[entry] = score;
    }
    writeProgressList(*player, kScoresKey, scores);
    core::array<s32> times = readProgressList(*player, kTimesKey, entry + 1);
    // The time of the latest play replaces the old one, better or not. The bound comes before the
    // cast because a u32 above 2147483647 would turn negative as s32.
    times[entry] = static_cast<s32>(std::min<u32>(timeMs, 0x7FFFFFFFu));
    writeProgressList(*player, kTimesKey, times);
    // Called once, after the unlocking and both lists are in the profile, so that one notice
    // covers them all.
    player->onChanged();

    IGameServices* services = IGameServices::getInstance();
    if (GResultsStore* results = services ? services->getResultsStore() : nullptr)
        results->addResult(player->getString("LevelName"),
                           SLevelResult{player->getName(), 0, static_cast<s32>(timeMs / 1000)});
    return gain;
}

// The result is already stored by now, so a results document that fails to load costs the player
// the screen but not the progress.
void GMiniGameScene::openResults(s32 gain)
{
    CContentManager* content = findContentManager();
    CSharedRef<BaseNode> loaded(content ? content->getSceneNode(GMiniCompletedScene::documentPath, true) : nullptr);
    GMiniCompletedScene* results = nodeCast<GMiniCompletedScene>(loaded.get());
    if (!results) {
        CEngineLog::Instance().log(loaded ? "The screen's document holds another class; the screen stays"
                                          : "The screen's document did not load; the screen stays",
                                   GMiniCompletedScene::documentPath, ELS_ERROR);
        return;
    }
    results->setResults(maxLevelTime, static_cast<s32>(std::min<u32>(timeMs, 0x7FFFFFFFu)), gain);
    // The rank of this play's score, as the map ranks the location.
    const CProfileProperties* player = CProfileManager::Instance().activeProfile;
    IGameServices* services = IGameServices::getInstance();
    GLevelScores* scores = services ? services->getLevelScores() : nullptr;
    SLevelScore target{0, 0, 0};
    if (player && scores && scores->findScore(player->getString("LevelName"), target)) {
        // With a target of 500 and an expert score of 900, a score of 499 ranks 0, 500 ranks 1 and
        // 900 ranks 2. The score passed along is the next one to reach: 500 for rank 0, otherwise
        // 900. When no target is found, setRank is not called.
        const s32 reached = score >= target.expertScore ? 2 : score >= target.score ? 1 : 0;
        results->setRank(reached, reached == 0 ? target.score : target.expertScore);
    }
    switchTo(results, true, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
}

void GMiniGameScene::playMiniGameMusic()
{
    // -1: no fade-in (0 would take the music group's).
    if (CSoundManager* sounds = findSoundManager())
        sounds->playCue(CStringId(soundCueName::miniGamesMusic), true, -1);
}

} // namespace quorvane

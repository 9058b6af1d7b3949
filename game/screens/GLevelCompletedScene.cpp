/*
 * Fills a results screen from a finished level, counts the total up on it and chooses the scenes
 * that follow. setLevel has to come before the screen is entered, because setUp runs at the start
 * of the transition and does nothing without a level. After that, onTimer advances the count,
 * rewrites the counted lines and plays two cues by the time in focus. close ends the running level
 * first, then goes back and may open the map or a comic, depending on the player's progress.
 */
#include "game/screens/GLevelCompletedScene.h"

#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "game/model/GComicsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GSoundCueNames.h"
#include "game/screens/GComicsScene.h"
#include "game/screens/GMapScene.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GRunningLevel.h"
#include "game/screens/GScreenTexts.h"
#include "game/screens/IGameServices.h"

#include <algorithm>

namespace quorvane {

using namespace corvado;

namespace {

// Skips a missing node, so layOut can place lines that the scene document may lack. The depth is
// always 1.
void placeNode(BaseNode* node, f32 x, f32 y)
{
    if (node)
        node->setPosition(core::vector3df(x, y, 1.f));
}

} // namespace

GLevelCompletedScene::GLevelCompletedScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), fanfarePlayed(false), musicPlayed(false)
{
}

GLevelCompletedScene::~GLevelCompletedScene() = default;

void GLevelCompletedScene::setLevel(GGameLevelScene* newLevel)
{
    level = CSharedRef<GGameLevelScene>::share(newLevel);
}

// The -1 counts as an untimed level in layOut and onTimer, since it is not above
// lastUntimedLevelNumber.
s32 GLevelCompletedScene::getLevelNumber() const
{
    const GLevelConfiguration* configuration = level ? level->getLevelConfiguration() : nullptr;
    return configuration ? configuration->levelNumber : -1;
}

void GLevelCompletedScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    const CSharedRef<BaseNode> scene = bindChild(this, "Scene");
    bindLine(scene.get(), "ExpertTimeNode", expertTimeNode, expertTimeText);
    bindLine(scene.get(), "TimeNode", timeNode, timeText);
    bindLine(scene.get(), "TimeScoreNode", timeScoreNode, timeScoreText);
    bindLine(scene.get(), "ExpertScoreNode", expertScoreNode, expertScoreText);
    bindLine(scene.get(), "ScoreNode", scoreNode, scoreText);
    doneText = bindChild<TextNode>(scene.get(), "DoneText");
}

bool GLevelCompletedScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    const bool consumed = GBaseSceneNode::onTransitionStart(msg);
    if (msg->to != this)
        return consumed;
    setUp();
    return true;
}

void GLevelCompletedScene::setUp()
{
    if (!level)
        return;
    // Only the music flag is cleared; fanfarePlayed stays as it is, so entering again does not
    // repeat the fanfare.
    musicPlayed = false;
    // The count gets the played time for both of its time values, but 0 and the total for the
    // score, so the score is what climbs. It has to start before writeShownScore and
    // writeShownTime, which read their lines from it.
    count.start(level->levelTime, static_cast<s32>(level->levelTime), 0.f, static_cast<s32>(level->score));
    const GLevelConfiguration* configuration = level->getLevelConfiguration();
    const f32 required = configuration ? static_cast<f32>(configuration->score) : 0.f;
    // With 1000 required and a total of 1250, the lines show 1000 and a bonus of 250. With a total
    // of 900 the completion score is 0 and all 900 appear as bonus. Without a configuration the
    // requirement is 0, so the whole total is bonus as well.
    const f32 completion = required <= level->score ? required : 0.f;
    const s32 bonus = std::max(0, static_cast<s32>(level->score - completion));
    // The configured time is multiplied by 1000 to get milliseconds: 90 becomes 90000.
    const f32 expertTimeMs = configuration ? static_cast<f32>(configuration->levelTime) * 1000.f : 0.f;

    setNodeText(
        timeScoreText.get(), listLine("LevelCompleted_ComplScoreTxt", formatScore(static_cast<s32>(completion))));
    setNodeText(expertScoreText.get(), listLine("LevelCompleted_BonusScoreTxt", formatScore(bonus)));
    writeShownScore();
    setNodeText(expertTimeText.get(), listLine("LevelCompleted_ExpertTimeTxt", formatTime(expertTimeMs)));
    writeShownTime();
    layOut(getLevelNumber());
    if (scoreNode) {
        showNode(scoreNode->findChild(CStringId("Icon"), 1), !expertScoreReached);
        showNode(scoreNode->findChild(CStringId("GoldIcon"), 1), expertScoreReached);
    }
    writeDoneText();
}

// Levels 4 to 34 match neither branch and keep the positions from the scene document. In both
// branches the last visible line stands at y 283: the total for the untimed levels, the played
// time for the final one.
void GLevelCompletedScene::layOut(s32 levelNumber)
{
    if (levelNumber <= lastUntimedLevelNumber) {
        showNode(expertTimeNode.get(), false);
        showNode(timeNode.get(), false);
        placeNode(timeScoreNode.get(), 81.f, 126.f);
        placeNode(expertScoreNode.get(), 81.f, 162.f);
        placeNode(scoreNode.get(), 81.f, 283.f);
    } else if (levelNumber == finalLevelNumber) {
        showNode(timeScoreNode.get(), false);
        showNode(expertScoreNode.get(), false);
        showNode(scoreNode.get(), false);
        placeNode(expertTimeNode.get(), 80.f, 145.f);
        placeNode(timeNode.get(), 80.f, 283.f);
    }
}

void GLevelCompletedScene::writeShownScore()
{
    setNodeText(scoreText.get(), count.scoreLine());
}

void GLevelCompletedScene::writeShownTime()
{
    setNodeText(timeText.get(), count.timeLine());
}

bool GLevelCompletedScene::onTimer(u32 periodMs)
{
    GBaseSceneNode::onTimer(periodMs);
    // The time stays past the delay on later ticks, so the flag is what keeps the cue from
    // starting again. The comparison is strict: at exactly 2000 ms the fanfare still waits for the
    // next tick.
    if (focusedTimeMs > fanfareDelayMs && !fanfarePlayed) {
        playCue(soundCueName::achievementUnlocked, false, noFadeIn);
        fanfarePlayed = true;
    }
    if (focusedTimeMs > musicDelayMs && !musicPlayed) {
        playCue(soundCueName::menuMusic, true, noFadeIn);
        musicPlayed = true;
    }
    // The two tests mirror layOut: level 35 hides the score line and levels up to 3 hide the time
    // line, so only visible lines are rewritten. Level 10 gets both.
    if (count.tick(periodMs)) {
        const s32 levelNumber = getLevelNumber();
        if (levelNumber != finalLevelNumber)
            writeShownScore();
        if (levelNumber > lastUntimedLevelNumber)
            writeShownTime();
    }
    return true;
}

void GLevelCompletedScene::close()
{
    // The level number can still be read further down, because this screen holds its own reference
    // to the level.
    endRunningLevel();
    CProfileProperties* player = findActivePlayer();
    // Both already advanced by the play screen.
    const s32 unlocked = playerInt("MaxUnlockedLevelIndex", -1);
    const s32 index = playerInt("LevelIndex", -1);
    const CStringId leaving = SceneManager::stateNavBackFrom();
    const CStringId entering = SceneManager::stateNavBackTo();
    // Each switch below starts from the scene the one before made current,
    // whose transition the SceneManager completes first.
    if (getLevelNumber() == finalLevelNumber && player && player->getBool("ShowFinalCredits")) {
        // Cleared before leaving, so finishing the final level again takes the ordinary way back.
        // onChanged follows the new value to report it.
        player->setBool("ShowFinalCredits", false);
        player->onChanged();
        goBack(3, leaving, entering);
    } else {
        goBack(2, leaving, entering);
        // The index has already moved on, so 1 means that the very first level was just finished.
        if (index == 1)
            openScreen<GMapScene>(mapScenePath, false);
    }
    // An index behind the unlocked one is an earlier level played again, which brings no comic: 5
    // against 7 stops here, 7 against 7 goes on. The player is tested separately because the two
    // defaults of -1 are equal and would pass.
    if (!player || index < unlocked)
        return;
    IGameServices* services = IGameServices::getInstance();
    const GComicsConfiguration* comics = services ? services->getComicsConfiguration() : nullptr;
    const GComicsEntry* comic = comics ? comics->findByLevel(index) : nullptr;
    // Opened last, so the comic lies over the map or the scene gone back to, and its back button
    // returns there. A level without an entry or with an empty path has no comic.
    if (comic && !comic->scenePath.empty())
        openScreen<GComicsScene>(comic->scenePath, false);
}

} // namespace quorvane

#include "game/screens/GMiniCompletedScene.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GRunningLevel.h"
#include "game/screens/GScreenTexts.h"

namespace quorvane {

using namespace corvado;

GMiniCompletedScene::GMiniCompletedScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), maxLevelTime(0), resultTimeMs(0), resultScore(0)
{
}

GMiniCompletedScene::~GMiniCompletedScene() = default;

void GMiniCompletedScene::setResults(s32 maxTime, s32 timeMs, s32 score)
{
    maxLevelTime = maxTime;
    resultTimeMs = timeMs;
    resultScore = score;
}

void GMiniCompletedScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    const CSharedRef<BaseNode> scene = bindChild(this, "Scene");
    timeNode = bindChild(scene.get(), "TimeNode");
    timeText = bindChild<TextNode>(timeNode.get(), "Text");
    scoreNode = bindChild(scene.get(), "ScoreNode");
    scoreText = bindChild<TextNode>(scoreNode.get(), "Text");
    doneText = bindChild<TextNode>(scene.get(), "DoneText");
}

bool GMiniCompletedScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    const bool consumed = GBaseSceneNode::onTransitionStart(msg);
    if (msg->to != this)
        return consumed;
    playCue("AchievementUnlocked");
    count.start(0.f, resultTimeMs, 0.f, resultScore);
    writeShownValues();
    setNodeText(doneText.get(), formatText("LevelCompleted_Done", activePlayerName()));
    return true;
}

void GMiniCompletedScene::writeShownValues()
{
    setNodeText(scoreText.get(), count.scoreLine());
    setNodeText(timeText.get(), count.timeLine());
}

bool GMiniCompletedScene::onTimer(u32 periodMs)
{
    GBaseSceneNode::onTimer(periodMs);
    if (count.tick(periodMs))
        writeShownValues();
    return true;
}

bool GMiniCompletedScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    if (!msg->control || msg->control->getName() != CStringId("OkButton"))
        return false;
    close();
    return true;
}

bool GMiniCompletedScene::onKeyUp(CEventKeyUp* msg)
{
    if (GBaseSceneNode::onKeyUp(msg))
        return true;
    if (msg->key != keyEscape && msg->key != keyEnter)
        return false;
    close();
    return true;
}

void GMiniCompletedScene::close()
{
    endRunningLevel();
    goBack(2, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
}

} // namespace quorvane

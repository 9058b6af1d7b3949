#include "game/screens/GMiniCompletedScene.h"

#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "game/model/GSoundCueNames.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GRunningLevel.h"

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
    bindLine(scene.get(), "TimeNode", timeNode, timeText);
    bindLine(scene.get(), "ScoreNode", scoreNode, scoreText);
    doneText = bindChild<TextNode>(scene.get(), "DoneText");
}

bool GMiniCompletedScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    const bool consumed = GBaseSceneNode::onTransitionStart(msg);
    if (msg->to != this)
        return consumed;
    playCue(soundCueName::achievementUnlocked, false, noFadeIn);
    count.start(0.f, resultTimeMs, 0.f, resultScore);
    writeShownValues();
    writeDoneText();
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

void GMiniCompletedScene::close()
{
    endRunningLevel();
    goBack(2, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
}

} // namespace quorvane

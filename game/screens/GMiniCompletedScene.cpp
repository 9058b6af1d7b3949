/*
 * Shows the outcome of a mini-game from numbers handed in beforehand. setResults and setRank just
 * store them; the transition into the scene starts the inherited count, writes the lines and then
 * picks the star, so values set after that transition do not reach the count. Timer ticks advance
 * the count and rewrite the time and score lines while it runs. Closing ends the running level
 * before it navigates back.
 */
#include "game/screens/GMiniCompletedScene.h"

#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/widgets/SpriteNode.h"
#include "game/model/GSoundCueNames.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GRunningLevel.h"
#include "game/screens/GScreenTexts.h"
#include "game/screens/GServiceLookup.h"

namespace quorvane {

using namespace corvado;

namespace {

constexpr const char* goldStarPath = "scenes/images/ObjMenu/GoldStar.png";
constexpr const char* silverStarPath = "scenes/images/ObjMenu/SilverStar.png";

// key's text with its first two "#p" replaced.
core::stringw formatText2(const char* key, const core::stringw& first, const core::stringw& second)
{
    const CDictionary* dictionary = findDictionary();
    // Without a dictionary the key is dropped and the arguments stay readable: "Ann" and "1,200"
    // give "Ann 1,200".
    return dictionary ? dictionary->format(key, first, second, L"", L"") : first + L" " + second;
}

} // namespace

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

void GMiniCompletedScene::setRank(s32 reached, s32 nextRankPoints)
{
    rank = reached;
    nextRankScore = nextRankPoints;
}

void GMiniCompletedScene::showRank()
{
    // An unknown rank (-1) leaves the icon as it was loaded and keeps the closing line that
    // writeDoneText wrote.
    if (rank < 0)
        return;
    if (SpriteNode* star = bindChild<SpriteNode>(scoreNode.get(), "Icon").get()) {
        CContentManager* content = findContentManager();
        const char* path = rank >= 2 ? goldStarPath : silverStarPath;
        // Rank 1 takes the silver star and rank 2 the gold one; rank 0 loads nothing, and the icon
        // is hidden below.
        CSharedRef<AtlasTexture> picture(rank > 0 && content ? content->getAtlasTexture(path, false) : nullptr);
        star->setAtlasTexture(picture.get());
        star->setVisible(rank > 0);
    }
    // This replaces the text of writeDoneText, so showRank has to run after it. Rank 2 has no next
    // rank to name and keeps the general line.
    if (rank < 2)
        setNodeText(doneText.get(), formatText2(rank == 1 ? "MiniCompleted_DonePass" : "MiniCompleted_DoneBelow",
                                                activePlayerName(), formatScore(nextRankScore)));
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
    showRank();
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
    // tick also answers true on the step that lands on the targets, so the exact final values get
    // written too.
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

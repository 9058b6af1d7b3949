/*
 * Fills and runs the panel that shows a level's targets. onLoaded binds the nodes, the entering
 * transition writes the texts into them, and the focus timer later starts the music. An opener has
 * to call setLevel and setResuming before the switch, because the texts and the caption are
 * written only at entry. Without a level or its configuration the texts are skipped and the panel
 * still opens.
 */
#include "game/screens/GLevelObjectivesScene.h"

#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GSoundCueNames.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GPlaySceneBase.h"
#include "game/screens/GScreenTexts.h"

namespace quorvane {

using namespace corvado;

GLevelObjectivesScene::GLevelObjectivesScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager)
{
    closeOnEscape = true;
}

GLevelObjectivesScene::~GLevelObjectivesScene() = default;

void GLevelObjectivesScene::setLevel(GGameLevelScene* newLevel)
{
    level = CSharedRef<GGameLevelScene>::share(newLevel);
}

void GLevelObjectivesScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    const CSharedRef<BaseNode> scene = bindChild(this, "Scene");
    levelText = bindChild<TextNode>(scene.get(), "LevelText");
    welcomeText = bindChild<TextNode>(scene.get(), "WelcomeText");
    infoText = bindChild<TextNode>(scene.get(), "InfoText");
    clock = bindChild(scene.get(), "Clock");
    expertTimeText = bindChild<TextNode>(scene.get(), "ExpertTimeText");
    goldStar = bindChild(scene.get(), "GStar");
    expertScoreText = bindChild<TextNode>(scene.get(), "ExpertScoreText");
    silverStar = bindChild(scene.get(), "SStar");
    scoreText = bindChild<TextNode>(scene.get(), "ScoreText");
    okButton = bindChild<ButtonNode>(scene.get(), "OkButton");
}

bool GLevelObjectivesScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    const bool consumed = GBaseSceneNode::onTransitionStart(msg);
    // The base's answer is passed on only when another scene is entered; entering this panel is
    // consumed whatever the base answered.
    if (msg->to != this)
        return consumed;
    playCue(soundCueName::objectivesWindow, false, noFadeIn);
    if (resuming && okButton)
        okButton->setText(L"%Obj_Resume%");
    fillTexts();
    return true;
}

void GLevelObjectivesScene::fillTexts()
{
    const GLevelConfiguration* configuration = level ? level->getLevelConfiguration() : nullptr;
    if (!configuration)
        return;
    // With no stored index the default of -1 hides the welcome line and, being below
    // firstTimedLevelIndex, the timed targets as well.
    const s32 levelIndex = playerInt("LevelIndex", -1);
    setNodeText(levelText.get(), formatText("GamePlay_LEVEL", configuration->name));
    showNode(welcomeText.get(), levelIndex == 0);
    if (levelIndex == 0)
        setNodeText(welcomeText.get(), formatText("MainMenu_WelcomeTxt", activePlayerName()));
    setNodeText(infoText.get(), configuration->description);
    // levelTime is scaled by 1000 before formatting: a levelTime of 90 reaches formatTime as
    // 90000.
    setNodeText(expertTimeText.get(),
        listLine("Obj_ExpertTimeTxt", formatTime(static_cast<f32>(configuration->levelTime) * 1000.f)));
    setNodeText(expertScoreText.get(), listLine("Obj_ExpertScoreTxt", formatScore(configuration->expertScore)));
    setNodeText(scoreText.get(), listLine("Obj_ScoreTxt", formatScore(configuration->score)));
    if (levelIndex < firstTimedLevelIndex) {
        // The casts give the braced list a single element type, BaseNode*, without which the loop
        // would not compile.
        for (BaseNode* hidden : {clock.get(), static_cast<BaseNode*>(expertTimeText.get()), silverStar.get(),
                 static_cast<BaseNode*>(scoreText.get())})
            showNode(hidden, false);
    }
}

bool GLevelObjectivesScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    // The base handles the click first, but its answer is dropped: a click on any other control is
    // reported as not consumed.
    if (!msg->control || msg->control->getName() != CStringId("OkButton"))
        return false;
    goBack(0, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
    return true;
}

bool GLevelObjectivesScene::onTimer(u32 periodMs)
{
    GBaseSceneNode::onTimer(periodMs);
    // Nothing here records that the music began, so while focusedTimeMs stays at 2000 or more each
    // tick calls in again and getOwnMusicCue decides whether there is a cue to play.
    if (focusedTimeMs >= musicDelayMs)
        playLevelMusic();
    return true;
}

void GLevelObjectivesScene::playLevelMusic()
{
    // The music belongs to the play screen below, found as the previous scene; over any other kind
    // of scene the panel starts none.
    const GPlaySceneBase* play = nodeCast<GPlaySceneBase>(getPreviousScene());
    CStringId cue;
    if (!play || !play->getOwnMusicCue(cue) || cue.isEmpty())
        return;
    if (CSoundManager* sounds = findSoundManager())
        sounds->playCue(cue, true, noFadeIn);
}

} // namespace quorvane

/*
 * Loads a level or mini-game step by step and hands the screen over to it. Entering sets loadState
 * to ELS_WAITING, and each timer tick then runs at most one step, which leaves its result in
 * levelScene or playScene for the next one. A level passes through all the steps, while a
 * mini-game leaves at the identify step. A step that fails drops both references and returns to
 * the opener. Level names are folded to one folder under "levels/" before a document is opened.
 */
#include "game/screens/GLoadingLevelScene.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/files/FilePaths.h"
#include "engine/platform/sound/CSoundManager.h"
#include "game/model/GGameLevelScene.h"
#include "game/screens/GMiniGameSceneBase.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GPlaySceneBase.h"
#include "game/screens/IGameServices.h"

namespace quorvane {

using namespace corvado;

namespace {

// The effects of the level and its ambience.
constexpr s32 levelSoundGroup = 2;

} // namespace

GLoadingLevelScene* GLoadingLevelScene::cast(BaseNode* node)
{
    return nodeCast<GLoadingLevelScene>(node);
}

// fullProgress is both the value of a full bar and the most the bar can grow in one tick, which is
// why it reaches any target at once.
GLoadingLevelScene::GLoadingLevelScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), shownProgress(0.f), targetProgress(0.f), fullProgress(100.f),
      loadState(ELS_IDLE)
{
}

GLoadingLevelScene::~GLoadingLevelScene() = default;

void GLoadingLevelScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    const CSharedRef<BaseNode> scene = bindChild(this, "Scene");
    progressBg = bindChild(scene.get(), "ProgressBg");
    progressBar = bindChild(scene.get(), "Progress");
}

bool GLoadingLevelScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    // A transition the base consumes ends here, so the steps are not restarted for it.
    if (GBaseSceneNode::onTransitionStart(msg))
        return true;
    if (msg->to == this) {
        if (CSoundManager* sounds = findSoundManager())
            sounds->stopGroup(levelSoundGroup);
        // The target is lowered before the bar is updated: with 80 still shown, min(80 + 100, 0)
        // brings it back to 0 for the new run.
        targetProgress = 0.f;
        loadState = ELS_WAITING;
        updateProgressBar();
        return true;
    }
    return msg->from == this;
}

bool GLoadingLevelScene::onTimer(u32 periodMs)
{
    GBaseSceneNode::onTimer(periodMs);
    bool succeeded = true;
    switch (loadState) {
    case ELS_WAITING:
        // The comparison is strict, so at exactly 500 ms the screen still waits. This tick only
        // changes the state; the document is loaded on the next one.
        if (focusedTimeMs > firstLoadDelayMs) {
            loadState = ELS_LOAD_LEVEL;
            targetProgress = 10.f;
        }
        break;
    case ELS_LOAD_LEVEL:
        succeeded = loadLevelScene();
        if (succeeded) {
            loadState = ELS_IDENTIFY_LEVEL;
            targetProgress = 50.f;
        }
        break;
    case ELS_IDENTIFY_LEVEL:
        // Sets the next state itself: a mini-game is handed over at once.
        succeeded = identifyLevelScene();
        break;
    case ELS_LOAD_PLAY_SCENE:
        succeeded = loadPlayScene();
        if (succeeded) {
            loadState = ELS_START_LEVEL;
            targetProgress = 80.f;
        }
        break;
    case ELS_START_LEVEL:
        // startLevel sets the idle state and the full target itself, so only its failure needs
        // handling here.
        succeeded = startLevel();
        break;
    default:
        break;
    }
    // A failed step leaves before the bar is touched, since goBackToOpener has already given up
    // the run.
    if (!succeeded) {
        goBackToOpener();
        return true;
    }
    updateProgressBar();
    return true;
}

core::stringc GLoadingLevelScene::getLevelFolder() const
{
    // A name that folds to no folder is used raw. loadLevelScene opens no document for such a
    // name, so there the raw path only appears in the log.
    const core::stringc folder = levelFolderName(levelName);
    return core::stringc("levels/") + (folder.empty() ? levelName : folder) + "/";
}

core::stringc GLoadingLevelScene::levelFolderName(const core::stringc& name, bool* outside)
{
    // The name comes from the map, comics and stored progress: it names one
    // folder under "levels/" and may lead nowhere else.
    if (outside)
        *outside = false;
    if (name.empty())
        return core::stringc();
    const core::stringc levels("levels/");
    core::stringc folded;
    // The empty check above makes name[0] valid. The name is folded with "levels/" in front, so
    // "level8/../level7" becomes "levels/level7", while a name that climbs out of the assets fails
    // to fold and sets outside.
    if (isPathSeparator(name[0]) || !getPathRoot(name).empty() || !normalizeInsidePath(levels + name, folded)) {
        if (outside)
            *outside = true;
        return core::stringc();
    }
    // Names that stay in the assets but miss the folder end here with outside still false: ".."
    // folds to "levels", which is shorter than the prefix, and "../scenes/x" folds to "scenes/x".
    if (folded.size() <= levels.size() || folded.subString(0, levels.size()) != levels)
        return core::stringc();
    const core::stringc folder = folded.subString(levels.size(), folded.size() - levels.size());
    // findFirst gives -1 when there is no slash, so "level7" is accepted, while "level7/sub" is
    // refused because it names a nested folder.
    return folder.findFirst('/') < 0 ? folder : core::stringc();
}

core::stringc GLoadingLevelScene::levelDocumentPath(const core::stringc& name)
{
    const core::stringc folder = levelFolderName(name);
    return folder.empty() ? folder : core::stringc("levels/") + folder + "/Level.qscn";
}

bool GLoadingLevelScene::loadLevelScene()
{
    if (levelName.empty())
        return false;
    const core::stringc folder = getLevelFolder();
    CContentManager* content = findContentManager();
    const core::stringc document = levelDocumentPath(levelName);
    // An empty document path is never passed to the content manager; it ends as a null levelScene,
    // the same logged failure as a document that does not load.
    levelScene = CSharedRef<BaseNode>(content && !document.empty() ? content->getSceneNode(document, false) : nullptr);
    if (!levelScene) {
        CEngineLog::Instance().log("Unable to load level scene", folder.c_str(), ELS_ERROR);
        return false;
    }
    return true;
}

bool GLoadingLevelScene::identifyLevelScene()
{
    if (!levelScene)
        return false;
    if (const GGameLevelScene* level = nodeCast<GGameLevelScene>(levelScene.get())) {
        // A non-null fault is itself the message to log, and it stops the level before the play
        // screen is loaded.
        if (const c8* fault = level->getPlacesFault()) {
            CEngineLog::Instance().log(fault, levelDocumentPath(levelName).c_str(), ELS_ERROR);
            return false;
        }
        loadState = ELS_LOAD_PLAY_SCENE;
        targetProgress = 60.f;
        return true;
    }
    if (GMiniGameSceneBase* miniGame = nodeCast<GMiniGameSceneBase>(levelScene.get())) {
        // Without its configuration the mini-game runs with what it has; a
        // damaged one (logged) is not played: back to the opener.
        miniGame->loadConfiguration(getLevelFolder());
        if (!miniGame->isPlayable())
            return false;
        // This second reference keeps the mini-game held through the switch and past the reset of
        // levelScene, until the method returns.
        const CSharedRef<BaseNode> held = levelScene;
        const bool switched = switchTo(miniGame, true, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
        targetProgress = 100.f;
        loadState = ELS_IDLE;
        levelScene.reset();
        return switched;
    }
    CEngineLog::Instance().log("Unable to identify level scene", getLevelFolder().c_str(), ELS_ERROR);
    return false;
}

bool GLoadingLevelScene::loadPlayScene()
{
    CContentManager* content = findContentManager();
    CSharedRef<BaseNode> loaded(content ? content->getSceneNode(playScenePath, false) : nullptr);
    if (!loaded) {
        CEngineLog::Instance().log("Unable to load GamePlayScene.qscn", playScenePath, ELS_ERROR);
        return false;
    }
    // share takes a reference of its own, because loaded gives up its one when the method ends. A
    // root of another class leaves playScene null.
    playScene = CSharedRef<GPlaySceneBase>::share(nodeCast<GPlaySceneBase>(loaded.get()));
    if (!playScene) {
        CEngineLog::Instance().log("Unable to identify GamePlayScene.qscn", playScenePath, ELS_ERROR);
        return false;
    }
    return true;
}

bool GLoadingLevelScene::startLevel()
{
    GGameLevelScene* level = nodeCast<GGameLevelScene>(levelScene.get());
    if (!playScene || !level)
        return false;
    // The play screen gets its level before it is switched to; if it refuses the level, no switch
    // happens and the caller goes back to the opener.
    const bool started = playScene->startLevel(getLevelFolder(), level);
    if (started)
        switchTo(playScene.get(), false, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
    // The play screen holds the level now, and the SceneManager the play screen.
    levelScene.reset();
    playScene.reset();
    targetProgress = 100.f;
    loadState = ELS_IDLE;
    return started;
}

void GLoadingLevelScene::updateProgressBar()
{
    // A zero fullProgress would divide by zero below, and an unchanged value needs no new bounds.
    if (fullProgress == 0.f || shownProgress == targetProgress)
        return;
    shownProgress = std::min(shownProgress + fullProgress, targetProgress);
    if (!progressBg || !progressBar)
        return;
    // The width is taken afresh from the background each time, so scaling never adds up: at 50 of
    // 100 the bar is half as wide as ProgressBg, with the same height.
    core::vector3df bounds = progressBg->getBounds();
    bounds.X *= shownProgress / fullProgress;
    progressBar->setBounds(bounds);
    progressBar->updateAbsoluteTransform();
}

void GLoadingLevelScene::goBackToOpener()
{
    // Going idle first means that a later tick finds no step to run.
    loadState = ELS_IDLE;
    levelScene.reset();
    playScene.reset();
    goBack(0, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
    setManager(nullptr);
}

CContentManager* GLoadingLevelScene::findContentManager() const
{
    IGameServices* services = IGameServices::getInstance();
    if (CContentManager* content = services ? services->getContentManager() : nullptr)
        return content;
    return CContentManager::fromKey(getContentKey());
}

} // namespace quorvane

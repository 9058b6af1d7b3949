// The play screen's set-up: construction, the binding, the level's start,
// entering and leaving, the timer's steps and the tutorial's release.
#include "game/play/GGamePlayScene.h"
#include "game/play/GGamePlaySceneSupport.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/widgets/TabSceneNode.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GLevelScores.h"
#include "game/model/GLevelUpgradeEffects.h"
#include "game/model/GSoundCueNames.h"
#include "game/model/GXmlReading.h"
#include "game/nodes/GEllipseSectorNode.h"
#include "game/nodes/GLevelPaths.h"
#include "game/screens/GInGameMenuScene.h"
#include "game/screens/GLevelObjectivesScene.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GScreenTexts.h"
#include "game/screens/IGameServices.h"

#include <string>

namespace quorvane {

using namespace corvado;
using namespace playscene;

namespace {

constexpr const char* almostEndCue = "AlmostEnd";
constexpr const char* musicCuePrefix = "GameMusicSetting";

// Null while there are no game services, so callers test one pointer for both a missing game and a
// missing level scene manager.
SceneManager* levelSceneManager()
{
    IGameServices* game = services();
    return game ? game->getLevelSceneManager() : nullptr;
}

// Opens the file's reader only when the file is there, so that a missing
// optional file logs nothing.
CSharedRef<IXMLReader> openIfPresent(const core::stringc& path)
{
    IFileSystem* files = findFileSystem();
    // A missing file and a missing file system both give a null reference, so a caller cannot tell
    // them apart and has to test the result before reading.
    if (!files || !files->existFile(path))
        return CSharedRef<IXMLReader>();
    return CSharedRef<IXMLReader>(files->createXMLReader(path));
}

} // namespace

// The tutorial host gets a reference to a scene still under construction. It is the last member
// declared, so it is built last and, on destruction, goes before the level, the hint window and
// the click filter.
GGamePlayScene::GGamePlayScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), musicCueId(), pendingStep(EPS_NONE), developerCompleted(false),
      objectivesShown(false), tutorialStarted(false), musicStarted(false), timeWarning(false), ready(false),
      levelCompleted(false), hintCountdown(0), tutorial(*this)
{
    // The game events are added to the mask set by the base classes. A plain assignment would drop
    // the events the base scene listens for.
    setEventMask(getEventMask() | EEC_GAME);
    setPeriodMs(timerPeriodMs);
}

// The tutorial is let go first, while this scene still holds the level and the tab scene that were
// handed to it as watched nodes. The click filter exists only once onLoaded ran, hence its test.
GGamePlayScene::~GGamePlayScene()
{
    finishTutorial();
    if (panelClicks)
        panelClicks->detach();
    hintWindow.reset();
    if (CSoundManager* sounds = findSoundManager())
        sounds->stopCue(CStringId(almostEndCue), 0);
}

bool GGamePlayScene::getOwnMusicCue(CStringId& cue) const
{
    cue = musicCueId;
    return true;
}

namespace {

// The panel over the level is see-through: its texts and pictures take no
// press, so that the level (a building, a money letter's icon) gets it. The
// walk goes through the plain groups (tabs, panels); the widgets (buttons,
// lists, check boxes) keep their insides as they are.
void letPicturesAndTextsThrough(BaseNode* node)
{
    // The template root of a control is passed over with everything below it, so the control's own
    // template keeps its hit settings while the children placed in it are changed.
    const ControlNode* group = nodeCast<ControlNode>(node);
    for (u32 i = 0; node && i < node->getChildCount(); ++i) {
        BaseNode* child = node->getChild(i);
        if (group && child == group->getTemplateRoot())
            continue;
        const ControlNode* control = nodeCast<ControlNode>(child);
        if (!control)
            child->setCanBeHit(false);
        // The type is compared exactly, so only plain groups are entered. For example, a picture
        // directly in a tab's plain panel stops taking presses, while one inside a button in that
        // panel is never reached and keeps its setting.
        if (!control || control->getType() == ENT_CONTROL_NODE)
            letPicturesAndTextsThrough(child);
    }
}

} // namespace

// The nodes are bound from the top down, since each lookup starts at the parent found just before
// it: the inner scene, its menu, then the tab scene and the time node. startLevel refuses to run
// until the inner scene was found here.
void GGamePlayScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    internalScene = bindChild(this, "InternalGamePlayScene");
    gameMenu = bindChild(internalScene.get(), "GameMenu");
    actionsTabScene = bindChild<TabSceneNode>(gameMenu.get(), "ActionsTabScene");
    ratingNode = bindChild(gameMenu.get(), "RatingNode");
    timeNode = bindChild(gameMenu.get(), "TimeNode");
    timeText = bindChild<TextNode>(timeNode.get(), "TimeText");
    ellipse = bindChild<GEllipseSectorNode>(timeNode.get(), "Ellipse");
    bindDisplay();
    tooltips.bind(gameMenu.get());
    buildMenu.bind(actionsTabScene.get());
    buildMenu.setTooltips(&tooltips);
    offersPanels.bind(actionsTabScene.get());
    letPicturesAndTextsThrough(actionsTabScene.get());
    // Ahead of the tutorial, which joins the tab scene's watchers later.
    if (panelClicks)
        panelClicks->detach();
    // Any filter from an earlier load was detached just above, so loading twice does not leave two
    // filters on the same nodes.
    panelClicks = CSharedRef<GPanelClickFilter>(new GPanelClickFilter);
    panelClicks->attach(actionsTabScene.get());
    panelClicks->attach(gameMenu.get());
}

// ---- Level start ---------------------------------------------------------------------

bool GGamePlayScene::startLevel(const core::stringc& folder, GGameLevelScene* started)
{
    IGameServices* game = services();
    SceneManager* levels = levelSceneManager();
    CProfileProperties* player = findActivePlayer();
    // Every refusal in this method comes before the level member is replaced, so a failed start
    // leaves the scene with the level it held before.
    if (folder.empty() || !started || !internalScene || !levels || !player)
        return false;

    // The folder is joined to the file names as it stands and must end in a separator: "levels/3"
    // would give "levels/3LevelConfiguration.xml".
    const core::stringc configurationPath = folder + "LevelConfiguration.xml";
    CSharedRef<IXMLReader> reader = openIfPresent(configurationPath);
    if (!reader) {
        CEngineLog::Instance().log("Unable to find configuration for the level", folder.c_str(), ELS_ERROR);
        return false;
    }
    CSharedRef<GLevelConfiguration> configuration(new GLevelConfiguration);
    // A level read in part (cut, garbage, no Properties) would be played with
    // no money and no goals, won at once: it is refused, its line logged by
    // the reader.
    if (!configuration->loadWhole(reader.get(), configurationPath.c_str()))
        return false;
    reader.reset();
    // These values stand only when there is no score table. Otherwise the entry is looked up by
    // "level" plus the configuration's name, so the name "3" reads "level3".
    SLevelScore score{0, 0, 360};
    if (GLevelScores* scores = game ? game->getLevelScores() : nullptr)
        score = scores->getScore(core::stringc("level") + core::stringc(configuration->name.c_str()));
    configuration->score = score.score;
    configuration->expertScore = score.expertScore;
    configuration->levelTime = score.time;

    // When the file does not open, this object stays empty and still goes to setUp, so the level
    // gets a paths object either way.
    CSharedRef<GLevelPaths> paths(new GLevelPaths);
    // Optional, but a missing or unreadable one is logged.
    const core::stringc pathsPath = folder + "LevelPaths.xml";
    if (CSharedRef<IXMLReader> pathsReader = openConfigurationDocument(findFileSystem(), pathsPath.c_str()))
        paths->load(pathsReader.get());

    // From here on the scene holds its own reference to the level. This has to come before
    // openTutorial, which uses the level without a null test.
    level = CSharedRef<GGameLevelScene>::share(started);
    levelCompleted = false;

    // With ShowTutorialLevel at 2, level index 3 gets the tutorial and index 2 does not. Developer
    // mode skips this comparison but still needs ShowTutorialOn.
    const bool tutorialDue = player->getBool("ShowTutorialOn") &&
                             (isDeveloperMode() || player->getInt("ShowTutorialLevel") < player->getInt("LevelIndex"));
    if (tutorialDue)
        openTutorial(folder);

    showNode(ratingNode.get(), configuration->isRatingOn);
    showNode(timeText.get(), configuration->isClockOn);
    if (ellipse)
        ellipse->setAngle1(0);

    // The window belongs to the play screen, not to a level, so a second start uses it again. If
    // it could not be made earlier, this tries once more.
    if (!hintWindow)
        makeHintWindow();

    // Effects, configuration and paths are held only by local references here and passed on as
    // plain pointers, so whatever the level needs after setUp returns must be referenced by the
    // level itself.
    CSharedRef<GLevelUpgradeEffects> effects(new GLevelUpgradeEffects);
    effects->collect(game ? game->getUpgradesConfiguration() : nullptr, configuration.get(),
                     player->getInt("LevelIndex"));
    level->setUp(game ? game->getBuildingsConfiguration() : nullptr, configuration.get(), effects.get(), paths.get(),
                 levels);
    return true;
}

// Needs the level to be set. The tutorial is only opened here; onTimer starts it after the
// objectives. The watched list is the level, the tab scene if there is one, and each building:
// with three buildings and a tab scene, five entries.
void GGamePlayScene::openTutorial(const core::stringc& folder)
{
    STutorialPlace place;
    place.ownerName = "InternalGamePlayScene";
    place.requestTarget = level.get();
    place.watched.push_back(CSharedRef<BaseNode>::share(level.get()));
    if (actionsTabScene)
        place.watched.push_back(CSharedRef<BaseNode>::share(actionsTabScene.get()));
    for (u32 i = 0; i < level->getBuildingCount(); ++i)
        place.watched.push_back(CSharedRef<BaseNode>::share(level->getBuilding(i)));
    tutorial.open((folder + "Tutorial.xml").c_str(), "", place);
}

void GGamePlayScene::makeHintWindow()
{
    const TemplateCollectionNode* templates = GTutorialHost::findScreenTemplates(*this);
    const BaseNode* shape = templates ? templates->findTemplate(CStringId("TutorialWindow")) : nullptr;
    if (!shape || !internalScene)
        return;
    // Lent: the clone's parent holds it; the scene keeps a reference of its own.
    hintWindow = CSharedRef<BaseNode>::share(shape->clone(internalScene.get(), nullptr));
    if (!hintWindow)
        return;
    // Where the tutorial's hints stand, above the bar and under every screen
    // opened over the play screen.
    hintWindow->setPosition(hintWindowAt);
    hintWindow->setVisible(false);
    // The window is cloned from the tutorial's template, but its hints belong to no tutorial, so
    // there is nothing to skip.
    showNode(hintWindow->findChild(CStringId("SkipTutorialButton"), 1), false);
}

// ---- Entering and leaving ---------------------------------------------------------------

bool GGamePlayScene::isCurrentScene() const
{
    // A scene without a scene manager counts as current, so its timer goes on working.
    // onWindowFocus therefore tests for the manager separately before it opens a screen.
    const SceneManager* screens = getSceneManager();
    return !screens || screens->getCurrentScene() == this;
}

void GGamePlayScene::setLevelClockEnabled(bool on)
{
    if (CTimersManager* clock = level ? level->getTimersManager() : nullptr)
        clock->setEnabled(on);
}

void GGamePlayScene::setLevelSoundsPaused(bool paused)
{
    if (CSoundManager* sounds = findSoundManager())
        sounds->setGroupPaused(paused, levelSoundGroup);
}

bool GGamePlayScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    if (GBaseSceneNode::onTransitionStart(msg))
        return true;
    // Cleared at the start of any transition and set again only when one ends in this scene, so
    // losing the window's focus in between does not open the in-game menu.
    ready = false;
    if (msg->from == this && msg->to != this) {
        setLevelClockEnabled(false);
        setLevelSoundsPaused(true);
        return false;
    }
    if (msg->to != this)
        return false;
    setLevelSoundsPaused(false);
    if (CSoundManager* sounds = findSoundManager())
        sounds->stopCue(CStringId(soundCueName::menuMusic), 0);
    const GLevelConfiguration* configuration = level ? level->getLevelConfiguration() : nullptr;
    // A setting index of 2 gives the cue "GameMusicSetting2". Without a configuration the earlier
    // cue name stays.
    if (configuration)
        musicCueId = CStringId((musicCuePrefix + std::to_string(configuration->settingIndex)).c_str());
    SceneManager* levels = levelSceneManager();
    // Only a forward entry hangs the level in and lets the music start anew. Coming back from a
    // menu finds both already in place, and repeating this would insert the level scene manager
    // again.
    if (msg->forward && levels && internalScene && level) {
        internalScene->insertChild(levels, nullptr);
        levels->setScene(level.get());
        musicStarted = false;
    }
    fillBuildAndOffers();
    fillGoalPanels();
    showTabHint(nullptr, GBuildMenu::buildingTab);
    buildMenu.setEmptyPlaceHint(nullptr);
    // A tick of 0 ms brings the clock and the tabs up to date without letting time pass. If the
    // scene does not count as current yet, only the base tick runs.
    onTimer(0);
    onLevelChanged();
    return false;
}

bool GGamePlayScene::onTransitionEnd(CEventSceneTransitionEnd* msg)
{
    const bool consumed = GBaseSceneNode::onTransitionEnd(msg);
    if (msg->to == this) {
        ready = true;
        // Forward is tested first, whatever screen came before. Returning from the objectives
        // leads to the tutorial, and from an achievement popup to the next popup or the results. A
        // return from any other screen, such as the in-game menu, leaves the step unchanged.
        if (msg->forward)
            pendingStep = EPS_OBJECTIVES;
        else if (msg->from && msg->from->isKindOf(EGT_LEVEL_OBJECTIVES_SCENE))
            pendingStep = EPS_TUTORIAL;
        else if (msg->from && msg->from->isKindOf(EGT_ACHIEVEMENT_UNLOCKED_SCENE))
            pendingStep = EPS_ACHIEVEMENT;
        // The level's clock starts only now, not in onTransitionStart, so the transition itself
        // costs the player no level time.
        setLevelClockEnabled(true);
        return true;
    }
    if (msg->from == this) {
        setLevelClockEnabled(false);
        setLevelSoundsPaused(true);
        return false;
    }
    return consumed;
}

bool GGamePlayScene::onWindowFocus(CEventWindowFocus* msg)
{
    const bool consumed = GBaseSceneNode::onWindowFocus(msg);
    if (msg->active)
        return consumed;
    setLevelSoundsPaused(true);
    // Until the objectives were shown, the menu stays closed, as the objectives are still to open
    // by themselves on a timer tick.
    if (getSceneManager() && isCurrentScene() && ready && objectivesShown) {
        openScreen<GInGameMenuScene>(inGameMenuPath, true, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
        IGameServices* game = services();
        if (IDevice* device = game ? game->getDevice() : nullptr) {
            CSharedRef<CEventRepaint> repaint(new CEventRepaint);
            device->dispatch(EDM_SELF_THEN_CHILDREN, repaint.get());
        }
    }
    return consumed;
}

// ---- Timer -------------------------------------------------------------------------------

void GGamePlayScene::openObjectives()
{
    const CSharedRef<GLevelObjectivesScene> objectives =
        loadScreen<GLevelObjectivesScene>(GLevelObjectivesScene::documentPath);
    if (!objectives)
        return;
    objectives->setLevel(level.get());
    // Shown once at the start; any later opening comes back to the level.
    objectives->setResuming(objectivesShown);
    switchTo(objectives.get(), true, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
}

// One tick does at most one pending step. A step that opens the objectives or starts the tutorial
// ends the tick, so the display is refreshed on a later one. While another scene is current, only
// the base tick runs.
bool GGamePlayScene::onTimer(u32 periodMs)
{
    GBaseSceneNode::onTimer(periodMs);
    if (!isCurrentScene())
        return true;
    // At 1980 ms of focus nothing happens; at 2000 ms the cue is played. The flag is set even
    // without a sound manager, so the attempt is made once per forward entry.
    if (focusedTimeMs >= musicDelayMs && !musicStarted) {
        if (CSoundManager* sounds = findSoundManager())
            sounds->playCue(musicCueId, true, -1);
        musicStarted = true;
    }
    switch (pendingStep) {
    case EPS_OBJECTIVES:
        openObjectives();
        // Set after the call, because openObjectives reads the old value to tell the first showing
        // from a resume. It is set even if the screen did not load, so the load is not repeated on
        // every tick.
        objectivesShown = true;
        pendingStep = EPS_NONE;
        return true;
    case EPS_TUTORIAL:
        pendingStep = EPS_NONE;
        // The flag lets the tutorial start once. When the player comes back from a later look at
        // the objectives, the step is dropped and the tick goes on as usual.
        if (objectivesShown && !tutorialStarted) {
            tutorialStarted = true;
            if (ITutorial* running = tutorial.get())
                running->start();
            return true;
        }
        break;
    case EPS_ACHIEVEMENT:
        // Cleared before the calls below, so a step set while they run is not wiped and is seen by
        // the test after the switch.
        pendingStep = EPS_NONE;
        // Popups come one at a time, each return from one leading here again. With two pending,
        // the second opens after the first closes, and the results follow the second. In a level
        // still being played, the last return simply resumes it.
        if (!showNextAchievementPopup() && level && (level->isCompleted() || developerCompleted))
            openLevelCompletedScene();
        break;
    default:
        break;
    }
    if (pendingStep != EPS_NONE)
        return true;
    updateClock();
    if (needsTabTicks())
        fillBuildingTab();
    // Only an offers panel with a delivery under way is refreshed on each tick; the full refresh
    // in onLevelChanged covers the other changes.
    for (GOffersPanels::EKind kind : {GOffersPanels::EOK_MATERIALS, GOffersPanels::EOK_WORKERS}) {
        if (offersPanels.isDelivering(kind))
            offersPanels.refreshOffersPanel(kind);
    }
    if (tutorial.get()) {
        // Only a started tutorial is stepped: its first hint shows on start.
        if (tutorialStarted)
            tutorial.update(periodMs);
    }
    updateHintWindow(periodMs);
    return true;
}

// ---- Tutorial ---------------------------------------------------------------------------

void GGamePlayScene::finishTutorial()
{
    tutorial.release();
}

} // namespace quorvane

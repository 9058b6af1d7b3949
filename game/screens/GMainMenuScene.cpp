/*
 * Runs the main menu from the transitions that enter and leave it. Entering starts the sounds,
 * greets the player and either hides the background panel or, after a completed level, sets it
 * scrolling. The end of the scroll, the back button and leaving the scene all meet in slideBack,
 * which brings the menu into place and puts the panel away. Clicks are told apart by the control's
 * name and open a screen, start play or hand the configured address to the device. clipListening
 * tells whether the scene is among clipNode's pre-handlers and has to change together with that
 * registration.
 */
#include "game/screens/GMainMenuScene.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventNode.h"
#include "engine/core/ICursorControl.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GSoundCueNames.h"
#include "game/model/GXmlReading.h"
#include "game/screens/GAchievementsScene.h"
#include "game/screens/GCreditsScene.h"
#include "game/screens/GInGameMenuScene.h"
#include "game/screens/GLevelOpening.h"
#include "game/screens/GMapScene.h"
#include "game/screens/GOptionsScene.h"
#include "game/screens/GSelectPlayerScene.h"
#include "game/screens/GSharedContent.h"
#include "game/screens/IGameServices.h"

#ifndef QUORVANE_PUBLISHER_URL
// With the empty default openPublisherPage returns before it does anything, so a build needs no
// address.
#define QUORVANE_PUBLISHER_URL ""
#endif

namespace quorvane {

using namespace corvado;

namespace {

// One id for both the start of the scroll and the test for its end, which must agree or the menu
// would not slide in by itself.
const CStringId& scrollingState()
{
    static const CStringId id("Scrolling");
    return id;
}

} // namespace

bool isPublisherUrl(const std::string& address)
{
    const bool scheme = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
    if (!scheme)
        return false;
    // Unsigned, so that bytes from 128 up pass; as negative signed values they would count as
    // below 33 and be refused.
    for (unsigned char c : address) {
        if (c < 33 || c == 127)
            return false;
    }
    return true;
}

GMainMenuScene::GMainMenuScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), publisherUrl(QUORVANE_PUBLISHER_URL), trafficPaths(new GLevelPaths()),
      clipListening(false)
{
    loadDocument(findFileSystem(), trafficPaths.get(), trafficPathsPath);
}

GMainMenuScene::~GMainMenuScene()
{
    // The scene's reference to clipNode goes only after this body, so the node is still there to
    // be told; otherwise it would keep a handler that no longer exists.
    if (clipNode && clipListening)
        clipNode->removePreHandler(this);
}

void GMainMenuScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    sceneRoot = CSharedRef<BaseNode>::share(findSceneRoot());
    welcomeText = CSharedRef<TextNode>::share(childOfKind<TextNode>(sceneRoot.get(), "WelcomeText"));
    const BaseNode* background = findChild(CStringId("BgScene"), 1);
    // Null when either level is missing; backButton and clipNode are then tested before each use
    // in the methods below.
    const BaseNode* active = background ? background->findChild(CStringId("ActiveBg"), 1) : nullptr;
    backButton = CSharedRef<ControlNode>::share(childOfKind<ControlNode>(active, "BackButton"));
    clipNode = CSharedRef<BaseNode>::share(active ? active->findChild(CStringId("ClipNode"), 1) : nullptr);
}

bool GMainMenuScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    GBaseSceneNode::onTransitionStart(msg);
    if (msg->to == this) {
        emptyCache();
        IDevice* device = findDevice();
        if (ICursorControl* cursor = device ? device->getCursorControl() : nullptr)
            cursor->setVisible(true);
        if (CSoundManager* sounds = findSoundManager()) {
            sounds->playCue(CStringId(soundCueName::menuMusic), true, 0);
            sounds->playCue(CStringId(soundCueName::mainMenuAmbient), true, 0);
        }
        showWelcome();
        // Without a previous scene from is null, and the menu takes the plain entry with panel and
        // back button hidden.
        if (msg->from && msg->from->getType() == EGT_LEVEL_COMPLETED_SCENE) {
            startScrolling();
        } else {
            if (clipNode)
                clipNode->setVisible(false);
            if (backButton) {
                backButton->setEnabled(false);
                backButton->setVisible(false);
            }
        }
        return true;
    }
    if (msg->from == this) {
        // The player may leave in the middle of the scroll. The instant form ends it, takes the
        // scene off clipNode's pre-handlers and leaves the menu in place for the next entry.
        slideBack(true);
        if (msg->to && msg->to->isKindOf(EGT_MAP_SCENE))
            stopTownCues();
        return true;
    }
    return false;
}

bool GMainMenuScene::onTransitionEnd(CEventSceneTransitionEnd* msg)
{
    GBaseSceneNode::onTransitionEnd(msg);
    if (msg->to == this) {
        if (!CProfileManager::Instance().activeProfile) {
            // The name entry is opened from the list itself, so it appears only when the list
            // could be opened.
            if (GSelectPlayerScene* list = openScreen<GSelectPlayerScene>(
                    GSelectPlayerScene::documentPath, true, SceneManager::stateNavFrom(), SceneManager::stateNavTo()))
                list->openScreen<GSelectPlayerInputNameScene>(GSelectPlayerScene::inputNamePath, true,
                                                              SceneManager::stateNavFrom(), SceneManager::stateNavTo());
        }
        return true;
    }
    if (msg->from == this) {
        // A second stop, because the town's cars can play their cues while the transition is still
        // running, after the stop at its start.
        if (msg->to && msg->to->isKindOf(EGT_MAP_SCENE))
            stopTownCues();
        return true;
    }
    return false;
}

// The base class sees the click first, but its answer is not used. "Baloon" matches no action and
// is still consumed by the last test; a control of another name gives false.
bool GMainMenuScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    const ControlNode* control = msg->control;
    static const CStringId noTransition("NoTransTo");
    static const CStringId slideOut("NavFromSlide");
    static const CStringId slideIn("NavToSlide");
    if (isNamed(control, "QuitButton"))
        openScreen<GQuitConfirmationScene>(GQuitConfirmationScene::documentPath, true, noTransition, SceneManager::stateNavTo());
    else if (isNamed(control, "ChangePlayerButton"))
        openScreen<GSelectPlayerScene>(GSelectPlayerScene::documentPath, true, slideOut, SceneManager::stateNavTo());
    else if (isNamed(control, "NewGameButton"))
        startNewGame();
    else if (isNamed(control, "CreditsButton"))
        openScreen<GCreditsScene>(GCreditsScene::documentPath, true, slideOut, SceneManager::stateNavTo());
    else if (isNamed(control, "OptionsButton"))
        openScreen<GOptionsScene>(GOptionsScene::documentPath, true, slideOut, slideIn);
    else if (isNamed(control, "AchievementsButton"))
        openScreen<GAchievementsScene>(GAchievementsScene::documentPath, true, slideOut, SceneManager::stateNavTo());
    else if (isNamed(control, "Baloon2"))
        openPublisherPage();
    else if (isNamed(control, "BackButton"))
        slideBack(false);
    else if (!isNamed(control, "Baloon"))
        return false;
    return true;
}

bool GMainMenuScene::onChildrenStateEnded(CEventNodeChildrenStateEnded* msg)
{
    if (clipNode && msg->node == clipNode.get()) {
        // Another state ending on clipNode is passed on unconsumed and does not reach the base
        // class; events of other nodes do.
        if (msg->stateId != scrollingState())
            return false;
        slideBack(false);
        return true;
    }
    return GBaseSceneNode::onChildrenStateEnded(msg);
}

void GMainMenuScene::slideBack(bool instant)
{
    static const CStringId slideIn("NavBackToSlide");
    static const CStringId disappear("Disappear");
    if (sceneRoot) {
        sceneRoot->setVisible(true);
        sceneRoot->setState(slideIn, nullptr);
        // Only the slide jumps to its end (and tells of it): a jump of the
        // states that never ran would leave the panel where they end.
        if (instant)
            sceneRoot->stopState(slideIn, true);
    }
    if (clipNode) {
        // slideBack also runs when nothing has scrolled, as on each departure from the menu; the
        // flag keeps it from removing a registration that was not made.
        if (clipListening)
            clipNode->removePreHandler(this);
        clipListening = false;
        clipNode->setVisible(false);
        const core::array<BaseNode*>& children = clipNode->getChildren();
        // The handler is already off at this point, so stopping the children cannot lead back into
        // slideBack by way of the pre-handler.
        for (u32 i = 0; i < children.size(); ++i)
            children[i]->stopAllStates(false);
    }
    if (backButton) {
        // Disabled before "Disappear" plays, so that a click during that state does not start the
        // slide again.
        backButton->setEnabled(false);
        backButton->setState(disappear, nullptr);
        if (instant)
            backButton->stopState(disappear, true);
    }
}

void GMainMenuScene::startNewGame()
{
    CProfileProperties* player = CProfileManager::Instance().activeProfile;
    if (!player)
        return;
    // Only -1 leads straight into the first level, with LevelIndex set before the loading screen
    // opens. With 0 or 3, for example, LevelIndex stays as it was and the map opens.
    if (player->getInt("MaxUnlockedLevelIndex") == -1) {
        player->setInt("LevelIndex", 0);
        openLevelLoading(*this, firstLevelName);
        return;
    }
    openScreen<GMapScene>(mapScenePath, false, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
}

void GMainMenuScene::emptyCache()
{
    emptyContentCache(findContentManager(), sharedContent);
}

// The menu music is not in this list, so leaving for the map does not stop it here.
void GMainMenuScene::stopTownCues()
{
    CSoundManager* sounds = findSoundManager();
    if (!sounds)
        return;
    for (const char* cue : {soundCueName::mainMenuAmbient, soundCueName::mainMenuCarOut, soundCueName::mainMenuCarTo})
        sounds->stopCue(CStringId(cue), 0);
}

void GMainMenuScene::openPublisherPage()
{
    if (publisherUrl.empty())
        return;
    // Tested at each use and not once in the constructor, since publisherUrl is public and may
    // have been set since. A refused address is logged as an error, while an empty one passes
    // silently.
    if (!isPublisherUrl(publisherUrl)) {
        CEngineLog::Instance().log("The publisher's address is no http or https address", publisherUrl.c_str(), ELS_ERROR);
        return;
    }
    if (IDevice* device = findDevice())
        device->openUrl(publisherUrl.c_str());
}

void GMainMenuScene::showWelcome()
{
    if (!welcomeText)
        return;
    const CProfileProperties* player = CProfileManager::Instance().activeProfile;
    // Without an active player the greeting is formatted with an empty name.
    welcomeText->setText(formatText("MainMenu_WelcomeTxt", player ? player->getName() : core::stringw()));
}

void GMainMenuScene::startScrolling()
{
    if (sceneRoot) {
        sceneRoot->setVisible(false);
        // The menu waits here, hidden, until slideBack shows it and plays its slide.
        sceneRoot->setPosition(core::vector3df(1024.f, 0.f, 0.f));
    }
    if (clipNode) {
        // Registered before the state starts, so that its end cannot be missed; the flag prevents
        // a second registration when a scroll is already being listened to.
        if (!clipListening)
            clipNode->addPreHandler(this);
        clipListening = true;
        clipNode->setVisible(true);
        clipNode->setChildrenState(scrollingState(), nullptr);
    }
    if (backButton) {
        // Undoes the disabling and hiding done by slideBack or by a plain entry.
        backButton->setEnabled(true);
        backButton->setVisible(true);
        backButton->setState(CStringId("Appear"), nullptr);
    }
}

} // namespace quorvane

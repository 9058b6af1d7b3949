// The play screen's message map and its handlers of the keys, the screen's
// buttons and the level's messages; the building menu's, the pointer's and
// the income's handlers stand with their concerns.
#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessages.h"
#include "game/play/GGamePlayScene.h"
#include "game/play/GGamePlaySceneSupport.h"
#include "game/screens/GCreditsScene.h"
#include "game/screens/GInGameMenuScene.h"
#include "game/screens/GScreenTexts.h"

namespace quorvane {

using namespace corvado;
using namespace playscene;

namespace {

// Rain of the developer key, ms.
constexpr s32 developerRainMs = 30000;
// Added to or taken from the level by the developer keys in onKeyUp.
constexpr f32 developerMaterials = 1000.f;
constexpr f32 developerMoney = 100000.f;

} // namespace

// Extends the base scene's map with this screen's handlers. The static reference builds it on the
// first call and shares it between all instances. onUnusedMessage takes a plain CEvent, which
// names no message of its own, so its id is given explicitly.
const CMessageMap& GGamePlayScene::getMessageMap()
{
    static const CMessageMap& map = CMessageMap::derive(GBaseSceneNode::getMessageMap())
                                        .on<&GGamePlayScene::onLevelCompleted>()
                                        .on<&GGamePlayScene::onDayEnded>()
                                        .on<&GGamePlayScene::onBuildingSelected>()
                                        .on<&GGamePlayScene::onUnusedMessage>(EGM_UNUSED)
                                        .on<&GGamePlayScene::onLevelChangedMessage>()
                                        .on<&GGamePlayScene::onBuildingConstructed>()
                                        .on<&GGamePlayScene::onBuildingIncome>()
                                        .on<&GGamePlayScene::onOperationDone>();
    return map;
}

// ---- Keys and buttons --------------------------------------------------------------------

bool GGamePlayScene::onKeyUp(CEventKeyUp* msg)
{
    // The base scene goes first; a key it handles reaches neither the menu nor the developer keys.
    if (GBaseSceneNode::onKeyUp(msg))
        return true;
    if (msg->key == keyEscape) {
        openScreen<GInGameMenuScene>(inGameMenuPath, true, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
        return true;
    }
    // Escape above works for every player. From here on the keys change the level directly, and
    // outside developer mode they are reported as unhandled.
    if (!isDeveloperMode())
        return false;
    switch (msg->key) {
    case keyE:
        // Marks the completion as forced before the level ends. Shift is passed on as
        // normalScoreOnly.
        developerCompleted = true;
        completeLevel(msg->shift);
        return true;
    // The developer keys below count as handled even without a level; they then do nothing.
    case keyR:
        if (level) {
            CSharedRef<GRainMessage> rain(new GRainMessage(developerRainMs, developerRainMs));
            level->handleMessage(rain.get());
        }
        return true;
    case keyMultiply:
    case keyAdd:
    case keyDivide:
    case keyMinus:
        if (level) {
            if (msg->key == keyMultiply)
                level->materials += developerMaterials;
            else if (msg->key == keyAdd)
                level->money += developerMoney;
            else if (msg->key == keyDivide)
                level->freeWorkers += 1;
            else
                level->money -= developerMoney;
            // The values were written straight into the level, so the screen has to be refreshed
            // by hand.
            onLevelChanged();
        }
        return true;
    default:
        return false;
    }
}

bool GGamePlayScene::onControlClicked(CEventControlClicked* msg)
{
    // The base's answer is not used: whatever it returns, the click closes the hint window and
    // goes through the checks below.
    GBaseSceneNode::onControlClicked(msg);
    closeHintWindow();
    const BaseNode* control = msg->control;
    // Opens the same menu with the same transitions as the Escape key.
    if (isNamed(control, "MenuButton")) {
        openScreen<GInGameMenuScene>(inGameMenuPath, true, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
        return true;
    }
    if (isNamed(control, "HelpButton")) {
        openScreen<GHelpScene>(helpPath, true, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
        return true;
    }
    // The empty place's sell button before the building tab's.
    if (buildMenu.onClicked(control))
        return true;
    if (runBuildingCommand(control))
        return true;
    // Opening the goals still returns false, unlike the menu and help buttons, so the caller sees
    // the click as not handled.
    if (isNamed(control, "GoalsButton")) {
        openObjectives();
        return false;
    }
    // Past this line the click is on the skip button; any other control that matched nothing above
    // leaves here.
    if (!isNamed(control, "SkipTutorialButton"))
        return false;
    // The finish takes the button's window down: nothing of msg->control is
    // touched after it.
    if (ITutorial* running = tutorial.get())
        running->finish();
    // Stored and saved at once, so the choice to skip lasts beyond this level. Without an active
    // player only the running tutorial ends.
    if (CProfileProperties* player = findActivePlayer()) {
        player->setBool("ShowTutorialOn", false);
        saveActivePlayer();
    }
    // Leaves tutorial mode only if the level is paused at this point, after the tutorial has
    // finished. A level that is already running gets no message.
    if (level && level->isPaused())
        sendGameMessage(level.get(), new GTutorialModeMessage(false));
    return false;
}

// ---- Game messages -----------------------------------------------------------------------

bool GGamePlayScene::onLevelCompleted(GLevelCompletedMessage* msg)
{
    // A regular completion scores in full. completeLevel ignores the call if the level has already
    // ended, for instance through the developer key.
    completeLevel(false);
    return true;
}

// Marks the message as handled without acting on it.
bool GGamePlayScene::onUnusedMessage(CEvent* msg)
{
    return true;
}

bool GGamePlayScene::onLevelChangedMessage(GLevelChangedMessage* msg)
{
    onLevelChanged();
    return true;
}

bool GGamePlayScene::onOperationDone(GOperationDoneMessage* msg)
{
    // A finished operation needs the same refresh as any other level change.
    onLevelChanged();
    return true;
}

} // namespace quorvane

/*
 * Turns clicks and keys on small screens into scene switches and writes a line of statistics at
 * each tick. The pause menu returns to the level, opens another screen, or ends the level through
 * closeLevel before it leaves. The quit question closes the device or goes back. The overlay
 * builds its text node when it is entered and refills it in onTimer, so a tick without that node
 * changes nothing. The level sits in a scene manager reached through IGameServices, which is why
 * ending it is a step of its own beside the menu's switches.
 */
#include "game/screens/GInGameMenuScene.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/graphics/BaseFont.h"
#include "engine/widgets/TextNode.h"
#include "game/screens/GCreditsScene.h"
#include "game/screens/GOptionsScene.h"
#include "game/screens/IGameServices.h"

#include <irrlicht/IVideoDriver.h>

#include <string>

namespace quorvane {

using namespace corvado;

// ---- Pause menu ----------------------------------------------------------------------

GInGameMenuScene::GInGameMenuScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager)
{
    closeOnEscape = true;
}

GInGameMenuScene::~GInGameMenuScene() = default;

bool GInGameMenuScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    GBaseSceneNode::onTransitionStart(msg);
    return msg->to == this;
}

bool GInGameMenuScene::onTransitionEnd(CEventSceneTransitionEnd* msg)
{
    GBaseSceneNode::onTransitionEnd(msg);
    return msg->to == this;
}

// Without game services or a level scene manager there is nothing to end and the call returns
// quietly, so the buttons that use it still switch scenes.
void GInGameMenuScene::closeLevel()
{
    IGameServices* services = IGameServices::getInstance();
    SceneManager* level = services ? services->getLevelSceneManager() : nullptr;
    if (!level)
        return;
    level->setScene(nullptr);
    // The clock belongs to the manager and outlasts the scene just removed; left stopped, it would
    // also hold up whatever that manager shows next.
    if (CTimersManager* clock = level->getManager())
        clock->setEnabled(true);
}

bool GInGameMenuScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    const BaseNode* control = msg->control;
    if (isNamed(control, "ResumeButton")) {
        goBack(0, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
    } else if (isNamed(control, "RestartButton")) {
        // The level ends before the switch, as for "MainMenuButton" below. Resuming and the
        // screens opened on top leave it in place, since play can go on after them.
        closeLevel();
        // Past the play scene to the loading scene, which loads the level again.
        goBack(1);
    } else if (isNamed(control, "OptionsButton")) {
        openScreen<GOptionsScene>(GOptionsScene::documentPath, true, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
    } else if (isNamed(control, "HelpButton")) {
        openScreen<GHelpScene>(GHelpScene::documentPath, true, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
    } else if (isNamed(control, "MainMenuButton")) {
        closeLevel();
        goBackToType(EGT_MAIN_MENU_SCENE, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
    } else if (isNamed(control, "ExitGameButton")) {
        // "NoTransTo" takes the place of the leaving state, so the pause menu does not slide out
        // while the question comes in. goBackUnchanged passes the same name on the entering side,
        // and the two calls have to match.
        openScreen<GQuitConfirmationScene>(GQuitConfirmationScene::documentPath, true, CStringId("NoTransTo"), SceneManager::stateNavTo());
    } else {
        // A click on anything else is not consumed.
        return false;
    }
    return true;
}

// ---- Quit question ------------------------------------------------------------------

bool GQuitConfirmationScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    GBaseSceneNode::onTransitionStart(msg);
    return msg->to == this;
}

bool GQuitConfirmationScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    if (isNamed(msg->control, "YesButton")) {
        // Without a device nothing closes, but the click still counts as handled.
        if (IDevice* device = findDevice())
            device->closeDevice();
        return true;
    }
    if (isNamed(msg->control, "NoButton")) {
        goBackUnchanged();
        return true;
    }
    return false;
}

bool GQuitConfirmationScene::onKeyUp(CEventKeyUp* msg)
{
    // A key the base has consumed must not go back a second time. The closeOnEscape flag, which
    // the pause menu sets, would accept Enter as well, so this screen handles Escape itself.
    if (GBaseSceneNode::onKeyUp(msg))
        return true;
    if (msg->key != keyEscape)
        return false;
    goBackUnchanged();
    return true;
}

void GQuitConfirmationScene::goBackUnchanged()
{
    goBack(0, SceneManager::stateNavBackFrom(), CStringId("NoTransTo"));
}

// ---- Statistics overlay ------------------------------------------------------------

GDebugStatsScene::GDebugStatsScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager)
{
    setPeriodMs(0);
}

GDebugStatsScene::~GDebugStatsScene() = default;

bool GDebugStatsScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    GBaseSceneNode::onTransitionStart(msg);
    if (msg->to != this)
        return false;
    // Entering again must not leave two texts on top of each other, so the old node goes first.
    // The reference is dropped only after removeChild, which still needs the node.
    if (statsTextNode)
        removeChild(statsTextNode.get());
    statsTextNode.reset();
    CSharedRef<BaseNode> made(CNodeFactory::Instance().createNode(L"TextNode", CContentKey()));
    // The factory hands out a plain node, so its type is checked. If it is no TextNode,
    // statsTextNode stays null, onTimer skips its update and the event is consumed all the same.
    TextNode* text = nodeCast<TextNode>(made.get());
    if (!text)
        return true;
    statsTextNode = CSharedRef<TextNode>::share(text);
    addChild(text);
    text->setPosition(core::vector3df(0.f, 0.f, 0.f));
    text->setPivotPoint(core::vector2df(0.f, 0.f));
    text->setText(L"0");
    if (CContentManager* content = findContentManager()) {
        CSharedRef<BaseFont> font(content->getFont(fontPath, false));
        // The overlay works without the font too; the text node then simply does not get one set.
        if (font)
            text->setFont(font.get());
    }
    return true;
}

bool GDebugStatsScene::onTimer(u32 periodMs)
{
    GBaseSceneNode::onTimer(periodMs);
    IDevice* device = findDevice();
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    // The device, the driver and the text may each be missing; the last text then stays on screen.
    if (!statsTextNode || !driver)
        return true;
    IGameServices* services = IGameServices::getInstance();
    // Missing game services show as a step of 0 ms, so the other two figures still appear.
    statsTextNode->setText(statsText(device->getFramesPerSecond(), services ? services->getLastStepMs() : 0,
                                     driver->getPrimitiveCountDrawn()));
    return true;
}

core::stringw GDebugStatsScene::statsText(s32 framesPerSecond, u32 stepMs, u32 primitives)
{
    // The halving is a whole-number division, so 257 primitives show as 128. The text is copied
    // into the returned string while the local one is still alive, which keeps c_str valid for
    // long enough.
    const std::wstring text = L"fps: " + std::to_wstring(framesPerSecond) + L"\nms:" + std::to_wstring(stepMs) +
                              L"\n" + std::to_wstring(primitives / 2);
    return core::stringw(text.c_str());
}

} // namespace quorvane

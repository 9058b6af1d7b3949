/*
 * Runs a search in which the children of "HitObjects" are the objects still to find, so the child
 * count is both the number shown and the test for the end. A press reaches onMouseDown through
 * sendToChildren, and found takes the hit object out of the tree. giveHint picks a target and
 * keeps it in hintTarget until that object is found, while hintCooldownMs, counted down by
 * onTimer, spaces out the trails.
 */
#include "game/minigames/GMiniGameHiddenScene.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CRandom.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextUtils.h"
#include "engine/widgets/SpawnerNode.h"
#include "game/minigames/GHiddenObjects.h"
#include "game/model/GSoundCueNames.h"
#include "game/nodes/GPathMovableNode.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GServiceLookup.h"

namespace quorvane {

using namespace corvado;

GMiniGameHiddenScene::GMiniGameHiddenScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), hintCooldownMs(0), hintPaths(new GLevelPaths())
{
    setPeriodMs(gamePeriodMs);
}

GMiniGameHiddenScene::~GMiniGameHiddenScene() = default;

void GMiniGameHiddenScene::onLoaded()
{
    GMiniGameScene::onLoaded();
    const BaseNode* game = getSceneNode() ? getSceneNode()->findChild(CStringId("Game"), 1) : nullptr;
    const BaseNode* background = game ? game->findChild(CStringId("BgObjects"), 1) : nullptr;
    hitObjects = bindChild(game, "HitObjects");
    hintTrail = bindChild<GPathMovableNode>(background, "HintTrailNode");
    foundNode = bindChild<SpawnerNode>(background, "FoundNode");
    const BaseNode* ui = getUiNode();
    timeTargText = bindChild<TextNode>(ui, "TimeTarg");
    timeCurrText = bindChild<TextNode>(ui, "TimeCurr");
    objCountText = bindChild<TextNode>(ui, "ObjCount");
}

bool GMiniGameHiddenScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    const bool consumed = GMiniGameScene::onTransitionStart(msg);
    if (consumed || msg->to != this)
        return consumed;
    playMiniGameMusic();
    resetGame();
    setNodeText(timeCurrText.get(), formatMinutesSeconds(maxLevelTime > 0 ? static_cast<u32>(maxLevelTime) : 0));
    showObjectCount();
    setGameState(EGS_OPENING);
    return true;
}

bool GMiniGameHiddenScene::onTimer(u32 periodMs)
{
    GMiniGameScene::onTimer(periodMs);
    timeMs += periodMs;
    setNodeText(timeTargText.get(), formatMinutesSeconds(timeMs));
    // Only the sign matters, so the value may pass below 0: 5 left minus a period of 20 gives -15,
    // and the next hint is open.
    if (hintCooldownMs > 0)
        hintCooldownMs -= static_cast<s32>(periodMs);
    if (hintTrail)
        hintTrail->updateMovement(periodMs);
    return true;
}

bool GMiniGameHiddenScene::sendToChildren(s32 mode, CEvent* msg)
{
    if (msg && msg->getType() == EET_LEFT_BUTTON_DOWN)
        onMouseDown(*static_cast<CEventLeftButtonDown*>(msg));
    return GMiniGameScene::sendToChildren(mode, msg);
}

void GMiniGameHiddenScene::onMouseDown(const CEventLeftButtonDown& msg)
{
    if (state == EGS_INSTRUCTIONS) {
        setGameState(EGS_PLAYING);
        return;
    }
    if (state != EGS_PLAYING || !hitObjects)
        return;
    const core::vector3df point(static_cast<f32>(msg.x), static_cast<f32>(msg.y), 0.f);
    for (u32 i = 0; i < hitObjects->getChildCount(); ++i) {
        BaseNode* object = hitObjects->getChild(i);
        if (object->hitTest(point)) {
            found(object);
            // found removes the child, which shifts the indices and the count, so the walk has to
            // end here. The first hit in child order wins, one object per press.
            break;
        }
    }
    // Tested after the walk and not in found, so a "HitObjects" without children also ends the
    // game on the first press while playing.
    if (hitObjects->getChildCount() == 0) {
        score = expertScore;
        finishGame();
    }
}

void GMiniGameHiddenScene::found(BaseNode* object)
{
    // Resetting hintTarget and removeChild can both drop a reference to the object; held keeps it
    // alive until this method returns.
    const CSharedRef<BaseNode> held = CSharedRef<BaseNode>::share(object);
    // Finding the hinted object frees the hint, and the negative cooldown lets the next click
    // start a trail at once. Finding another object leaves the target, the trail and the cooldown
    // as they are.
    if (hintTarget.get() == object) {
        hintTarget.reset();
        hintCooldownMs = -1;
        if (hintTrail)
            hintTrail->stop();
    }
    hiddenObjects::showFoundEffect(getSceneManager(), foundNode.get(), *object);
    hitObjects->removeChild(object);
    showObjectCount();
    playCue(soundCueName::objFound);
}

void GMiniGameHiddenScene::showObjectCount()
{
    if (hitObjects)
        setNodeText(objCountText.get(), core::stringw(hitObjects->getChildCount()));
}

bool GMiniGameHiddenScene::onControlClicked(CEventControlClicked* msg)
{
    if (GMiniGameScene::onControlClicked(msg) || leaveByMenuButton(msg->control))
        return true;
    if (isNamed(msg->control, "HintButton")) {
        giveHint();
        return true;
    }
    return false;
}

void GMiniGameHiddenScene::giveHint()
{
    playCue(soundCueName::hoHint);
    // The early return on 0 also guards the modulo below.
    const u32 count = hitObjects ? hitObjects->getChildCount() : 0;
    if (count == 0)
        return;
    // A target not yet found is kept, so repeated clicks point to the same object and do not
    // reveal one after another.
    if (!hintTarget)
        hintTarget = CSharedRef<BaseNode>::share(hitObjects->getChild(CRandom::Instance().next() % count));
    if (hintCooldownMs > 0)
        return;
    // The cooldown starts even when no trail follows because hintTrailPoints gives no points.
    hintCooldownMs = hintCooldownPeriodMs;
    const core::array<core::vector2df> points = hiddenObjects::hintTrailPoints(*hintPaths, *hintTarget, 1);
    if (hintTrail && !points.empty())
        hiddenObjects::startTrail(*hintTrail, points, hintTrailSpeed);
}

void GMiniGameHiddenScene::readConfigurationElement(IXMLReader* reader)
{
    if (reader->getNodeName() == L"HintPaths")
        hiddenObjects::readHintPaths(reader, findFileSystem(), *hintPaths);
}

} // namespace quorvane

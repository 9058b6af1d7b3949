/*
 * Plays a search for one item at a time. drawOrder fixes the sequence in items at load, and index
 * marks the current one for the presses, the hover test, the preview and the hints. A press on the
 * current item moves index on, and showNextItem then either presents the next one or ends the
 * game. Mouse events are taken in sendToChildren on their way to the nodes, and hovered carries
 * the result of the last move over to onTimer, which repeats the trail.
 */
#include "game/minigames/GMiniGameHidden2Scene.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CRandom.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/particles/BaseEmitter.h"
#include "engine/widgets/ParticleSystemNode.h"
#include "engine/widgets/SpawnerNode.h"
#include "engine/widgets/SpriteNode.h"
#include "game/minigames/GHiddenObjects.h"
#include "game/model/GSoundCueNames.h"
#include "game/nodes/GPathMovableNode.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GServiceLookup.h"

#include <cmath>

namespace quorvane {

using namespace corvado;

namespace {

// The preview's bounds take its picture's size.
constexpr s32 previewStretch = SpriteNode::EIS_FIT_BOUNDS;

core::vector3df cursorPoint(const CEventMouse& msg)
{
    return core::vector3df(static_cast<f32>(msg.x), static_cast<f32>(msg.y), 0.f);
}

} // namespace

GMiniGameHidden2Scene::GMiniGameHidden2Scene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), index(0), hovered(false), hintPaths(new GLevelPaths()),
      hintTrailVelocity(defaultTrailVelocity), hintTrailPPS(defaultTrailPPS)
{
    setPeriodMs(gamePeriodMs);
}

GMiniGameHidden2Scene::~GMiniGameHidden2Scene() = default;

void GMiniGameHidden2Scene::onLoaded()
{
    GMiniGameScene::onLoaded();
    index = 0;
    const BaseNode* game = getSceneNode() ? getSceneNode()->findChild(CStringId("Game"), 1) : nullptr;
    const BaseNode* background = game ? game->findChild(CStringId("BgObjects"), 1) : nullptr;
    hintTrail = bindChild<GPathMovableNode>(background, "HintTrailNode");
    foundNode = bindChild<SpawnerNode>(background, "FoundNode");
    const BaseNode* ui = getUiNode();
    timeTargText = bindChild<TextNode>(ui, "TimeTarg");
    timeCurrText = bindChild<TextNode>(ui, "TimeCurr");
    objCountText = bindChild<TextNode>(ui, "ObjCount");
    preview = bindChild<SpriteNode>(ui, "PrevewImage");
    drawOrder(game ? game->findChild(CStringId("HitObjects"), 1) : nullptr);
    if (preview) {
        preview->setImageStretchX(previewStretch);
        preview->setImageStretchY(previewStretch);
    }
}

// Builds a random permutation: the slot of a drawn node is filled with the last one and the list
// is shortened, so each child is taken exactly once. With A, B, C, D and i = 1, B is taken and A,
// D, C remain. The work is done on a copy of the pointers, so hitObjects keeps its own child
// order.
void GMiniGameHidden2Scene::drawOrder(const BaseNode* hitObjects)
{
    items.clear();
    if (!hitObjects)
        return;
    std::vector<BaseNode*> work(hitObjects->getChildren().const_pointer(),
                                hitObjects->getChildren().const_pointer() + hitObjects->getChildCount());
    CRandom& random = CRandom::Instance();
    while (!work.empty()) {
        const size_t i = random.nextMT() % work.size();
        items.push_back(CSharedRef<BaseNode>::share(work[i]));
        work[i] = work.back();
        work.pop_back();
    }
}

bool GMiniGameHidden2Scene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    const bool consumed = GMiniGameScene::onTransitionStart(msg);
    if (consumed || msg->to != this)
        return consumed;
    playMiniGameMusic();
    resetGame();
    index = 0;
    // timeCurrText gets the configured time once, here, while onTimer writes the running time to
    // timeTargText.
    setNodeText(timeCurrText.get(), formatMinutesSeconds(maxLevelTime > 0 ? static_cast<u32>(maxLevelTime) : 0));
    setNodeText(objCountText.get(), L"0");
    // Without items the game is over, but the results may open only once
    // this scene is current: the first tick ends it.
    if (!items.empty())
        showNextItem();
    setGameState(EGS_OPENING);
    return true;
}

bool GMiniGameHidden2Scene::onTimer(u32 periodMs)
{
    GMiniGameScene::onTimer(periodMs);
    if (items.empty() && state != EGS_CREATED && !finished) {
        score = expertScore;
        finishGame();
        return true;
    }
    timeMs += periodMs;
    setNodeText(timeTargText.get(), formatMinutesSeconds(timeMs));
    if (hintTrail) {
        // The trail moves before the idle test, so one that ends in this tick is started again at
        // once while hovered holds.
        hintTrail->updateMovement(periodMs);
        if (hovered && currentItem() && isTrailIdle())
            startHintTrail(*currentItem(), 1);
    }
    return true;
}

bool GMiniGameHidden2Scene::isTrailIdle() const
{
    return hintTrail && !hintTrail->isWalking();
}

bool GMiniGameHidden2Scene::sendToChildren(s32 mode, CEvent* msg)
{
    const s32 type = msg ? msg->getType() : 0;
    if (type == EET_LEFT_BUTTON_DOWN)
        onMouseDown(*static_cast<CEventLeftButtonDown*>(msg));
    else if (type == EET_MOUSE_MOVE)
        onMouseMove(*static_cast<CEventMouseMove*>(msg));
    return GMiniGameScene::sendToChildren(mode, msg);
}

void GMiniGameHidden2Scene::onMouseDown(const CEventLeftButtonDown& msg)
{
    // The press that closes the instructions returns here, so it cannot also find an item lying
    // under the cursor.
    if (state == EGS_INSTRUCTIONS) {
        setGameState(EGS_PLAYING);
        return;
    }
    BaseNode* item = currentItem();
    if (state != EGS_PLAYING || !item || !item->hitTest(cursorPoint(msg)))
        return;
    // A running trail leads to the item just found. It is stopped before the next item is shown,
    // since isTrailIdle would otherwise hold back the next hint until it ended.
    if (hintTrail)
        hintTrail->stop();
    hiddenObjects::showFoundEffect(getSceneManager(), foundNode.get(), *item);
    item->setVisible(false);
    // index has to move on before showNextItem, which reads it for the count, the preview and the
    // end of the game. The found item stays in items and is only hidden, so the pointer remains
    // valid.
    ++index;
    showNextItem();
    playCue(soundCueName::objFound);
}

void GMiniGameHidden2Scene::onMouseMove(const CEventMouseMove& msg)
{
    BaseNode* item = currentItem();
    if (!item)
        return;
    const bool hit = item->hitTest(cursorPoint(msg)) != nullptr;
    // Only the change from outside to inside starts a trail. If one is still running at that
    // moment, hovered is set all the same and onTimer starts the next when it ends.
    if (hit != hovered && hit && isTrailIdle())
        startHintTrail(*item, 1);
    hovered = hit;
}

void GMiniGameHidden2Scene::showNextItem()
{
    const BaseNode* item = currentItem();
    if (!item) {
        score = expertScore;
        finishGame();
        return;
    }
    // The current item is included: with 5 items and an index of 2 the text shows 3.
    setNodeText(objCountText.get(), core::stringw(static_cast<u32>(items.size()) - index));
    showPreview(*item);
    // The cursor may already rest on the new item; clearing hovered makes the next move over it
    // count as entering.
    hovered = false;
}

void GMiniGameHidden2Scene::showPreview(const BaseNode& item)
{
    if (!preview)
        return;
    const auto entry = previewNames.find(item.getName());
    const core::stringc name = entry != previewNames.end() ? entry->second : core::stringc();
    CContentManager* content = findContentManager();
    CSharedRef<AtlasTexture> picture(
        content ? content->getAtlasTexture(core::stringc(previewFolder) + name + ".png", false) : nullptr);
    preview->setAtlasTexture(picture.get());
    // With EIS_FIT_BOUNDS the bounds follow the picture, so pending updates are carried out before
    // they are read. Without this the pivot could be worked out from the previous picture's size.
    if (preview->isTransformDirty())
        preview->updateAbsoluteTransform();
    if (preview->isColorDirty())
        preview->updateAbsoluteColor();
    const core::vector3df& bounds = preview->getBounds();
    // The pivot is the centre on a whole pixel, with halves rounded up: a width of 101 gives 51
    // and one of 100 gives 50. It is set anew for each picture because their sizes can differ.
    preview->setPivotPoint(
        core::vector2df(std::floor(bounds.X * 0.5f + 0.5f), std::floor(bounds.Y * 0.5f + 0.5f)));
}

void GMiniGameHidden2Scene::startHintTrail(const BaseNode& item, u32 passes)
{
    if (!hintTrail)
        return;
    ParticleSystemNode* particles = childOfKind<ParticleSystemNode>(hintTrail.get(), "Particles");
    BaseEmitter* emitter = particles ? particles->getEmitter() : nullptr;
    const core::array<core::vector2df> points = hiddenObjects::hintTrailPoints(*hintPaths, item, passes);
    if (points.empty())
        return;
    if (emitter) {
        const f32 pps = static_cast<f32>(hintTrailPPS);
        emitter->setPPSRange(core::vector2df(pps, pps));
    }
    hiddenObjects::startTrail(*hintTrail, points, hintTrailVelocity);
}

bool GMiniGameHidden2Scene::onControlClicked(CEventControlClicked* msg)
{
    if (GMiniGameScene::onControlClicked(msg) || leaveByMenuButton(msg->control))
        return true;
    if (isNamed(msg->control, "HintButton")) {
        // The cue sounds on each click, even when no trail starts because one is running or no
        // item is left.
        playCue(soundCueName::hoHint);
        if (currentItem() && isTrailIdle())
            startHintTrail(*currentItem(), buttonHintPasses);
        return true;
    }
    return false;
}

void GMiniGameHidden2Scene::readConfigurationElement(IXMLReader* reader)
{
    const core::stringw& name = reader->getNodeName();
    const core::stringw value(L"Value");
    // A missing "Value" keeps the setting, as the base's elements do.
    if (name == L"ItemsToFind")
        readItems(reader);
    else if (name == L"HintPaths")
        hiddenObjects::readHintPaths(reader, findFileSystem(), *hintPaths);
    else if (name == L"HintTrailVelocity")
        hintTrailVelocity = reader->getAttributeValueAsFloat(value, hintTrailVelocity);
    else if (name == L"HintTrailPPS")
        hintTrailPPS = reader->getAttributeValueAsInt(value, hintTrailPPS);
}

// Replaces the whole map. The names become CStringId keys so that showPreview can look them up by
// a node's name; if a "Name" appears twice, the last "Filename" wins.
void GMiniGameHidden2Scene::readItems(IXMLReader* reader)
{
    previewNames.clear();
    // An empty element has no closing tag, so the loop would read past it into the elements that
    // follow.
    if (reader->isEmptyElement())
        return;
    const core::stringw nameKey(L"Name");
    const core::stringw fileKey(L"Filename");
    while (reader->read()) {
        const EXMLNodeType type = reader->getNodeType();
        if (type == EXN_ELEMENT_END && reader->getNodeName() == L"ItemsToFind")
            return;
        if (type == EXN_ELEMENT && reader->getNodeName() == L"Item")
            previewNames[CStringId(toUtf8(reader->getAttributeValue(nameKey)))] =
                toUtf8(reader->getAttributeValue(fileKey));
    }
}

} // namespace quorvane

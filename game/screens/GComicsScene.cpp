/*
 * Plays a comic part by part, driven by clicks and by the ends of node states. Entering starts
 * nextPart, which shows a part and plays its appearance; when that ends, nextText brings up the
 * bubbles one at a time, and the end of the last one leads through endPart and the part's
 * disappearance to the next part. The scene hears of these ends as a pre-handler on "Parts" and on
 * the current part's "Bg". currentPart, currentText and partEnding hold the position, and since a
 * state may end within the call that starts it, they are updated before states are played.
 */
#include "game/screens/GComicsScene.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "game/model/GSoundCueNames.h"
#include "game/screens/GLoadingLevelScene.h"
#include "game/screens/GNodeBinding.h"

namespace quorvane {

using namespace corvado;

namespace {

// The names the comic's documents give their states and bubbles. There are
// three bubble kinds: one that waits for a click and goes when the next comes
// ("TextBg"), one that goes on by itself once it has appeared
// ("TextBgNoWait"), and one that goes on by itself and stays until the part
// ends ("TextBgNoDisappear").
struct SComicNames {
    CStringId onAppear{"OnAppear"};
    CStringId onDisappear{"OnDisappear"};
    // Played on the children of the earlier parts once the last part ends.
    CStringId unhide{"Unhide"};
    CStringId waitingBubble{"TextBg"};
    CStringId passingBubble{"TextBgNoWait"};
    CStringId stayingBubble{"TextBgNoDisappear"};
};

const SComicNames& names()
{
    // Built on first use, so no id is interned during static initialisation.
    static const SComicNames interned;
    return interned;
}

// node must not be null; showPart passes existing children of "Bg".
bool isBubble(const BaseNode* node)
{
    const CStringId name = node->getName();
    return name == names().waitingBubble || name == names().passingBubble || name == names().stayingBubble;
}

} // namespace

// currentText runs from -1, before the first bubble, to texts.size(), past the last.
// auctionHandedOver is not reset by a new entry, so one scene object hands over at most once.
GComicsScene::GComicsScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), currentPart(0), currentText(-1), partEnding(false), auctionHandedOver(false)
{
}

GComicsScene::~GComicsScene()
{
    // The watched nodes are shared and may outlive this scene, so both registrations must be
    // removed or they would call a destroyed handler.
    watchBackground(nullptr);
    if (partsNode)
        partsNode->removePreHandler(this);
}

void GComicsScene::onLoaded()
{
    GBaseSceneNode::onLoaded();
    // Loading may run again: the old nodes are released before they are rebound, otherwise this
    // scene would stay registered on them.
    watchBackground(nullptr);
    if (partsNode)
        partsNode->removePreHandler(this);
    const CSharedRef<BaseNode> scene = bindChild(this, "Scene");
    darkBg = bindChild(scene.get(), "DarkBg");
    backButton = bindChild(scene.get(), "BackButton");
    partsNode = bindChild(scene.get(), "Parts");
    showNode(backButton.get(), false);
    parts.clear();
    if (partsNode) {
        // The parts report the ends of their children's states to "Parts".
        partsNode->addPreHandler(this);
        // The order of the children is the order of play; each stays hidden until showPart.
        for (u32 i = 0; i < partsNode->getChildCount(); ++i) {
            BaseNode* part = partsNode->getChild(i);
            part->setVisible(false);
            parts.push_back(CSharedRef<BaseNode>::share(part));
        }
    }
    // A comic without parts shows its button at once, so it can still be left.
    showNode(backButton.get(), parts.empty());
}

bool GComicsScene::onTransitionStart(CEventSceneTransitionStart* msg)
{
    const bool consumed = GBaseSceneNode::onTransitionStart(msg);
    if (msg->to != this)
        return consumed;
    // Started only if not already playing, so coming back does not restart music that is still
    // running.
    playCue(soundCueName::comicsMusic, true, noFadeIn);
    return true;
}

bool GComicsScene::onTransitionEnd(CEventSceneTransitionEnd* msg)
{
    const bool consumed = GBaseSceneNode::onTransitionEnd(msg);
    if (msg->to != this)
        return consumed;
    // Going back (from the auction) continues the comic.
    if (msg->forward) {
        // nextPart increments first, so -1 makes it begin with part 0.
        currentPart = -1;
        partEnding = false;
        watchBackground(nullptr);
    }
    nextPart();
    return true;
}

bool GComicsScene::onControlClicked(CEventControlClicked* msg)
{
    GBaseSceneNode::onControlClicked(msg);
    if (backButton && msg->control == backButton.get())
        leave();
    else if (!partEnding)
        nextText();
    return true;
}

bool GComicsScene::onKeyUp(CEventKeyUp* msg)
{
    if (GBaseSceneNode::onKeyUp(msg))
        return true;
    // closeOnEscape keeps its default of false here, so the base leaves Escape to this method, and
    // Enter does not close the comic.
    if (msg->key != keyEscape)
        return false;
    leave();
    return true;
}

bool GComicsScene::onChildrenStateEnded(CEventNodeChildrenStateEnded* msg)
{
    // Other parts report here too, such as the earlier ones playing "Unhide"; only the current
    // part may move the comic on.
    if (msg->node && msg->node == getCurrentPart())
        onPartStateEnded(msg->stateId);
    return GBaseSceneNode::onChildrenStateEnded(msg);
}

bool GComicsScene::onChildStateEnded(CEventNodeChildStateEnded* msg)
{
    const BaseNode* node = msg->node;
    if (node && !texts.empty()) {
        // With three bubbles, currentText is 3 once the last has been passed. Only then does the
        // end of the last bubble's disappearance end the part; a waiting bubble that has merely
        // appeared does nothing until a click.
        const bool pastLast = currentText == static_cast<s32>(texts.size());
        if (node == getCurrentText() && msg->stateId == names().onAppear && node->getName() != names().waitingBubble)
            nextText();
        else if (pastLast && node == texts.back().get() && msg->stateId == names().onDisappear && getCurrentPart())
            endPart();
    }
    return GBaseSceneNode::onChildStateEnded(msg);
}

void GComicsScene::nextPart()
{
    watchBackground(nullptr);
    const s32 count = static_cast<s32>(parts.size());
    // Stops at count: with three parts, 3 means finished, and a further call only shows the button
    // again.
    if (currentPart < count)
        ++currentPart;
    if (currentPart >= count) {
        showNode(backButton.get(), true);
        if (backButton)
            backButton->setState(names().onAppear, nullptr);
        return;
    }
    BaseNode* part = parts[static_cast<u32>(currentPart)].get();
    if (!auctionHandedOver && part->findChild(CStringId(auctionMarkerName), 1)) {
        // Set before the attempt, so a loading screen that fails to open is not tried again.
        auctionHandedOver = true;
        // Coming back (going back does not restart the comic) runs this step
        // again, which then shows the marked part.
        if (handOverToAuction()) {
            // Undoes the step: with the marker in part 2, currentPart returns to 1, and the next
            // entry by going back increments it to 2 and shows that part.
            --currentPart;
            return;
        }
        // Without a loading screen the comic goes on with the marked part.
    }
    showPart(part);
}

bool GComicsScene::handOverToAuction()
{
    GLoadingLevelScene* loading = openScreen<GLoadingLevelScene>(
        GLoadingLevelScene::documentPath, false, CStringId("NavFromComics3"), CStringId("NavToComics3"));
    if (!loading)
        return false;
    loading->levelName = auctionLevelName;
    return true;
}

void GComicsScene::showPart(BaseNode* part)
{
    texts.clear();
    BaseNode* bg = part->findChild(CStringId("Bg"), 1);
    // The bubbles report the ends of their states to "Bg".
    watchBackground(bg);
    for (u32 i = 0; bg && i < bg->getChildCount(); ++i) {
        BaseNode* bubble = bg->getChild(i);
        if (isBubble(bubble)) {
            bubble->setVisible(false);
            texts.push_back(CSharedRef<BaseNode>::share(bubble));
        }
    }
    // Reset before the state is played: a part without children ends it at once and calls nextText
    // from inside playPartState.
    currentText = -1;
    part->setVisible(true);
    playCue(soundCueName::objectivesWindow, false, noFadeIn);
    playPartState(names().onAppear);
}

void GComicsScene::nextText()
{
    BaseNode* part = getCurrentPart();
    if (!part)
        return;
    // Held by reference because a state change below can run handlers that move to another part
    // and clear texts.
    const CSharedRef<BaseNode> previous = CSharedRef<BaseNode>::share(getCurrentText());
    // The index moves first: a disappearing last bubble whose state ends at
    // once then already counts as the last one. Past the last bubble it stays.
    if (currentText < static_cast<s32>(texts.size()))
        ++currentText;
    const CSharedRef<BaseNode> next = CSharedRef<BaseNode>::share(getCurrentText());
    if (previous && previous->getName() == names().waitingBubble) {
        previous->setState(names().onDisappear, nullptr);
        // The last bubble may end at once and carry the comic through endPart into the next part;
        // this call then has nothing left to do.
        if (getCurrentPart() != part)
            return;
    }
    if (next) {
        next->setVisible(true);
        playCue(soundCueName::comicsText, false, noFadeIn);
        next->setState(names().onAppear, nullptr);
        return;
    }
    // A part with bubbles ends when its last bubble has disappeared.
    if (texts.empty()) {
        // A part without bubbles skips endPart, so "DarkBg" is left alone. The flag is set first
        // because a childless part finishes inside the next call, which clears it again.
        partEnding = true;
        playPartState(names().onDisappear);
    }
}

void GComicsScene::endPart()
{
    // Staying bubbles remain visible so that they go together with the part.
    for (const CSharedRef<BaseNode>& text : texts) {
        if (text->getName() != names().stayingBubble)
            text->setVisible(false);
    }
    partEnding = true;
    const s32 ended = currentPart;
    if (darkBg) {
        // With four parts, "DarkBg" appears after part 0 and disappears after part 3, when parts 0
        // to 2 are unhidden. A single part is both first and last and gets both states in turn.
        if (ended == 0)
            darkBg->setState(names().onAppear, nullptr);
        if (ended == static_cast<s32>(parts.size()) - 1) {
            darkBg->setState(names().onDisappear, nullptr);
            for (s32 i = 0; i < ended; ++i)
                parts[static_cast<u32>(i)]->setChildrenState(names().unhide, nullptr);
        }
    }
    playPartState(names().onDisappear);
}

void GComicsScene::playPartState(CStringId state)
{
    BaseNode* part = getCurrentPart();
    if (!part)
        return;
    // Keeps the part alive while handlers run during the state change.
    const CSharedRef<BaseNode> held = CSharedRef<BaseNode>::share(part);
    part->setChildrenState(state, nullptr);
    // A part without children tells only itself that they are done.
    if (part->getChildCount() == 0 && part == getCurrentPart())
        onPartStateEnded(state);
}

// For childless parts this nests: appear, nextText, disappear and nextPart can all run within one
// call.
void GComicsScene::onPartStateEnded(CStringId state)
{
    if (state == names().onAppear) {
        nextText();
    } else if (state == names().onDisappear) {
        // Cleared before the next part starts, so that it accepts clicks.
        partEnding = false;
        nextPart();
    }
}

void GComicsScene::watchBackground(BaseNode* bg)
{
    // Returning early for the same node keeps the handler from being added twice. At most one
    // background is watched, and null just stops watching.
    if (watchedBg.get() == bg)
        return;
    if (watchedBg)
        watchedBg->removePreHandler(this);
    watchedBg = CSharedRef<BaseNode>::share(bg);
    if (watchedBg)
        watchedBg->addPreHandler(this);
}

// Null both before the first part (-1) and after the last (parts.size()), which callers use as the
// sign that no part is playing.
BaseNode* GComicsScene::getCurrentPart() const
{
    return currentPart >= 0 && currentPart < static_cast<s32>(parts.size()) ? parts[static_cast<u32>(currentPart)].get()
                                                                            : nullptr;
}

BaseNode* GComicsScene::getCurrentText() const
{
    return currentText >= 0 && currentText < static_cast<s32>(texts.size()) ? texts[static_cast<u32>(currentText)].get()
                                                                            : nullptr;
}

void GComicsScene::leave()
{
    goBack(0, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
}

} // namespace quorvane

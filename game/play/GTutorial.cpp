/*
 * Runs the tutorial's hints one after another. load reads them, start joins the device's message
 * receivers and shows the first; from then on handleMessage feeds the current hint's actions and
 * update steps them. A hint ends in update, once one of its actions is done or its message box is
 * confirmed, and endHint then shows the next. Clicks that no action counted are kept, so that a
 * later hint can use them. When no hint is left, update lets go of the nodes and returns false.
 */
#include "game/play/GTutorial.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/ControlNode.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GGameMessages.h"
#include "game/play/GTutorialHintList.h"
#include "game/screens/GServiceLookup.h"
#include "game/screens/IGameServices.h"

namespace quorvane {

using namespace corvado;

namespace {

constexpr f32 windowDepth = 1999.f;
// Room kept free around the point an arrow shows.
constexpr f32 arrowRoom = 56.f;
// The design screen, and the play screen's bar of buttons along its top.
constexpr f32 screenWidth = 1024.f, screenHeight = 768.f, topBar = 64.f, screenMargin = 8.f;

// The window's parts from its origin, rotation and scale left out.
void uniteParts(const BaseNode* node, const core::vector2df& origin, core::rectf& box, bool& any)
{
    const core::vector2df at = origin + core::vector2df(node->getPosition().X, node->getPosition().Y);
    if (node->isVisible() && node->getBounds().X > 0 && node->getBounds().Y > 0) {
        const core::rectf part(at, at + core::vector2df(node->getBounds().X, node->getBounds().Y));
        // The first part sets the box outright; growing it from its initial value would take in
        // the origin as well.
        if (any) {
            box.addInternalPoint(part.UpperLeftCorner);
            box.addInternalPoint(part.LowerRightCorner);
        } else {
            box = part;
            any = true;
        }
    }
    // A hidden node adds no box of its own, yet its children are still visited.
    for (u32 i = 0; i < node->getChildCount(); ++i)
        uniteParts(node->getChild(i), at, box, any);
}

// Where a hint without its own Position shows the window: its default place
// unless the window would cover a point an arrow shows; then the first of
// the screen's other corners that covers none and stays on the screen.
core::vector2df placeOffArrows(const GTutorialHint& hint, const BaseNode& window)
{
    const core::vector2df first(hint.position.X, hint.position.Y);
    if (hint.ownPosition || hint.arrows.empty())
        return first;
    core::rectf extent;
    bool any = false;
    // Starts from the children, so that the window's position from the hint before does not shift
    // the extent.
    for (u32 i = 0; i < window.getChildCount(); ++i)
        uniteParts(window.getChild(i), core::vector2df(), extent, any);
    if (!any)
        return first;
    // The extent is relative to the window's origin, so its edge is subtracted. If it starts at x
    // -20, left is 8 + 20 = 28, which puts the drawn edge at 8.
    const f32 left = screenMargin - extent.UpperLeftCorner.X;
    const f32 right = screenWidth - screenMargin - extent.LowerRightCorner.X;
    const f32 top = topBar + screenMargin - extent.UpperLeftCorner.Y;
    const f32 bottom = screenHeight - screenMargin - extent.LowerRightCorner.Y;
    // Tried in order: the given place, then the two that change a single coordinate, then the
    // corners.
    const core::vector2df places[] = {first, {left, first.Y}, {first.X, top}, {left, top}, {right, top},
                                      {right, bottom}, {left, bottom}};
    for (const core::vector2df& at : places) {
        const core::rectf box(extent.UpperLeftCorner + at, extent.LowerRightCorner + at);
        bool covers = false;
        for (u32 i = 0; i < hint.arrows.size() && !covers; ++i) {
            const core::vector3df& point = hint.arrows[i].position;
            // The point grows to a square of 112 units: an arrow at 500, 300 keeps 444..556 by
            // 244..356 free.
            covers = box.isRectCollided(core::rectf(point.X - arrowRoom, point.Y - arrowRoom, point.X + arrowRoom,
                                                    point.Y + arrowRoom));
        }
        if (!covers)
            return at;
    }
    // Each place covers some arrow's point, so the given one is as good as the others.
    return first;
}
constexpr f32 arrowLayerDepth = 2000.f;
// The skip button sits this far below the text's top.
constexpr f32 skipButtonBelowText = 85.f;

// The names the tutorial binds, plays and compares, interned once.
struct SNames {
    CStringId window{"TutorialWindow"};
    CStringId arrow{"TutorialArrow"};
    CStringId text{"Text"};
    CStringId skipButton{"SkipTutorialButton"};
    CStringId skipHighlight{"bg"};
    CStringId confirmButton{"Button"};
    CStringId navTo{"NavTo"};
    CStringId textBackground[2]{CStringId("Type1"), CStringId("Type2")};
    // The cue played as the window comes up.
    CStringId windowCue{"TutorialWindow"};
};

const SNames& names()
{
    // Built on the first call and shared by the later ones, so the strings are not interned again
    // for each message.
    static const SNames interned;
    return interned;
}

bool isClickOn(const CEvent* msg, const CStringId& name)
{
    if (!msg || msg->getType() != EET_CONTROL_CLICKED_NOTIFY)
        return false;
    // The type test above must come first, as this cast checks nothing itself.
    const ControlNode* control = static_cast<const CEventControlClicked*>(msg)->control;
    return control && control->getName() == name;
}

IDevice& deviceOf()
{
    IGameServices* services = IGameServices::getInstance();
    IDevice* device = services ? services->getDevice() : nullptr;
    return device ? *device : IDevice::Instance();
}

void detach(BaseNode* node)
{
    if (node && node->getParent())
        node->getParent()->removeChild(node);
}

} // namespace

GTutorial::GTutorial(BaseNode* ownerNode, TemplateCollectionNode* templates, CContentManager* content)
    : contentManager(CSharedRef<CContentManager>::share(content)), requestTarget(nullptr), currentHint(0),
      owner(ownerNode), confirmed(false), started(false), device(nullptr)
{
    setEventMask(EEC_KEYBOARD | EEC_MOUSE | EEC_NODE);
    // An early return leaves hintList null, which marks a tutorial that cannot run: load returns
    // false, the hint count is 0 and start never sets started.
    if (!owner || !templates)
        return;
    arrowLayer = CSharedRef<BaseNode>(new BaseNode(CContentKey(), owner, nullptr));
    arrowLayer->setPosition(core::vector3df(0.f, 0.f, arrowLayerDepth));
    arrowTemplate = CSharedRef<BaseNode>::share(templates->findTemplate(names().arrow));
    const BaseNode* windowTemplate = templates->findTemplate(names().window);
    if (!windowTemplate)
        return;
    // A clone made with a parent is the parent's; this reference is ours.
    window = CSharedRef<BaseNode>::share(windowTemplate->clone(owner, nullptr));
    if (!window)
        return;
    {
        // The clone is told of the scene's activation by hand; its children hear of it only when
        // the window does not handle the message itself.
        CSharedRef<CEventSceneActivated> activated(new CEventSceneActivated(owner->getSceneManager()));
        if (!window->handleMessage(activated.get()))
            window->sendToChildren(EDM_SELF_THEN_CHILDREN, activated.get());
    }
    window->setVisible(false);
    textNode = CSharedRef<TextNode>::share(nodeCast<TextNode>(window->findChild(names().text, 1)));
    skipButton =
        CSharedRef<ControlNode>::share(nodeCast<ControlNode>(window->findChild(names().skipButton, 1)));
    if (skipButton)
        skipHighlight = CSharedRef<BaseNode>::share(skipButton->findChild(names().skipHighlight, 1));
    hintList = CSharedRef<GTutorialHintList>(new GTutorialHintList());
}

GTutorial::~GTutorial()
{
    // The nodes hang in the owner's tree, which would keep them there after the tutorial is gone.
    detachNodes();
}

u32 GTutorial::getHintCount() const
{
    return hintList ? hintList->getHintCount() : 0;
}

GTutorialHint* GTutorial::getHint(u32 index) const
{
    return hintList ? hintList->getHint(index) : nullptr;
}

bool GTutorial::hasCurrentHint() const
{
    return hintList && currentHint < hintList->getHintCount();
}

bool GTutorial::load(IXMLReader* reader, IEventHandler* target)
{
    requestTarget = target;
    return hintList && hintList->load(reader);
}

void GTutorial::start()
{
    currentHint = 0;
    if (!hintList || !owner)
        return;
    started = true;
    // A second start goes back to the first hint without joining the device twice. If joining
    // fails, device stays null, so finish will not try to leave it and a later start tries again.
    if (!device) {
        device = &deviceOf();
        if (!device->addMessageReceiver(this, 0))
            device = nullptr;
    }
    showHint();
}

void GTutorial::showHint()
{
    if (!hasCurrentHint())
        return;
    const CSharedRef<GTutorialHint> hint = CSharedRef<GTutorialHint>::share(hintList->getHint(currentHint));
    // Each message-box hint waits for a click of its own.
    confirmed = false;
    hint->startActions(requestTarget);
    // A hint that an earlier click completes is still shown below; update ends it.
    countEarlierClicks(*hint);
    if (window) {
        // A hint with neither text nor linnet needs no window, but its arrows are still set
        // further down.
        if (hint->text.empty() && !hint->linnet) {
            window->setVisible(false);
        } else {
            // Taken before the window is shown, so that the cue and the navTo state run only when
            // it comes up from hidden and not between two hints that both show it.
            const bool wasVisible = window->isVisible();
            const core::vector2df at = placeOffArrows(*hint, *window);
            window->setPosition(core::vector3df(at.X, at.Y, windowDepth));
            window->setVisible(true);
            if (!wasVisible) {
                if (CSoundManager* sounds = findSoundManager())
                    sounds->playCue(names().windowCue, false, 0);
                window->setState(names().navTo, nullptr);
            }
            // "OK" only where the hint waits for it.
            if (BaseNode* ok = window->findChild(names().confirmButton, 1))
                ok->setVisible(hint->messageBox);
            // Reached with an empty text only when linnet is set: the window stays, without text
            // and skip button.
            if (textNode && hint->text.empty()) {
                textNode->setVisible(false);
                if (skipButton)
                    skipButton->setVisible(false);
            } else if (textNode) {
                textNode->setVisible(true);
                textNode->setPosition(core::vector3df(hint->textPosition.X, hint->textPosition.Y, 1.f));
                textNode->setChildrenState(names().textBackground[hint->textBgType == 0 ? 0 : 1], nullptr);
                textNode->setText(hint->text);
                if (skipButton) {
                    const core::vector3df& at = skipButton->getPosition();
                    // The button follows the text and keeps its own x and z: a text at y 200 puts
                    // it at 285.
                    skipButton->setPosition(core::vector3df(at.X, hint->textPosition.Y + skipButtonBelowText, at.Z));
                    skipButton->setVisible(true);
                }
            }
        }
    }
    if (!arrowLayer)
        return;
    // Drops the arrows of the hint before. The clones belong to the layer, so no reference to them
    // is kept.
    arrowLayer->removeAllChildren();
    for (u32 i = 0; arrowTemplate && i < hint->arrows.size(); ++i) {
        BaseNode* arrow = arrowTemplate->clone(arrowLayer.get(), nullptr);
        if (!arrow)
            continue;
        arrow->setVisible(true);
        arrow->setPosition(hint->arrows[i].position);
        arrow->setRotation(hint->arrows[i].rotation);
    }
}

void GTutorial::countEarlierClicks(GTutorialHint& hint)
{
    if (!hint.waitsForClick() || earlierClicks.empty())
        return;
    // Finds the oldest click from which the rest fit the current hint and those after it. With A,
    // B, C kept and hints waiting for B, then C, start 0 fails and start 1 fits: B is counted, A
    // and B are erased, and C stays for the next hint.
    for (u32 from = 0; from < earlierClicks.size(); ++from) {
        if (!earlierClicksFit(from))
            continue;
        hint.countEarlierClick(earlierClicks[from]);
        earlierClicks.erase(0, static_cast<s32>(from + 1));
        return;
    }
    // No start fits, so the kept clicks are of no use to this hint and would only mislead later
    // ones.
    earlierClicks.clear();
}

bool GTutorial::earlierClicksFit(u32 from) const
{
    u32 index = currentHint;
    for (u32 i = from; i < earlierClicks.size(); ++i, ++index) {
        const GTutorialHint* hint = getHint(index);
        // Clicks beyond a hint that does not wait for one, or beyond the last hint, cannot be
        // judged yet and pass as fitting.
        if (!hint || !hint->waitsForClick())
            return true;
        if (!hint->accepts(earlierClicks[i]))
            return false;
    }
    return true;
}

void GTutorial::keepClick(CEvent* msg, bool counted)
{
    GTutorialClick click;
    if (!GTutorialClick::of(msg, click) || msg == lastClick.get())
        return;
    // Holding the event keeps its address from being reused, so the pointer comparison above
    // recognises the same click delivered twice in a row.
    lastClick = CSharedRef<CEvent>::share(msg);
    // A counted click is not kept, or it would serve a second hint too.
    if (counted)
        return;
    if (earlierClicks.size() >= maxEarlierClicks)
        earlierClicks.erase(0);
    earlierClicks.push_back(click);
}

void GTutorial::endHint(GTutorialHint* hint)
{
    for (u32 i = 0; i < hint->actions.size(); ++i)
        hint->actions[i]->stop();
    ++currentHint;
    // After the last hint this shows nothing; the old window and arrows stay until the next update
    // removes them.
    showHint();
}

bool GTutorial::update(u32 periodMs)
{
    if (hasCurrentHint()) {
        // Hints that wait for start are not finished, hence true.
        if (!started)
            return true;
        const CSharedRef<GTutorialHint> hint = CSharedRef<GTutorialHint>::share(hintList->getHint(currentHint));
        bool done = false;
        // Each action is stepped even after one is done, though a single done action ends the
        // hint.
        for (u32 i = 0; i < hint->actions.size(); ++i) {
            hint->actions[i]->update(periodMs);
            done = hint->actions[i]->isDone() || done;
        }
        if (done || (hint->messageBox && confirmed))
            endHint(hint.get());
        return true;
    }
    // Later calls come here again with empty references, which detach accepts. The device is left
    // only in finish.
    detachNodes();
    arrowLayer.reset();
    window.reset();
    textNode.reset();
    skipButton.reset();
    skipHighlight.reset();
    return false;
}

void GTutorial::detachNodes()
{
    detach(arrowLayer.get());
    detach(window.get());
}

void GTutorial::finish()
{
    // Held: the device's reference may be the last but one.
    const CSharedRef<GTutorial> self = CSharedRef<GTutorial>::share(this);
    if (IDevice* joined = device) {
        // Cleared before leaving, so that another finish does not remove the receiver twice.
        device = nullptr;
        // During a delivery the device lets go after it.
        joined->removeMessageReceiver(this);
    }
    // Past the last hint, handleMessage ignores what the device still delivers, and the next
    // update releases the nodes.
    currentHint = getHintCount();
    detachNodes();
}

void GTutorial::confirm()
{
    // The message goes out once per hint, as showHint clears the flag; the hint itself ends in
    // update.
    if (confirmed)
        return;
    confirmed = true;
    if (requestTarget)
        sendGameMessage(requestTarget, new GTutorialModeMessage(false));
}

bool GTutorial::handleMessage(CEvent* msg)
{
    if (!msg || !started || !hasCurrentHint())
        return false;
    // A click on the skip button never reaches the actions or the kept clicks. It is consumed only
    // while the window is hidden and otherwise goes on to the other handlers.
    if (isClickOn(msg, names().skipButton))
        return window && !window->isVisible();
    if (skipButton && skipHighlight && msg->getType() == EET_MOUSE_MOVE) {
        const CEventMouseMove* move = static_cast<const CEventMouseMove*>(msg);
        skipHighlight->setVisible(
            skipButton->hitTest(core::vector3df(static_cast<f32>(move->x), static_cast<f32>(move->y), 0.f)) != nullptr);
        return false;
    }
    const CSharedRef<GTutorialHint> hint = CSharedRef<GTutorialHint>::share(hintList->getHint(currentHint));
    if (hint->messageBox && isClickOn(msg, names().confirmButton)) {
        confirm();
        return false;
    }
    bool consumed = false;
    bool newlyDone = false;
    // A copy with its own references, so the loop stays valid if handling the message changes the
    // hint's actions.
    const core::array<CSharedRef<GTutorialAction>> actions = hint->actions;
    for (u32 i = 0; i < actions.size(); ++i) {
        const bool doneBefore = actions[i]->isDone();
        // The call stands before the ||, so each action gets the message even after one has
        // consumed it.
        consumed = actions[i]->handleMessage(msg) || consumed;
        newlyDone = (!doneBefore && actions[i]->isDone()) || newlyDone;
    }
    // An action may finish on a click without consuming it; newlyDone makes that click count as
    // used too.
    keepClick(msg, consumed || newlyDone);
    return consumed;
}

} // namespace quorvane

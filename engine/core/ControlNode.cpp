/*
 * Turns mouse, keyboard and control messages into flags (focused, hovered, pressed, clickPending),
 * notifications to the ancestors and visual states on the children. Message handlers call the
 * setters; a setter stores its flag, sends its messages, then picks a look from the flags as they
 * stand by then. A click takes two steps: click() marks it pending and plays "Press", and the end
 * of that state returns through onChildrenStateEnded to complete it. The template root is not in
 * the child list, so drawing, transforms, colors, states and scene links are handed to it
 * explicitly. Handlers may release the control midway, hence the CKeepAlive guards.
 */
#include "engine/core/ControlNode.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/CProperties.h"
#include "engine/core/CRefSnapshot.h"
#include "engine/core/DeclaredProperties.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/TemplateCollectionNode.h"

#include <cmath>

#include <map>

namespace corvado {

namespace {

CStringId internedName(const c8* text)
{
    return CStringId(text);
}

} // namespace

// ---- Visual state names -------------------------------------------------------

CStringId ControlNode::stateNormal()
{
    // Built on the first call, so the name exists whenever a caller gets it, whatever the order in
    // which other statics are initialised. The name functions below work the same way.
    static const CStringId id = internedName("Normal");
    return id;
}

CStringId ControlNode::stateFocus()
{
    static const CStringId id = internedName("Focus");
    return id;
}

CStringId ControlNode::stateKillFocus()
{
    static const CStringId id = internedName("KillFocus");
    return id;
}

CStringId ControlNode::statePress()
{
    static const CStringId id = internedName("Press");
    return id;
}

CStringId ControlNode::statePressed()
{
    static const CStringId id = internedName("Pressed");
    return id;
}

CStringId ControlNode::stateKillPressed()
{
    static const CStringId id = internedName("KillPressed");
    return id;
}

CStringId ControlNode::stateNormalDisable()
{
    static const CStringId id = internedName("NormalDisable");
    return id;
}

CStringId ControlNode::stateFocusDisable()
{
    static const CStringId id = internedName("FocusDisable");
    return id;
}

CStringId ControlNode::stateNormalHover()
{
    static const CStringId id = internedName("NormalHover");
    return id;
}

CStringId ControlNode::stateNormalKillHover()
{
    static const CStringId id = internedName("NormalKillHover");
    return id;
}

CStringId ControlNode::stateFocusHover()
{
    static const CStringId id = internedName("FocusHover");
    return id;
}

CStringId ControlNode::stateFocusKillHover()
{
    static const CStringId id = internedName("FocusKillHover");
    return id;
}

// Gives a single step; a chain comes from asking again with the result. KillPressed leads to Focus
// and then to Normal, FocusDisable to NormalDisable and then to Normal. FocusHover leads to
// NormalHover, which has no entry, so that chain ends in the empty name without reaching Normal.
CStringId ControlNode::resolveFallbackState(CStringId state)
{
    // Never freed: controls may still play states while statics are destroyed at exit.
    static const std::map<CStringId, CStringId>& fallbacks = *new std::map<CStringId, CStringId>{
        {stateFocus(), stateNormal()},
        {stateKillFocus(), stateNormal()},
        {stateNormalDisable(), stateNormal()},
        {stateFocusDisable(), stateNormalDisable()},
        {statePressed(), stateFocus()},
        {stateKillPressed(), stateFocus()},
        {statePress(), stateFocus()},
        {stateNormalKillHover(), stateNormal()},
        {stateFocusHover(), stateNormalHover()},
        {stateFocusKillHover(), stateFocus()},
    };
    const auto found = fallbacks.find(state);
    return found != fallbacks.end() ? found->second : CStringId();
}

// ---- Construction -------------------------------------------------------------

ControlNode::ControlNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager),
      templateRoot(nullptr),
      wantFocus(true),
      focused(false),
      enabled(true),
      hoverTrack(true),
      hovered(false),
      focusOnHover(false),
      pressed(false),
      clickPending(false)
{
    // The keyboard bit is left out on purpose of the flags' start values: focused begins false,
    // and setFocused adds EEC_KEYBOARD with the focus and removes it again without.
    mask |= EEC_MOUSE | EEC_NODE;
}

ControlNode::~ControlNode()
{
    focusedChild.reset();
    // templateRoot is a raw pointer that stands for one counted reference, so no member destructor
    // would release it.
    releaseTemplateRoot();
}

// ---- Properties ---------------------------------------------------------------

const CPropertyTable& ControlNode::getClassPropertyTable()
{
    using C = ControlNode;
    using Name = SPropertyConversion<CStringId>;
    // Documents give the names as any text; animators only as strings. A
    // copy takes the template's children besides (copyFrom).
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        keyedAs("DefaultFocusObjectName",
                declareProperty<&C::setDefaultFocusObjectName, &C::getDefaultFocusObjectName, Name,
                                &C::setDefaultFocusObjectName, SPropertyAnyName>("DefaultFocusObject", {})),
        declareProperty<&C::setNavLeftObjectName, &C::getNavLeftObjectName, Name, &C::setNavLeftObjectName,
                        SPropertyAnyName>("NavLeftObjectName", {}),
        declareProperty<&C::setNavRightObjectName, &C::getNavRightObjectName, Name, &C::setNavRightObjectName,
                        SPropertyAnyName>("NavRightObjectName", {}),
        declareProperty<&C::setNavDownObjectName, &C::getNavDownObjectName, Name, &C::setNavDownObjectName,
                        SPropertyAnyName>("NavDownObjectName", {}),
        declareProperty<&C::setNavUpObjectName, &C::getNavUpObjectName, Name, &C::setNavUpObjectName,
                        SPropertyAnyName>("NavUpObjectName", {}),
        // Read, it builds the template; copied, it is stored only.
        declareProperty<&C::setTemplateName, &C::templateName, Name, &C::setTemplateName, SPropertyAnyName>(
            "TemplateName", {}),
        declareField<&C::wantFocus>("WantFocus", true),
        declareField<&C::focusOnHover, SPropertyAlwaysSaved<SPropertyConversion<bool>>>("IsFocusOnHover", false),
        // Read through setEnabled; copied as it is.
        declareProperty<&C::setEnabled, &C::enabled>("Enabled", true),
        declareField<&C::hoverTrack>("HoverTrack", true),
    });
    return table;
}

const std::vector<size_t>& ControlNode::getClassDocumentOrder()
{
    // This list and the one in getReadOrder hold the same ten names and differ only in order; a
    // property added to one belongs in the other too.
    static const std::vector<size_t> order = documentOrderOf<BaseNode, ControlNode>(
        {"DefaultFocusObject", "NavLeftObjectName", "NavRightObjectName", "NavDownObjectName", "NavUpObjectName",
         "TemplateName", "Enabled", "WantFocus", "IsFocusOnHover", "HoverTrack"});
    return order;
}

const std::vector<size_t>& ControlNode::getReadOrder() const
{
    // The template last, once the rest is there.
    static const std::vector<size_t> order = documentOrderOf<BaseNode, ControlNode>(
        {"DefaultFocusObject", "NavLeftObjectName", "NavRightObjectName", "NavDownObjectName", "NavUpObjectName",
         "WantFocus", "IsFocusOnHover", "HoverTrack", "Enabled", "TemplateName"});
    return order;
}

void ControlNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    // Copying a control onto itself would lose its template: the root is released below before the
    // source's root is looked at.
    if (!source || source == this)
        return;
    BaseNode::copyFrom(source, manager);
    const ControlNode* control = nodeCast<ControlNode>(source);
    if (!control)
        return;
    // The old look goes even when the source has none. Otherwise a fresh, empty root takes over
    // the source's children and states as they are now, without asking the template collection.
    releaseTemplateRoot();
    if (control->templateRoot)
        control->templateRoot->copyChildrenAndStatesTo(ensureTemplateRoot());
}

// ---- Conditions ---------------------------------------------------------------

void ControlNode::postNotification(CEvent* msg)
{
    postMessage(this, EDM_SELF_THEN_PARENTS, msg);
}

void ControlNode::setFocused(bool on)
{
    // WantFocus can refuse only the gain. A focused control whose WantFocus is cleared later can
    // still lose the focus. Callers learn of a refusal by reading focused afterwards, as onFocusOn
    // does.
    if (focused == on || (on && !wantFocus))
        return;
    // Handlers of the messages below may release this control's last other holder.
    const CKeepAlive self(this);
    forgetDepartedFocusedChild();
    // Stored before anything is sent, so that a handler calling back with the same value returns
    // at the check above instead of looping.
    focused = on;
    if (on) {
        mask |= EEC_KEYBOARD;
        CSharedRef<CEventControlFocusOn> up(new CEventControlFocusOn(nullptr, this));
        // A control above answers in onFocusOn: it records this one as its focused child, takes
        // the focus itself and sends its children a focus-off that names this control as the one
        // to spare.
        sendToParent(EDM_SELF_THEN_PARENTS, up.get());
        CSharedRef<CEventControlFocusOnNotify> notify(new CEventControlFocusOnNotify(nullptr, this));
        postNotification(notify.get());
        // A focused child further down (reached through a container that
        // takes no focus itself) keeps the focus; otherwise a child that is
        // not a direct one hands it to the default child.
        ControlNode* child = getFocusedChild();
        if (!child || (child->getParent() != this && !child->isFocused()))
            focusDefaultChild();
    } else {
        mask &= ~static_cast<u32>(EEC_KEYBOARD);
        CSharedRef<CEventControlFocusOffNotify> notify(new CEventControlFocusOffNotify(this, nullptr));
        postNotification(notify.get());
    }
    // Runs after the messages and reads the members, not the argument, so it shows what the
    // handlers left behind.
    updateFocusVisual();
}

void ControlNode::setEnabled(bool on)
{
    // There is no check for an unchanged value, so a repeated call replays the look. Hovered,
    // pressed and a pending click keep their values across the change.
    enabled = on;
    updateEnabledVisual();
}

void ControlNode::setHovered(bool on)
{
    if (hovered == on)
        return;
    const CKeepAlive self(this);
    hovered = on;
    // Marks which stay at a place this hover belongs to. onMouseMove compares it with
    // placedSinceMs to notice that the control was hidden or moved in between.
    hoveredPlacedSinceMs = placedSinceMs;
    if (on) {
        CSharedRef<CEventControlHoverOn> up(new CEventControlHoverOn(nullptr, this));
        sendToParent(EDM_SELF_THEN_PARENTS, up.get());
        CSharedRef<CEventControlHoverOnNotify> notify(new CEventControlHoverOnNotify(nullptr, this));
        postNotification(notify.get());
        // Still subject to WantFocus, since it goes through setFocused. The hover look below is
        // chosen after this and so already counts the new focus.
        if (focusOnHover)
            setFocused(true);
    } else {
        CSharedRef<CEventControlHoverOffNotify> notify(new CEventControlHoverOffNotify(this, nullptr));
        postNotification(notify.get());
    }
    updateHoverVisual();
}

void ControlNode::setPressed(bool on)
{
    if (pressed == on)
        return;
    const CKeepAlive self(this);
    pressed = on;
    if (on) {
        CSharedRef<CEventControlPressOnNotify> notify(new CEventControlPressOnNotify(nullptr, this));
        postNotification(notify.get());
    } else {
        CSharedRef<CEventControlPressOffNotify> notify(new CEventControlPressOffNotify(this, nullptr));
        postNotification(notify.get());
    }
    // Has an effect for a press only: playPressedState does nothing once pressed is false.
    playPressedState();
}

bool ControlNode::click()
{
    // One click at a time: until onChildrenStateEnded has cleared the flag, further clicks are
    // refused.
    if (clickPending)
        return false;
    const CKeepAlive self(this);
    // Set before "Press" starts, because a child may report its end while playPressState is still
    // running, and onChildrenStateEnded completes the click only when it finds this flag. For the
    // same reason the click may already be over when this method returns true.
    clickPending = true;
    pressed = false;
    CSharedRef<CEventControlClickNotify> notify(new CEventControlClickNotify(this));
    postNotification(notify.get());
    // With clickPending set, the hover and focus looks of an enabled control hold back, so "Press"
    // can run to its end. updateVisualState catches up with them afterwards.
    playPressState();
    return true;
}

ControlNode* ControlNode::getFocusedChild() const
{
    // A control that has left this subtree since it took the focus is no
    // longer this control's focused child.
    ControlNode* child = focusedChild.get();
    // Being const, this hides a departed child but keeps the reference; forgetDepartedFocusedChild
    // is what lets go of it.
    return child && isAncestorOf(child) ? child : nullptr;
}

void ControlNode::setFocusedChild(ControlNode* child)
{
    focusedChild = CSharedRef<ControlNode>::share(child);
}

void ControlNode::forgetLinksTo(const BaseNode* leaving)
{
    ControlNode* child = focusedChild.get();
    if (child && (child == leaving || leaving->isAncestorOf(child)))
        focusedChild.reset();
}

void ControlNode::forgetDepartedFocusedChild()
{
    if (focusedChild && !isAncestorOf(focusedChild.get()))
        focusedChild.reset();
}

// ---- Template -----------------------------------------------------------------

void ControlNode::setTemplateName(CStringId newName)
{
    templateName = newName;
    instantiateTemplate();
}

void ControlNode::instantiateTemplate()
{
    SceneManager* manager = getSceneManager();
    // Any early return here leaves a template built before in place, also when the name has just
    // been set to empty.
    if (!manager || templateName.isEmpty())
        return;
    TemplateCollectionNode* collection = manager->getTemplateCollection();
    if (!collection)
        return;
    if (isInsideOwnTemplate()) {
        // Each copy would build the same template again inside itself, without end.
        CEngineLog::Instance().log("Template contains a control of its own template; not built",
                                   templateName.getString().c_str(), ELS_ERROR);
        return;
    }
    const CKeepAlive self(this);
    ControlNode* root = ensureTemplateRoot();
    // A root kept from an earlier build may still have the links of the previous scene; they are
    // renewed before new nodes are made under it.
    syncTemplateRootLinks();
    collection->instantiate(templateName, root);
    // The collection's handlers may have replaced the root meanwhile.
    root = templateRoot;
    if (!root)
        return;
    // Positions and colors are brought up to date before the new nodes hear of the change.
    root->updateAbsoluteTransform();
    root->updateAbsoluteColor();
    CSharedRef<CEventTemplatesChanged> changed(new CEventTemplatesChanged(collection));
    // Controls inside the copy answer this in onTemplatesChanged by building their own templates,
    // so nesting is filled in level by level.
    root->sendToChildren(EDM_SELF_THEN_CHILDREN, changed.get());
}

bool ControlNode::isInsideOwnTemplate() const
{
    // The climb gets from a template's content to its owner because the root has the owner as
    // parent. Example: control A uses template T, whose content holds a control B also using T; B
    // finds A above it and is not built. Template roots have no template name themselves, so an
    // empty name would match them; the caller has ruled that out before.
    for (const BaseNode* up = getParent(); up; up = up->getParent()) {
        const ControlNode* control = nodeCast<ControlNode>(up);
        if (control && control->templateName == templateName)
            return true;
    }
    return false;
}

ControlNode* ControlNode::ensureTemplateRoot()
{
    if (templateRoot)
        return templateRoot;
    ControlNode* root = new ControlNode(CContentKey(getContentKey().manager, "TemplateRoot"), nullptr,
                                        getSceneManager());
    root->setInternal(true);
    // The reference setParent takes is this control's hold on the root; the
    // creation reference goes.
    root->setParent(this);
    templateRoot = root;
    // The count is one after new, two after setParent and one again from here on;
    // releaseTemplateRoot gives up that last one.
    root->drop();
    return templateRoot;
}

void ControlNode::releaseTemplateRoot()
{
    ControlNode* root = templateRoot;
    if (!root)
        return;
    // Cleared first, so that code called back while the root is unlinked or destroyed finds no
    // template rather than a dying one.
    templateRoot = nullptr;
    // Not listed, so unlinking takes no reference away: the hold is dropped here.
    root->setParent(nullptr);
    root->drop();
}

void ControlNode::syncTemplateRootLinks()
{
    if (templateRoot && (templateRoot->getSceneManager() != getSceneManager() || templateRoot->getScene() != getScene()))
        templateRoot->attachToScene(getSceneManager(), getScene());
}

// ---- Tree, drawing, states ----------------------------------------------------

void ControlNode::registerForRender(RenderList* list)
{
    // A control that is not visible does not reach notePlacement, so hiding it makes a gap and its
    // standing time starts again when it is shown.
    if (!isVisible() || !list)
        return;
    // Must come before notePlacement, which reads the absolute translation.
    refreshAbsoluteValues();
    notePlacement();
    if (templateRoot) {
        syncTemplateRootLinks();
        templateRoot->registerForRender(list);
    }
    const core::array<BaseNode*>& own = getChildren();
    for (u32 i = 0; i < own.size(); ++i)
        own[i]->registerForRender(list);
}

void ControlNode::notePlacement()
{
    const SceneManager* manager = getSceneManager();
    u32 now = 0;
    // Without a clock nothing is recorded; getStandingMs then answers ~0u as well.
    if (!manager || !manager->getClockMs(now))
        return;
    const u64 frame = manager->getBuiltFrameCount();
    const core::matrix4& at = getAbsoluteTransform();
    const core::vector2df here(at[12], at[13]);
    // Drawn in the last frame (or again in this one) and still within reach
    // of where it arrived: it keeps standing.
    const bool drawnWithoutGap = placeKnown && (placedFrame == frame || placedFrame + 1 == frame);
    // Measured from the place of arrival, per axis, not from the last frame, so slow drift adds
    // up. Arrived at X 100 and moving 1 unit a frame, the control still stands at 104; at 105 its
    // time restarts with 105 as the new place.
    const bool stayed = std::fabs(here.X - placedAt.X) <= placeToleranceUnits &&
                        std::fabs(here.Y - placedAt.Y) <= placeToleranceUnits;
    // Drawn last in frame 41 and now in 42, it stands on; drawn last in 40, it missed a frame and
    // starts again.
    if (!drawnWithoutGap || !stayed) {
        placedAt = here;
        placedSinceMs = now;
        placeKnown = true;
    }
    // Updated for a standing control too, or the frame after next would look like a gap.
    placedFrame = frame;
}

u32 ControlNode::getStandingMs() const
{
    const SceneManager* manager = getSceneManager();
    u32 now = 0;
    if (!placeKnown || !manager || !manager->getClockMs(now))
        return ~0u;
    // Not in the frame last built: whatever shows it now has not been seen.
    if (placedFrame != manager->getBuiltFrameCount())
        return 0;
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x64 gives 0x164,
    // which is 356 ms.
    return now - placedSinceMs;
}

bool ControlNode::isHit(const core::vector3df& point) const
{
    return isVisible() && templateRoot && templateRoot->hitTest(point) != nullptr;
}

void ControlNode::updateAbsoluteTransform()
{
    BaseNode::updateAbsoluteTransform();
    if (templateRoot)
        templateRoot->updateAbsoluteTransform();
}

void ControlNode::updateAbsoluteColor()
{
    BaseNode::updateAbsoluteColor();
    if (templateRoot)
        templateRoot->updateAbsoluteColor();
}

void ControlNode::setChildrenState(CStringId state, StateResolver resolver)
{
    const bool rootPlays = templateRoot && templateRoot->getChildCount() > 0;
    // The root counts once, however many children it has: three children and a filled root make 4
    // reports to wait for. An empty root is left out.
    const u32 count = getChildCount() + (rootPlays ? 1 : 0);
    if (count == 0) {
        reportStateEnd(state, true);
        return;
    }
    const CCallbackScope scope(this);
    CSharedRef<CEventNodeChildrenStateBegin> begin(new CEventNodeChildrenStateBegin(this, state));
    handleMessage(begin.get());
    // Counted before any child starts: a child may report within its setState.
    pendingChildStates[state] = count;
    if (rootPlays) {
        // The root's states run on this control's scene clock.
        syncTemplateRootLinks();
        // Handlers run while the states start may release or replace the root, so it is held for
        // the call.
        const CKeepAlive heldRoot(templateRoot);
        // Plays on the root's children, not on the root itself. Its end arrives as a children's
        // end with the root as node, which onChildrenStateEnded turns into one child's report.
        templateRoot->setChildrenState(state, resolver);
    }
    // Starting a state can run handlers that change the child list, so the loop goes over a held
    // copy and passes over nodes that have moved elsewhere.
    const CRefSnapshot<BaseNode> held(getChildren());
    for (u32 i = 0; i < held.size(); ++i) {
        if (held[i] && held[i]->getParent() == this)
            held[i]->setState(state, resolver, CStringId());
    }
}

void ControlNode::playVisualState(CStringId state)
{
    setChildrenState(state, &ControlNode::resolveFallbackState);
}

void ControlNode::playPressState()
{
    playVisualState(statePress());
}

void ControlNode::updateVisualState()
{
    // Unlike updateHoverVisual, this asks neither for enabled nor for a pending click. At rest it
    // plays the "Kill" states: focused but not hovered gives FocusKillHover, and a child lacking
    // that falls back to Focus.
    if (pressed)
        playVisualState(statePressed());
    else if (hovered)
        playVisualState(focused ? stateFocusHover() : stateNormalHover());
    else
        playVisualState(focused ? stateFocusKillHover() : stateNormalKillHover());
}

void ControlNode::playPressedState()
{
    if (pressed && !clickPending)
        playVisualState(statePressed());
}

void ControlNode::updateHoverVisual()
{
    // The hovered flag has changed all the same; only the look is held back, so the disabled look
    // or "Press" stays.
    if (!enabled || clickPending)
        return;
    if (hovered)
        playVisualState(pressed ? statePressed() : focused ? stateFocusHover() : stateNormalHover());
    else
        playVisualState(pressed ? stateKillPressed() : focused ? stateFocusKillHover() : stateNormalKillHover());
}

void ControlNode::updateFocusVisual()
{
    // Comes before the check for a press or click, so disabling a control shows at once even in
    // the middle of a click. Hover plays no part here.
    if (!enabled) {
        playVisualState(focused ? stateFocusDisable() : stateNormalDisable());
        return;
    }
    if (pressed || clickPending)
        return;
    if (focused)
        playVisualState(hovered ? stateFocusHover() : stateFocus());
    else
        playVisualState(hovered ? stateNormalHover() : stateKillFocus());
}

void ControlNode::updateEnabledVisual()
{
    // One call serves both directions, as updateFocusVisual tests enabled first. Disabling an
    // unfocused control plays NormalDisable; enabling it again, neither hovered nor pressed, plays
    // KillFocus, for which Normal is the fallback.
    updateFocusVisual();
}

void ControlNode::focusDefaultChild()
{
    // With no receiver named, onFocusOn takes the offer as meant for whichever control gets it,
    // and consumes it only if that control accepts. The one that accepts reports upwards, and this
    // control then records it as its focused child.
    CSharedRef<CEventControlFocusOn> offer(new CEventControlFocusOn(nullptr, nullptr));
    if (!defaultFocusObjectName.isEmpty()) {
        if (BaseNode* child = findChild(defaultFocusObjectName, 1)) {
            const CKeepAlive heldChild(child);
            // A default child that refuses, for instance with WantFocus false, does not end the
            // search: the offer then goes to the children in general.
            if (child->handleMessage(offer.get()))
                return;
        }
    }
    sendToChildren(EDM_SELF, offer.get());
}

// ---- Messages -----------------------------------------------------------------

const CMessageMap& ControlNode::getMessageMap()
{
    static const CMessageMap& map = CMessageMap::derive(BaseNode::getMessageMap())
                                        .on<&ControlNode::onHoverOn>()
                                        .on<&ControlNode::onHoverOff>()
                                        .on<&ControlNode::onFocusOn>()
                                        .on<&ControlNode::onFocusOff>()
                                        .on<&ControlNode::onPressOn>()
                                        .on<&ControlNode::onPressOff>()
                                        .on<&ControlNode::onClickCompleted>()
                                        .on<&ControlNode::onMouseMove>()
                                        .on<&ControlNode::onMouseButtonDown>()
                                        .on<&ControlNode::onMouseButtonUp>()
                                        .on<&ControlNode::onKeyDown>()
                                        .on<&ControlNode::onKeyUp>();
    return map;
}

bool ControlNode::handleMessage(CEvent* msg)
{
    syncTemplateRootLinks();
    return handleWithMap(getMessageMap(), msg);
}

const CMessageMap* ControlNode::getControlRoutingMap() const
{
    // The same condition as in syncTemplateRootLinks; the two must change together, or messages
    // could be routed past a root whose links are out of date.
    if (templateRoot && (templateRoot->getSceneManager() != getSceneManager() || templateRoot->getScene() != getScene()))
        return nullptr;
    return &getMessageMap();
}

bool ControlNode::sendToChildren(s32 mode, CEvent* msg)
{
    // Reported as not consumed. Messages of other kinds, such as focus offers, still reach the
    // children of a disabled control.
    if (!enabled && msg && msg->isKindOf(EET_INPUT))
        return false;
    return BaseNode::sendToChildren(mode, msg);
}

bool ControlNode::onSceneActivated(CEventSceneActivated* msg)
{
    instantiateTemplate();
    return false;
}

bool ControlNode::onTemplatesChanged(CEventTemplatesChanged* msg)
{
    instantiateTemplate();
    return false;
}

bool ControlNode::onRebuild(CEvent* msg)
{
    instantiateTemplate();
    return false;
}

bool ControlNode::onStateStarted(CEventStateStarted* msg)
{
    return true;
}

bool ControlNode::onChildrenStateEnded(CEventNodeChildrenStateEnded* msg)
{
    if (!msg)
        return false;
    // node is tested as well, because a null node would otherwise equal the null templateRoot of a
    // control without a template.
    if (msg->node && msg->node == templateRoot) {
        // The template root finished as one child.
        CSharedRef<CEventNodeChildStateEnded> asChild(new CEventNodeChildStateEnded(templateRoot, msg->stateId));
        handleMessage(asChild.get());
        return true;
    }
    // Only this control's own "Press" completes its click: a report relayed
    // from below must not end it early.
    if (msg->node == this && msg->stateId == statePress() && clickPending) {
        const CKeepAlive self(this);
        // Cleared before the look and the message, so that updateVisualState shows the settled
        // condition and a handler of the finished click can start the next click.
        clickPending = false;
        updateVisualState();
        CSharedRef<CEventControlClicked> clicked(new CEventControlClicked(this));
        // onClickCompleted consumes the message here and posts the notification; it rises to the
        // ancestors only when an override declines it.
        if (!handleMessage(clicked.get()))
            sendToParent(EDM_SELF_THEN_PARENTS, clicked.get());
        return true;
    }
    return false;
}

bool ControlNode::onHoverOn(CEventControlHoverOn* msg)
{
    if (msg->to == this) {
        setHovered(true);
        return true;
    }
    // The pointer came onto a control further down, so this one counts as hovered too. The
    // hover-off that follows has no sender and names the control to spare, which makes the other
    // children let go.
    if (isAncestorOf(msg->to)) {
        setHovered(true);
        CSharedRef<CEventControlHoverOff> others(new CEventControlHoverOff(nullptr, msg->to));
        sendToChildren(EDM_SELF, others.get());
    }
    // The message stops here; controls higher up hear of the hover from this control's own
    // setHovered, which names this control instead.
    return true;
}

bool ControlNode::onHoverOff(CEventControlHoverOff* msg)
{
    // With from set, the message concerns that control alone; with from null, it concerns each
    // receiver except the one in to.
    if (msg->to != this && (msg->from == this || !msg->from)) {
        // Read before setHovered clears the flag. The children are told only if the pointer was
        // here until now and has not gone to a control inside.
        const bool wasHovered = hovered;
        setHovered(false);
        // The controls inside lose the pointer too: the move that took it
        // away went to another control and never reached them.
        if (wasHovered && !msg->from && !(msg->to && isAncestorOf(msg->to)))
            passHoverOffInside(msg);
    }
    return false;
}

void ControlNode::passHoverOffInside(CEventControlHoverOff* msg)
{
    // A child's handler may change the child list, hence the snapshot. A child control that was
    // hovered passes the message on from its own onHoverOff, so it travels down the hovered
    // branch.
    const CRefSnapshot<BaseNode> held(getChildren());
    for (u32 i = 0; i < held.size(); ++i) {
        BaseNode* child = held[i];
        if (!child || child->getParent() != this)
            continue;
        // A nested scene manager (a level inside a screen) hands it to its scene.
        if (SceneManager* nested = nodeCast<SceneManager>(child))
            child = nested->getCurrentScene();
        if (child) {
            const CKeepAlive heldChild(child);
            child->handleMessage(msg);
        }
    }
}

bool ControlNode::onFocusOn(CEventControlFocusOn* msg)
{
    // A control that refuses the focus (WantFocus false) does not consume the
    // offer, so that it goes on to the next child or ancestor.
    if (!msg->to || msg->to == this) {
        setFocused(true);
        return focused;
    }
    if (isAncestorOf(msg->to)) {
        // Held, because the handlers run by setFocused could release the control before it is
        // named in the focus-off.
        const CSharedRef<ControlNode> gaining = CSharedRef<ControlNode>::share(msg->to);
        // Recorded before setFocused, which looks at the focused child to decide whether the
        // default child needs the focus. The other way round, the default child could take it from
        // the control that has just gained it.
        setFocusedChild(gaining.get());
        setFocused(true);
        CSharedRef<CEventControlFocusOff> others(new CEventControlFocusOff(nullptr, gaining.get()));
        sendToChildren(EDM_SELF, others.get());
        // Ancestors above a container that takes no focus still learn of it.
        return focused;
    }
    return true;
}

bool ControlNode::onFocusOff(CEventControlFocusOff* msg)
{
    if (msg->to != this && (msg->from == this || !msg->from))
        setFocused(false);
    return false;
}

bool ControlNode::onPressOn(CEventControlPressOn* msg)
{
    if (msg->to == this) {
        setPressed(true);
        return true;
    }
    return false;
}

bool ControlNode::onPressOff(CEventControlPressOff* msg)
{
    if (msg->to != this && (msg->from == this || !msg->from))
        setPressed(false);
    return false;
}

bool ControlNode::onClickCompleted(CEventControlClicked* msg)
{
    CSharedRef<CEventControlClickedNotify> notify(new CEventControlClickedNotify(this));
    postNotification(notify.get());
    return true;
}

bool ControlNode::isHitAt(s32 x, s32 y)
{
    return hitTest(core::vector3df(static_cast<f32>(x), static_cast<f32>(y), 0.f)) != nullptr;
}

bool ControlNode::onMouseMove(CEventMouseMove* msg)
{
    if (!hoverTrack)
        return false;
    if (isHitAt(msg->x, msg->y)) {
        // Hidden (or moved) while hovered, and met again: the pointer comes
        // onto it anew, so what tells of it hears so.
        if (hovered && placeKnown && placedSinceMs != hoveredPlacedSinceMs) {
            // Cleared directly, so no hover-off notification goes out; without this,
            // setHovered(true) below would return as unchanged. Example: hovered while
            // placedSinceMs was 1000, hidden, shown again at 5000: the next move sees the
            // difference and the hover starts anew.
            hovered = false;
            updateHoverVisual();
        }
        setHovered(true);
        return true;
    }
    setHovered(false);
    return false;
}

// Example for the settling time: a control that arrived at 1000 ms swallows a press at 1300,
// having stood 300 ms of the 500 needed, and accepts one at 1500.
bool ControlNode::onMouseButtonDown(CEventLeftButtonDown* msg)
{
    if (!enabled || !isHitAt(msg->x, msg->y))
        return false;
    // Aimed at what stood here before it: nothing under it takes the press either.
    if (!hasStoodForPress())
        return true;
    // During a pending click the press is not marked, so its release finds pressed false and
    // starts no second click. The focus is taken all the same.
    if (!clickPending)
        setPressed(true);
    setFocused(true);
    return true;
}

bool ControlNode::onMouseButtonUp(CEventLeftButtonUp* msg)
{
    if (enabled && isHitAt(msg->x, msg->y)) {
        // The press must have begun on this control: a button pushed elsewhere and released here
        // does nothing. Leaving and coming back before the release still clicks, since moving the
        // mouse does not clear pressed. A release outside cancels the press.
        if (pressed)
            click();
    } else {
        setPressed(false);
    }
    // Never consumed: the release also reaches the other receivers.
    return false;
}

bool ControlNode::onKeyDown(CEventKeyDown* msg)
{
    forgetDepartedFocusedChild();
    // The Nav name comes from the focused child, but the control it names is searched for from
    // here, so this control acts as the common container.
    ControlNode* from = getFocusedChild();
    if (!from)
        return false;
    CStringId target;
    switch (msg->key) {
    case keyLeft:
        target = from->navLeftObjectName;
        break;
    case keyUp:
        target = from->navUpObjectName;
        break;
    case keyRight:
        target = from->navRightObjectName;
        break;
    case keyDown:
        target = from->navDownObjectName;
        break;
    default:
        return false;
    }
    if (target.isEmpty())
        return false;
    ControlNode* next = nodeCast<ControlNode>(findChild(target, 1));
    // The key stays unconsumed when the name leads nowhere, to a node that is not a control, or to
    // a control that takes no focus; the focus then stays where it is.
    if (!next || !next->wantFocus)
        return false;
    // The old focused child needs no handling here: the gain reported by next reaches onFocusOn,
    // which records next and sends the others a focus-off.
    next->setFocused(true);
    return true;
}

bool ControlNode::onKeyUp(CEventKeyUp* msg)
{
    return false;
}

} // namespace corvado

#pragma once
// The base of everything the player can point at, press or reach with the
// keyboard: buttons, check boxes, lists, sliders, edit fields, tabs and whole
// scenes. Tracks focus, hover, press, enabled and a pending click, tells its
// ancestors about every change (EET_CONTROL_PRESS_ON to
// EET_CONTROL_CLICKED_NOTIFY) and shows it by playing visual states on its
// children, with fallbacks for states a child lacks. Its look may come from a
// template copied under an internal "TemplateRoot" child, which the control
// holds. Main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CSharedRef.h"

namespace corvado {

class CEventControlClicked;
class CEventControlFocusOff;
class CEventControlFocusOn;
class CEventControlHoverOff;
class CEventControlHoverOn;
class CEventControlPressOff;
class CEventControlPressOn;
class CEventKeyDown;
class CEventKeyUp;
class CEventLeftButtonDown;
class CEventLeftButtonUp;
class CEventMouseMove;
class TemplateCollectionNode;

class ControlNode : public TNodeClass<ControlNode, BaseNode, ENT_CONTROL_NODE> {
public:
    static const wchar_t* staticClassName() { return L"ControlNode"; }

    ControlNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);
    // Releases the template root, then BaseNode's destruction runs.
    ~ControlNode() override;

    // ---- Visual state names -------------------------------------------------

    static CStringId stateNormal();
    static CStringId stateFocus();
    static CStringId stateKillFocus();
    static CStringId statePress();
    static CStringId statePressed();
    static CStringId stateKillPressed();
    static CStringId stateNormalDisable();
    static CStringId stateFocusDisable();
    static CStringId stateNormalHover();
    static CStringId stateNormalKillHover();
    static CStringId stateFocusHover();
    static CStringId stateFocusKillHover();

    // The replacement for a visual state a child lacks (Focus and KillFocus to
    // Normal, Press to Focus, ...), or the empty name when there is none. The
    // resolver controls give setState; chains apply step by step.
    static CStringId resolveFallbackState(CStringId state);

    // ---- Class identity and properties ------------------------------------

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // Documents hold BaseNode's keys, then the names that are set
    // ("DefaultFocusObjectName" for DefaultFocusObject), "Enabled",
    // "WantFocus" and "HoverTrack" when false, and "IsFocusOnHover" always;
    // the classes below add theirs after these.
    static const std::vector<size_t>& getClassDocumentOrder();
    const std::vector<size_t>& getDocumentOrder() const override { return getClassDocumentOrder(); }
    // The names, the three flags, "Enabled" through setEnabled, then
    // "TemplateName", which builds the template.
    const std::vector<size_t>& getReadOrder() const override;

    // BaseNode's copy (the declared entries); from another control also a
    // copy of its template root. Focus, hover, press and click are not copied.
    void copyFrom(const BaseNode* source, SceneManager* manager) override;

    // ---- Conditions ---------------------------------------------------------

    // Gives or takes the focus. Ignored while WantFocus is false (on) or when
    // nothing changes. On: EET_CONTROL_FOCUS_ON to the parent,
    // EET_CONTROL_FOCUS_ON_NOTIFY posted, the default child focused when the
    // focused child is not a direct child; off: EET_CONTROL_FOCUS_OFF_NOTIFY
    // posted.
    virtual void setFocused(bool on);
    // Stores the flag (always) and replays the look that matches.
    virtual void setEnabled(bool on);
    // On: EET_CONTROL_HOVER_ON to the parent, EET_CONTROL_HOVER_ON_NOTIFY
    // posted (and the focus taken with IsFocusOnHover); off:
    // EET_CONTROL_HOVER_OFF_NOTIFY posted. Nothing when unchanged.
    virtual void setHovered(bool on);
    // Posts EET_CONTROL_PRESS_ON_NOTIFY (on) or EET_CONTROL_PRESS_OFF_NOTIFY
    // (off) and plays "Pressed". Nothing when unchanged.
    virtual void setPressed(bool on);
    // Accepts a click: false while one is pending; else marks it pending,
    // clears pressed without a message, posts EET_CONTROL_CLICK_NOTIFY and
    // plays "Press" on the children. When "Press" has ended everywhere,
    // EET_CONTROL_CLICKED_NOTIFY is posted.
    virtual bool click();

    bool isFocused() const { return focused; }
    bool isEnabled() const { return enabled; }
    bool isHovered() const { return hovered; }
    bool isPressed() const { return pressed; }
    bool isClickPending() const { return clickPending; }

    // A press goes to the control that stood under the pointer: one drawn
    // there for less than this (it appeared, or moved more than
    // placeToleranceUnits) takes no press; the press ends at it unused.
    static constexpr u32 pressSettleMs = 500;
    static constexpr f32 placeToleranceUnits = 4.f;
    // How long the control has been drawn without a gap at its present
    // place, by its SceneManager's clock; 0 when it was left out of the frame
    // last built; ~0u when that is not known (never drawn, no clock), which
    // lets every press through.
    u32 getStandingMs() const;
    bool hasStoodForPress() const { return getStandingMs() >= pressSettleMs; }
    bool getWantFocus() const { return wantFocus; }
    void setWantFocus(bool on) { wantFocus = on; }
    bool getHoverTrack() const { return hoverTrack; }
    void setHoverTrack(bool on) { hoverTrack = on; }
    bool isFocusOnHover() const { return focusOnHover; }
    void setFocusOnHover(bool on) { focusOnHover = on; }

    // The descendant that last took the focus below this control; null when
    // none, or when it has left this control's subtree since. Held (counted)
    // by the control, so it never dangles.
    ControlNode* getFocusedChild() const;

    // ---- Names ----------------------------------------------------------------

    CStringId getDefaultFocusObjectName() const { return defaultFocusObjectName; }
    void setDefaultFocusObjectName(CStringId childName) { defaultFocusObjectName = childName; }
    CStringId getNavLeftObjectName() const { return navLeftObjectName; }
    CStringId getNavRightObjectName() const { return navRightObjectName; }
    CStringId getNavUpObjectName() const { return navUpObjectName; }
    CStringId getNavDownObjectName() const { return navDownObjectName; }
    void setNavLeftObjectName(CStringId sibling) { navLeftObjectName = sibling; }
    void setNavRightObjectName(CStringId sibling) { navRightObjectName = sibling; }
    void setNavUpObjectName(CStringId sibling) { navUpObjectName = sibling; }
    void setNavDownObjectName(CStringId sibling) { navDownObjectName = sibling; }

    // ---- Template -------------------------------------------------------------

    CStringId getTemplateName() const { return templateName; }
    // Stores the name and builds the template (instantiateTemplate).
    void setTemplateName(CStringId newName);
    // Fills the template root from the SceneManager's current template
    // collection. Nothing without a SceneManager, a collection or a name; the
    // root is made on the first successful call and then kept.
    virtual void instantiateTemplate();
    // The internal child holding the template's copy; null until one was built.
    ControlNode* getTemplateRoot() const { return templateRoot; }

    // ---- Tree, drawing, states -----------------------------------------------

    // The template root first (when visible), then the children; the root
    // takes this control's links when they changed. A control
    // adds no entry of its own: ChildrenClipped has no effect on controls.
    void registerForRender(RenderList* list) override;
    // True when the control is visible and its template root holds a hit node.
    bool isHit(const core::vector3df& point) const override;
    // BaseNode's update, then the template root's.
    void updateAbsoluteTransform() override;
    void updateAbsoluteColor() override;
    // As BaseNode's, with the template root (when it has children) counted as
    // one more child that plays the state on its own children.
    void setChildrenState(CStringId state, StateResolver resolver) override;

    // ---- Messages --------------------------------------------------------------

    static const CMessageMap& getMessageMap();
    // The template root first takes this control's SceneManager and scene
    // when they changed since (the tree's attach does not reach it).
    bool handleMessage(CEvent* msg) override;
    // The map handleMessage consults, while that is all it does: null while
    // the template root's links are behind this control's.
    const CMessageMap* getControlRoutingMap() const;
    // While disabled, no keyboard or mouse message reaches the children.
    bool sendToChildren(s32 mode, CEvent* msg) override;

    // EET_SCENE_ACTIVATED, EET_TEMPLATES_CHANGED and EET_REBUILD build the
    // template again; not consumed.
    bool onSceneActivated(CEventSceneActivated* msg) override;
    bool onTemplatesChanged(CEventTemplatesChanged* msg) override;
    bool onRebuild(CEvent* msg) override;
    // Consumed.
    bool onStateStarted(CEventStateStarted* msg) override;
    // The template root's end counts as one child's; the end of this
    // control's own "Press" completes a pending click.
    bool onChildrenStateEnded(CEventNodeChildrenStateEnded* msg) override;

    virtual bool onHoverOn(CEventControlHoverOn* msg);
    virtual bool onHoverOff(CEventControlHoverOff* msg);
    virtual bool onFocusOn(CEventControlFocusOn* msg);
    virtual bool onFocusOff(CEventControlFocusOff* msg);
    virtual bool onPressOn(CEventControlPressOn* msg);
    virtual bool onPressOff(CEventControlPressOff* msg);
    virtual bool onClickCompleted(CEventControlClicked* msg);
    virtual bool onMouseMove(CEventMouseMove* msg);
    virtual bool onMouseButtonDown(CEventLeftButtonDown* msg);
    virtual bool onMouseButtonUp(CEventLeftButtonUp* msg);
    // Arrow keys (37 to 40) move the focus from the focused child to the
    // sibling its Nav name for that key names.
    virtual bool onKeyDown(CEventKeyDown* msg);
    virtual bool onKeyUp(CEventKeyUp* msg);

protected:
    // The looks; each plays through setChildrenState with resolveFallbackState.
    virtual void playPressState();
    virtual void updateVisualState();
    virtual void playPressedState();
    virtual void updateHoverVisual();
    virtual void updateFocusVisual();
    virtual void updateEnabledVisual();
    // Offers the focus (EET_CONTROL_FOCUS_ON {null, null}) to the default
    // child, else to every child from the last until one takes it.
    virtual void focusDefaultChild();

    // Drops the focused-child link when it leads into leaving.
    void forgetLinksTo(const BaseNode* leaving) override;

    // Posts msg to this control's own receiver, rising (mode 3).
    void postNotification(CEvent* msg);
    // Plays state on the children with the control fallbacks.
    void playVisualState(CStringId state);

private:
    // Hands a hover-off to the children (a nested manager's scene for a manager).
    void passHoverOffInside(CEventControlHoverOff* msg);
    // Makes the internal root when there is none, linked to this control.
    ControlNode* ensureTemplateRoot();
    // Unlinks the root and drops the control's hold on it.
    void releaseTemplateRoot();
    // Gives the root this control's SceneManager and scene (BaseNode's
    // attachToScene does not reach internal children).
    void syncTemplateRootLinks();
    // True when a control above this one is built from the same template:
    // building it here would recurse without end.
    bool isInsideOwnTemplate() const;
    bool isHitAt(s32 x, s32 y);
    // Called for each frame the control is drawn in: a gap since the last
    // frame or a move starts its standing time again.
    void notePlacement();
    void setFocusedChild(ControlNode* child);
    // Lets go of a focused child that has left this subtree, so that the
    // link can never close a cycle of references.
    void forgetDepartedFocusedChild();

    CStringId defaultFocusObjectName;
    CStringId navLeftObjectName;
    CStringId navRightObjectName;
    CStringId navDownObjectName;
    CStringId navUpObjectName;
    CStringId templateName;
    // One reference, taken when the control became its parent.
    ControlNode* templateRoot;
    CSharedRef<ControlNode> focusedChild;
    bool wantFocus;
    bool focused;
    bool enabled;
    bool hoverTrack;
    bool hovered;
    bool focusOnHover;
    bool pressed;
    bool clickPending;
    // Where and since when the control stands: its absolute translation, the
    // built frame it was last drawn in, the clock at its arrival.
    core::vector2df placedAt;
    u64 placedFrame = 0;
    u32 placedSinceMs = 0;
    bool placeKnown = false;
    // placedSinceMs when the pointer came onto it: a control that was hidden
    // or moved since then is hovered anew by the next move onto it.
    u32 hoveredPlacedSinceMs = 0;
};

} // namespace corvado

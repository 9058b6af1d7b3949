#pragma once
// The base of every game screen but the running level: a scene that counts how
// long it has had the focus since it was last entered (its focus timer runs in
// the scene's own clock while the scene is current), gives buttons and list
// items their click and hover sounds, logs what happened to its controls, and
// may go back on Escape or Enter. Made by the node factory from scene
// documents; the SceneManager's tree holds it. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimerCallback.h"
#include "engine/core/SceneNode.h"
#include "game/nodes/GameNodeTypes.h"
#include "game/screens/GServiceLookup.h"

namespace corvado {
class CEventControlClick;
class CEventControlClicked;
class CEventListItemHovered;
class CEventListItemPressed;
class CEventMessageBoxResult;
class CEventSceneTransitionEnd;
class CEventSceneTransitionStart;
class CEventTabSwitchEnd;
class CEventTabSwitchStart;
class CEventValueChanged;
class CEventWindowDestroyed;
class CEventWindowFocus;
class CContentManager;
class CDictionary;
class CSoundManager;
class IDevice;
} // namespace corvado

namespace quorvane {

class GBaseSceneNode : public corvado::TNodeClass<GBaseSceneNode, corvado::SceneNode, EGT_BASE_SCENE>,
                       public corvado::CTimerCallback {
public:
    static const wchar_t* staticClassName() { return L"GBaseSceneNode"; }
    // The focus timer's period.
    static constexpr corvado::u32 focusTimerPeriodMs = 30;

    GBaseSceneNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    // The focus timer leaves its clock before the scene part goes.
    ~GBaseSceneNode() override;

    // Nothing of its own is copied: the counters start afresh in a copy.
    void copyFrom(const corvado::BaseNode* source, corvado::SceneManager* manager) override;

    // ControlNode's map plus the sixteen entries below, in the order
    // EET_WINDOW_DESTROYED, EET_WINDOW_FOCUS, EET_MESSAGE_BOX_RESULT,
    // EET_SCENE_TRANSITION_START, EET_SCENE_TRANSITION_END,
    // EET_TAB_SWITCH_START, EET_TAB_SWITCH_END, EET_CONTROL_CLICK_NOTIFY,
    // EET_CONTROL_CLICKED_NOTIFY, EET_CONTROL_HOVER_ON_NOTIFY,
    // EET_CONTROL_HOVER_OFF_NOTIFY, EET_CONTROL_FOCUS_ON_NOTIFY,
    // EET_CONTROL_FOCUS_OFF_NOTIFY, EET_VALUE_CHANGED, EET_LIST_ITEM_PRESSED,
    // EET_LIST_ITEM_HOVERED; each calls the virtual handler, so a screen
    // overrides the handler, not the map.
    static const corvado::CMessageMap& getMessageMap();
    bool handleMessage(corvado::CEvent* msg) override { return handleWithMap(getMessageMap(), msg); }

    // Each logs at level 0 with the control's (or scene's) name as hint and
    // answers false (not consumed) unless the comment says otherwise.
    virtual bool onWindowDestroyed(corvado::CEventWindowDestroyed* msg);
    virtual bool onWindowFocus(corvado::CEventWindowFocus* msg);
    virtual bool onMessageBoxResult(corvado::CEventMessageBoxResult* msg);
    // This scene being left: the focus timer leaves its clock.
    virtual bool onTransitionStart(corvado::CEventSceneTransitionStart* msg);
    // This scene entered: focusedTimeMs restarts at 0 and the focus timer
    // moves into the scene's own clock.
    virtual bool onTransitionEnd(corvado::CEventSceneTransitionEnd* msg);
    virtual bool onTabSwitchStart(corvado::CEventTabSwitchStart* msg);
    virtual bool onTabSwitchEnd(corvado::CEventTabSwitchEnd* msg);
    // A ButtonNode plays "ButtonClick".
    virtual bool onControlClick(corvado::CEventControlClick* msg);
    // The button handler of every menu screen.
    virtual bool onControlClicked(corvado::CEventControlClicked* msg);
    // A ButtonNode plays "ButtonOver".
    virtual bool onControlHoverOn(corvado::CEventControlHoverOn* msg);
    virtual bool onControlHoverOff(corvado::CEventControlHoverOff* msg);
    virtual bool onControlFocusOn(corvado::CEventControlFocusOn* msg);
    virtual bool onControlFocusOff(corvado::CEventControlFocusOff* msg);
    virtual bool onValueChanged(corvado::CEventValueChanged* msg);
    // Plays "ButtonClick".
    virtual bool onListItemPressed(corvado::CEventListItemPressed* msg);
    // Plays "ButtonOver".
    virtual bool onListItemHovered(corvado::CEventListItemHovered* msg);

    // ControlNode's key handling first; then, with closeOnEscape, Escape (27)
    // or Enter (13) goes back to the previous scene (closeToPrevious) and is
    // consumed whatever the result.
    bool onKeyUp(corvado::CEventKeyUp* msg) override;

    // The focus timer's tick: focusedTimeMs grows by the period while the
    // scene has the focus. Screens extend it with their own per-tick work.
    // Always stays registered.
    bool onTimer(corvado::u32 periodMs) override;

    // The music this screen plays in place of the menu's, when it has its
    // own (the play scene: its level's music). The application walks back
    // from the current screen to the first that has one. None here.
    virtual bool getOwnMusicCue(corvado::CStringId& cue) const;

    // The dictionary's text of key with one argument (and three empty ones);
    // without a dictionary the key between percent signs, which a text node
    // resolves when one comes.
    static corvado::core::stringw formatText(const char* key, const corvado::core::stringw& argument);

    // Milliseconds the scene has been focused since it was last entered.
    corvado::u32 focusedTimeMs;
    // Escape or Enter released over the scene goes back.
    bool closeOnEscape;
    // The state the previous scene plays as this one closes ("NavBackTo").
    corvado::CStringId closeBackToState;

    // Every screen switch of the game: loads the screen document at path
    // (relative to the content root) and switches to its root when that root
    // is a Screen. Else one error line names the file and the class, and the
    // current screen stays. The screen switched to (lent), or null.
    template <class Screen>
    Screen* openScreen(const corvado::core::stringc& path, bool keepRunning,
                       corvado::CStringId outState = corvado::CStringId(),
                       corvado::CStringId inState = corvado::CStringId())
    {
        return static_cast<Screen*>(openScreenOfClass(*this, path, Screen::typeId, Screen::staticClassName(),
                                                      keepRunning, outState, inState));
    }
    // The screen document at path loaded as a Screen but not switched to, so
    // that it can be filled first; else openScreen's error line, and null.
    template <class Screen>
    corvado::CSharedRef<Screen> loadScreen(const corvado::core::stringc& path) const
    {
        const corvado::CSharedRef<corvado::SceneNode> root =
            loadScreenOfClass(*this, path, Screen::typeId, Screen::staticClassName());
        return corvado::CSharedRef<Screen>::share(static_cast<Screen*>(root.get()));
    }
    static corvado::CSharedRef<corvado::SceneNode> loadScreenOfClass(const corvado::SceneNode& from,
                                                                    const corvado::core::stringc& path,
                                                                    corvado::s32 typeId, const wchar_t* className);
    // openScreen from any scene, with the expected class given by its type id
    // and name (a SceneNode kind).
    static corvado::SceneNode* openScreenOfClass(corvado::SceneNode& from, const corvado::core::stringc& path,
                                                 corvado::s32 typeId, const wchar_t* className, bool keepRunning,
                                                 corvado::CStringId outState, corvado::CStringId inState);

protected:
    // Back to the previous scene: "NavBackFrom" here, closeBackToState there.
    void closeToPrevious();
    // The sound manager's fade-in values: the cue's group's own, or none.
    static constexpr corvado::s32 groupFadeIn = 0;
    static constexpr corvado::s32 noFadeIn = -1;
    // Plays the cue through the application's sound manager (the device's
    // when no application is installed), fading in as fadeInMs says; nothing
    // without one, and nothing new while the cue plays when onlyIfNotPlaying.
    void playCue(const char* cueName, bool onlyIfNotPlaying = false, corvado::s32 fadeInMs = groupFadeIn);
    // The application's content manager, else the one this scene was loaded by.
    corvado::CContentManager* findContentManager() const;

    // The direct child name of parent when it is a Node; null otherwise.
    template <class Node>
    static Node* childOfKind(const corvado::BaseNode* parent, const char* name)
    {
        return parent ? corvado::nodeCast<Node>(parent->findChild(corvado::CStringId(name), 1)) : nullptr;
    }
    // The application's device, else the process device.
    static corvado::IDevice* findDevice();
    // True for a node of that name.
    static bool isNamed(const corvado::BaseNode* node, const char* name);
    // The direct child "Scene", which holds a screen's controls.
    corvado::BaseNode* findSceneRoot() const;
    // True when node is a direct child name of this scene's "Scene".
    bool isSceneControl(const corvado::BaseNode* node, const char* name) const;
};

} // namespace quorvane

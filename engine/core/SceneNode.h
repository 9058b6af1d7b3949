#pragma once
// The root of one screen: a control loaded from a scene document that a
// SceneManager shows, feeds with input and replaces. It keeps a counted link to
// the scene it was opened from (the way back) and, while its manager shows it,
// the clock its nodes' states run on. The game's screens, tab scenes and
// message boxes derive from it. Main thread only.
#include "engine/core/ControlNode.h"

namespace corvado {

class SceneNode : public TNodeClass<SceneNode, ControlNode, ENT_SCENE_NODE> {
public:
    static const wchar_t* staticClassName() { return L"SceneNode"; }

    SceneNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager);
    // Releases the previous-scene link; the clock belongs to the SceneManager.
    ~SceneNode() override;

    // The scene this one was opened from; one reference held (null: none).
    void setPreviousScene(SceneNode* previous);
    SceneNode* getPreviousScene() const { return previousScene; }

    // The scene's clock, given and taken back by its SceneManager. Not counted.
    void setTimersManager(CTimersManager* clock) { timersManager = clock; }
    CTimersManager* getTimersManager() const { return timersManager; }
    CTimersManager* getOwnTimersManager() const override { return timersManager; }

    // ---- Navigation --------------------------------------------------------
    //
    // State arguments: the empty name (-1) lets the SceneManager take its
    // default transition state.

    // Loads the scene document at path through this scene's content manager
    // and switches to its root (switchTo). The scene switched to, lent (the
    // SceneManager's tree holds it), or null: empty path, no content manager,
    // no document, a root that is not a scene, or a refused switch.
    SceneNode* gotoScene(const core::stringc& path, bool keepRunning, CStringId outState = CStringId(),
                         CStringId inState = CStringId());
    // Switches from the SceneManager's current scene (whichever scene the
    // call is made on) to target.
    bool switchTo(SceneNode* target, bool keepRunning, CStringId outState = CStringId(),
                  CStringId inState = CStringId());
    // Back to the previous scene followed steps more times along the chain
    // (0: the previous scene itself). False when the chain is shorter.
    bool goBack(u32 steps, CStringId outState = CStringId(), CStringId inState = CStringId());
    // Back to the first scene along the chain (this scene excluded) whose
    // getType is typeId.
    bool goBackToType(s32 typeId, CStringId outState = CStringId(), CStringId inState = CStringId());
    // SceneManager::openMessageBox over this scene; null without a SceneManager.
    SceneNode* showMessageBox(const CStringId& templateName, const core::array<core::stringw>& buttonTexts,
                              const core::stringw& title, const core::stringw& body);

    // Stops the named state, jumping to its end, on the template root's
    // children and on every child.
    void stopChildStates(CStringId state);

    // The control's handling first; when that does not consume the message
    // it rises to the parent (mode 3), which ends a transition side. Answers
    // true then: the message has been passed on once.
    bool onChildrenStateEnded(CEventNodeChildrenStateEnded* msg) override;

private:
    CTimersManager* timersManager;
    SceneNode* previousScene;
};

} // namespace corvado

#pragma once
// The node at the root of everything shown: its children are scenes, one of
// which is current and gets the input. It switches scenes with transition
// states, keeps their back chain, gives each scene it shows a clock of its own,
// delivers the messages nodes post through one queue on its clock's steps and
// draws its tree through a render list and the driver's quad batch. Made by the
// device (createSceneManager); the caller owns it. Main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CFrameComposer.h"
#include "engine/core/CTimerCallback.h"
#include "engine/core/ISceneServices.h"

#include <deque>
#include <vector>

namespace corvado {

class IRenderBatch;
class SceneNode;
class TemplateCollectionNode;

// Makes the message boxes of openMessageBox, so that the message-box widget
// plugs into the manager without the manager knowing its class. Until one is
// set, openMessageBox answers null. Any SceneNode whose isKindOf answers
// ENT_MESSAGE_BOX_NODE is treated as a message box when it closes.
class IMessageBoxBuilder : public virtual IReferenceCounted {
public:
    // A new box over the manager built from templateNode (the collection's
    // template of that name): the caller drops it. Null when it cannot be made.
    virtual SceneNode* createMessageBox(SceneManager* manager, const CStringId& templateName,
                                        const BaseNode* templateNode, const core::array<core::stringw>& buttonTexts,
                                        const core::stringw& title, const core::stringw& body) = 0;
    // The index of the button that closed box (posted in EET_MESSAGE_BOX_RESULT
    // to the scene under it).
    virtual u32 getMessageBoxResult(const SceneNode* box) const = 0;
};

class SceneManager : public TNodeClass<SceneManager, BaseNode, ENT_SCENE_MANAGER>, public CTimerCallback {
    // Reaches the tree, the services and the nested managers' frames.
    friend class CFrameComposer;

public:
    static const wchar_t* staticClassName() { return L"SceneManager"; }

    // The transition states: played by the children of the scene entered,
    // left, returned to, and left going back.
    static CStringId stateNavTo();
    static CStringId stateNavFrom();
    static CStringId stateNavBackTo();
    static CStringId stateNavBackFrom();

    // Most messages posted in one delivery by the handlers of that delivery;
    // beyond it the rest wait for the next step (logged), so a handler that
    // posts again on every message cannot hold the clock step for ever.
    static constexpr u32 maxPostsPerDelivery = 4096;
    // The device priority of the scenes' clocks.
    static constexpr s32 sceneClockPriority = 1000;

    SceneManager(const CContentKey& key, BaseNode* parentNode = nullptr, SceneManager* owner = nullptr);
    // Discards the queue, removes the children, releases the template
    // collection and every scene clock (unregistered from the device).
    ~SceneManager() override;

    // The services (the device) whose timers managers the scenes get and with
    // which they are registered (priority 1000). Lent: they must outlive the
    // manager. Without them, the process's device is taken at the first need.
    void setServices(ISceneServices* owningServices) { services = owningServices; }
    ISceneServices* getServices();

    // ---- Scenes ----------------------------------------------------------
    //
    // State arguments: the empty name (-1) takes the default transition state.
    // Every operation answers false (or null) and changes nothing when a
    // scene it needs is missing or in transition.

    // Replaces every scene by scene (null: none). The old scenes play nothing
    // and leave at the next delivery. The current scene again changes nothing
    // (true).
    bool setScene(SceneNode* scene, CStringId inState = CStringId());
    // Opens to in front of from (right after it, under from's parent; under
    // the manager at the end when from is null, without becoming current).
    // from plays outState and, when it ends, is frozen with its back chain
    // (invisible, clocks disabled) unless keepRunning. Refused (logged) when
    // to is from or is in from's back chain.
    bool switchScene(SceneNode* from, SceneNode* to, CStringId outState = CStringId(),
                     CStringId inState = CStringId(), bool keepRunning = false);
    // Returns from from to to, an earlier scene of its back chain: the scenes
    // between leave at the next delivery, to becomes visible and its clock
    // runs again, from plays outState and leaves when it ends.
    bool goBack(SceneNode* from, SceneNode* to, CStringId outState = CStringId(), CStringId inState = CStringId());
    // A box from the current template collection's templateName, centred over
    // over, made by the message-box builder; over keeps running. Lent: the
    // tree holds the box. Null without a builder, a collection or that template.
    SceneNode* openMessageBox(SceneNode* over, const CStringId& templateName,
                              const core::array<core::stringw>& buttonTexts, const core::stringw& title,
                              const core::stringw& body);
    // The builder of message boxes; one reference held (null: none).
    void setMessageBoxBuilder(IMessageBoxBuilder* builder);

    // The scene that gets the input; null when none. The manager holds a
    // reference; a current scene that leaves the manager's tree is dropped
    // as current at the next delivery.
    SceneNode* getCurrentScene() const { return currentScene; }
    // True while scene plays the state of a transition side.
    bool isInTransition(const SceneNode* scene) const;
    // How many timers managers the manager holds for its scenes.
    u32 getSceneClockCount() const { return static_cast<u32>(sceneClocks.size()); }

    // Ends a side of a transition when scene's children have finished its
    // state; never consumed.
    bool onChildrenStateEnded(CEventNodeChildrenStateEnded* msg) override;

    // ---- Templates ----------------------------------------------------------

    // Keeps collection (one reference) and, when it is not null, sends
    // EET_TEMPLATES_CHANGED down the tree (mode 2); the answer is whether a
    // node consumed it.
    bool setTemplateCollection(TemplateCollectionNode* collection);
    TemplateCollectionNode* getTemplateCollection() const { return templateCollection; }

    // ---- Queue -----------------------------------------------------------------

    // Queues {receiver, mode, msg} with a reference to the message and to the
    // receiver, unless the receiver is this manager or holds it (one of its
    // parents): such an entry would keep the manager alive by itself. An
    // unheld receiver that is no longer one of these when the entry comes up
    // is skipped. Messages posted between two deliveries arrive oldest first;
    // messages posted by a handler during a delivery arrive right after that
    // handler returns, in the order they were posted.
    void postMessage(IContent* receiver, s32 mode, CEvent* msg);
    // The node leaves the manager (removeChild) after the next delivery; one
    // reference held until then. Null is ignored.
    void queueForRemoval(BaseNode* node);
    u32 getQueuedMessageCount() const { return static_cast<u32>(queue.size()); }

    // The clock whose updates deliver the queue (null: none).
    void setTimersManager(CTimersManager* clock) { setManager(clock); }
    // The delivery: every queued message, then the removals. Stays on the clock.
    bool onTimer(u32 periodMs) override;

    // ---- Input and tree ------------------------------------------------------

    // Input goes to the current scene only (its subtree, then the scene),
    // while it is a child here and not in transition; everything else to the
    // children, first to last, until one consumes it.
    bool sendToChildren(s32 mode, CEvent* msg) override;
    // To a parent that accepts the category; without one the message counts
    // as consumed, so what rises from the scenes ends here.
    bool sendToParent(s32 mode, CEvent* msg) override;

    // A manager has no saved properties.
    void getProperties(CProperties* bag) const override {}
    void setProperties(CProperties* bag) override {}

    // ---- Drawing -----------------------------------------------------------------
    //
    // The manager's frames are its composer's (CFrameComposer, where each
    // operation below is described); the manager answers for it.

    // The change mark, raised by whatever alters what the tree draws.
    void raiseChangeMark() { frame.raiseChangeMark(); }
    void raiseNodeChangeMark() { frame.raiseNodeChangeMark(); }
    bool isChangeMarkRaised() const { return frame.isChangeMarkRaised(); }
    void clearChangeMark() { frame.clearChangeMark(); }

    // Sorts the render list by depth, then batch key, before drawing; entries
    // equal in both keep the order they registered in. Off when made.
    bool sortRenderList;

    void render(video::IVideoDriver* driver) { frame.render(driver); }
    bool prepareFrame(video::IVideoDriver* driver) { return frame.prepareFrame(driver); }
    void prepareWholeFrame(video::IVideoDriver* driver) { frame.prepareWholeFrame(driver); }
    bool isFramePrepared() const { return frame.isFramePrepared(); }
    void discardFrame() { frame.discardFrame(); }
    static constexpr u32 maxChangedRegions = CFrameComposer::maxChangedRegions;
    const std::vector<core::recti>& getChangedRegions() const { return frame.getChangedRegions(); }
    bool changesNothingShown() const { return frame.changesNothingShown(); }
    u32 getChangedEntryCount() const { return frame.getChangedEntryCount(); }
    bool isRegionCovered(const core::recti& region) const { return frame.isRegionCovered(region); }
    void renderRegion(video::IVideoDriver* driver, const core::recti& region, bool overBackdrop = false)
    {
        frame.renderRegion(driver, region, overBackdrop);
    }
    void commitFrame() { frame.commitFrame(); }
    void render(video::IVideoDriver* driver, const core::recti* clip) override { render(driver); }
    void setRenderBatch(IRenderBatch* batch) { frame.setRenderBatch(batch); }
    IRenderBatch* getRenderBatch(video::IVideoDriver* driver) { return frame.getRenderBatch(driver); }
    // One entry for the manager itself (when visible); its own render draws its tree.
    void registerForRender(RenderList* list) override;
    bool isDrawingTracked() const override { return frame.isDrawingTracked(); }
    bool getDrawnRect(core::rectf& rect) const override { return frame.getDrawnRect(rect); }
    const RenderList& getRenderList() const { return frame.getRenderList(); }

    // The backdrop: the prepared frame's first entry drawn, when it is large.
    bool hasBackdrop() const { return frame.hasBackdrop(); }
    void renderBackdrop(video::IVideoDriver* driver) { frame.renderBackdrop(driver); }
    void noteBackdropCopied() { frame.noteBackdropCopied(); }
    void forgetBackdropCopy() { frame.forgetBackdropCopy(); }
    bool isBackdropCopied() const { return frame.isBackdropCopied(); }

    // Layered frames, around an entry of scattered pieces.
    using ELayer = CFrameComposer::ELayer;
    static constexpr ELayer EL_ALL = CFrameComposer::EL_ALL;
    static constexpr ELayer EL_BELOW = CFrameComposer::EL_BELOW;
    static constexpr ELayer EL_PIECES = CFrameComposer::EL_PIECES;
    static constexpr ELayer EL_ABOVE = CFrameComposer::EL_ABOVE;
    bool hasLayeredFrame() const { return frame.hasLayeredFrame(); }
    const std::vector<core::recti>& getUnderlayRegions() const { return frame.getUnderlayRegions(); }
    const std::vector<core::recti>& getMovedPieces() const { return frame.getMovedPieces(); }
    const std::vector<core::recti>& getLayerRegions() const { return frame.getLayerRegions(); }
    const std::vector<core::recti>& getPiecesArea() const { return frame.getPiecesArea(); }
    bool hasPiecesIn(const core::recti& region) const { return frame.hasPiecesIn(region); }
    void renderLayer(video::IVideoDriver* driver, const core::recti* region, ELayer layer, bool overBackdrop = false)
    {
        frame.renderLayer(driver, region, layer, overBackdrop);
    }
    u64 getCommittedFrameCount() const { return frame.getCommittedFrameCount(); }
    u64 getBuiltFrameCount() const { return frame.getBuiltFrameCount(); }
    // The time of the timers manager that ticks this manager; false without one.
    bool getClockMs(u32& ms) const;
    void setLayeredFrames(bool layered) { frame.setLayeredFrames(layered); }
private:
    struct STransition {
        SceneNode* from;
        CStringId fromState;
        SceneNode* to;
        CStringId toState;
        bool isForward;
        bool keepRunning;
    };
    struct SQueued {
        IContent* receiver; // one reference when held
        s32 mode;
        CEvent* message;    // one reference
        bool held;
    };
    struct SSceneClock {
        SceneNode* scene;       // one reference, released with the clock
        CTimersManager* clock;  // the creation reference
    };

    void setCurrentScene(SceneNode* scene);
    // True for a scene that is no longer in this manager's tree.
    bool hasLeft(const SceneNode* scene) const;
    s32 findTransition(const SceneNode* scene) const;
    // Gives scene its clock (made and registered once, enabled again later).
    void activateClock(SceneNode* scene);
    // Forgets the records, the current scene and the clocks of scenes that
    // have left this manager's tree (a clock once no record needs its scene).
    void releaseDepartedClocks();
    void releaseClocks(std::vector<SSceneClock>& entries);
    void unqueueRemoval(BaseNode* node);
    void sendActivated(SceneNode* scene);
    void freezeChain(SceneNode* scene);
    bool isMessageBox(const SceneNode* scene) const;
    void deliverQueue();
    void runRemovals();
    void discardQueue();
    // True when receiver is this manager or one of its parents.
    bool isSelfOrParent(const IContent* receiver) const;
    static void releaseEntry(const SQueued& entry);

    // One reference held.
    SceneNode* currentScene;
    std::vector<STransition> transitions;
    std::vector<SSceneClock> sceneClocks;
    TemplateCollectionNode* templateCollection;
    IMessageBoxBuilder* messageBoxBuilder;
    ISceneServices* services;

    // Front: the next message to deliver.
    std::deque<SQueued> queue;
    // Posted by the handler being delivered; joins the front when it returns.
    std::vector<SQueued> justPosted;
    bool delivering;
    u32 postsThisDelivery;
    std::vector<BaseNode*> removalList; // one reference each
    CFrameComposer frame;
};

} // namespace corvado

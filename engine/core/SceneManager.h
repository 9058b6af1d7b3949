#pragma once
// The node at the root of everything shown: its children are scenes, one of
// which is current and gets the input. It switches scenes with transition
// states, keeps their back chain, gives each scene it shows a clock of its own,
// delivers the messages nodes post through one queue on its clock's steps and
// draws its tree through a render list and the driver's quad batch. Made by the
// device (createSceneManager); the caller owns it. Main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CTimerCallback.h"
#include "engine/core/ISceneServices.h"

#include <deque>
#include <unordered_map>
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

    // The change mark: raised by whatever alters what the tree draws (the
    // nodes' drawn values, visibility, children and states, delivered
    // notifications and input), passed on to the outer manager of a nested
    // one and to the services, whose frame loop skips the repaints of frames
    // that nothing marked. Cleared when a frame of the tree is built.
    void raiseChangeMark();
    // The mark raised by a node's own drawn values (markChanged): the frame
    // it asks for may be found to look like the last one (prepareFrame).
    // Anything else raising the mark asks for a frame whatever it shows.
    void raiseNodeChangeMark();
    bool isChangeMarkRaised() const { return changeMark; }
    void clearChangeMark() { changeMark = false; }

    // Sorts the render list by depth, then batch key, before drawing; entries
    // equal in both keep the order they registered in. Off when made.
    bool sortRenderList;

    // Draws the tree: every child registers its visible subtree, the list is
    // sorted (sortRenderList), then each entry is drawn in order between the
    // quad batch's begin and end, except the entries whose drawn rectangle
    // lies wholly outside the driver's render target or inside an opaque
    // rectangle of an entry drawn after them (BaseNode::getDrawnRect,
    // getOpaqueRect). Nothing for a null driver. Draws the frame
    // prepareFrame built, when it built one.
    void render(video::IVideoDriver* driver);
    // Builds the frame render would draw (clears the mark, registers, sorts,
    // culls) and answers whether it looks like the last frame drawn: the same
    // entries drawn, in the same order, each node with the same drawn
    // version, absolute values and batch key, on a target of the same size,
    // and every entry's drawing tracked (isDrawingTracked). An entry whose
    // texels go one per pixel (BaseNode::drawsTexelsOnePerPixel) keeps its
    // absolute values while it moves within its pixels, whatever its depth.
    // Then render draws it or discardFrame drops it.
    bool prepareFrame(video::IVideoDriver* driver);
    // Builds the frame render would draw, to be drawn whole: it is not set
    // against the last one (no changed regions), and isRegionCovered can
    // tell whether the target needs its clear first.
    void prepareWholeFrame(video::IVideoDriver* driver) { buildFrame(driver, false, layeredFrames); }
    // Whether a frame is prepared (prepareFrame, prepareWholeFrame) and not
    // yet drawn or dropped.
    bool isFramePrepared() const { return framePrepared; }
    void discardFrame();
    // The most changed regions a frame merges down to, closest first; cutting
    // the overlaps apart may add pieces.
    static constexpr u32 maxChangedRegions = 32;
    // Where the frame prepareFrame built differs from the last frame drawn,
    // in target pixels: the drawn rectangles (old and new, clipped to the
    // target) of the entries the two frames do not share, merged where they
    // meet or nearly meet, at most maxChangedRegions, then cut where they
    // still overlap into pieces that share no pixel (a frame drawn in them
    // draws each pixel once). Only when prepareFrame
    // answered false and could tell: both frames wholly tracked, on targets of
    // the same size, every entry with a drawn rectangle, and the shared
    // entries (the same node with the same values) in the same order. Empty
    // otherwise, or when the regions would cover more than a third of the
    // target: the frame is drawn whole.
    const std::vector<core::recti>& getChangedRegions() const { return changedRegions; }
    // The frame prepareFrame built differs from the last one drawn only in
    // entries that draw no pixel of the target (wholly outside it, hidden
    // under an opaque entry or empty): it looks the same, and commitFrame
    // takes it as drawn without drawing anything.
    bool changesNothingShown() const { return changesHidden; }
    // How many entries the last frame built drew anew: those it did not
    // share with the frame before (each of them, when it could not tell).
    u32 getChangedEntryCount() const { return changedEntryCount; }
    // Whether an opaque entry of the prepared frame draws every pixel of
    // region (target pixels): what lay there before cannot show, so the
    // region need not be cleared first.
    bool isRegionCovered(const core::recti& region) const;
    // Draws the entries of the prepared frame whose drawn rectangle meets
    // region (target pixels); the caller limits the drawing to it. The frame
    // stays prepared for further regions until commitFrame. overBackdrop
    // leaves the backdrop out: its pixels are in the region already.
    void renderRegion(video::IVideoDriver* driver, const core::recti& region, bool overBackdrop = false);
    // The prepared frame, drawn region by region, becomes the last frame drawn.
    void commitFrame();
    void render(video::IVideoDriver* driver, const core::recti* clip) override { render(driver); }
    // The batch render draws through: the one set here (lent, it must outlive
    // its use), else the device's when driver is the device's driver, else none.
    void setRenderBatch(IRenderBatch* batch) { renderBatch = batch; }
    IRenderBatch* getRenderBatch(video::IVideoDriver* driver);
    // One entry for the manager itself (when visible); its own render draws its tree.
    void registerForRender(RenderList* list) override;
    // A nested manager's entry: its frame, built by the outer manager's
    // (prepareFrame), is tracked when all of its entries are; its drawn
    // version changes when that frame differs from its last one drawn, and
    // its drawn rectangle holds all of its entries' (when each has one).
    bool isDrawingTracked() const override;
    bool getDrawnRect(core::rectf& rect) const override;
    // The list of the last frame while it is drawn; empty between frames.
    const RenderList& getRenderList() const { return renderList; }

    // ---- Backdrop ----------------------------------------------------------
    //
    // The prepared frame's backdrop is its first entry drawn (in a nested
    // manager's entry, that manager's first), when it may draw half the
    // target or more: it changes only in frames drawn whole. A copy of it
    // alone drawn over the clear colour, put back in the regions of a frame,
    // is what their clear and its drawing would leave there, and spares
    // drawing it again in each of them.
    bool hasBackdrop() const { return backdropEntry() != nullptr; }
    // Draws the prepared frame's backdrop alone, whole.
    void renderBackdrop(video::IVideoDriver* driver);
    // The caller's copy now holds the prepared frame's backdrop, or nothing
    // known (forgetBackdropCopy).
    void noteBackdropCopied();
    void forgetBackdropCopy() { copiedBackdrop = SDrawnEntry{}; }
    // Whether the copy holds what the prepared frame's backdrop draws: the
    // same node drawing the same, on a target of the same size.
    bool isBackdropCopied() const;

    // ---- Layered frames ----------------------------------------------------
    //
    // A frame whose entries include one that draws scattered pieces
    // (BaseNode::getDrawnPieces; in a nested manager too), in the last frame
    // drawn as well, can be drawn in three layers: the entries below it into
    // a copy kept across frames, then, on the target, the pieces' old and new
    // places and the changed regions put back from that copy, the pieces'
    // entry and the entries above it.
    enum ELayer {
        EL_ALL,
        EL_BELOW,
        EL_PIECES,
        EL_ABOVE,
    };
    // Whether the frame prepareFrame built (differing from the last one) can
    // be drawn in layers: the same pieces' entry in both frames, every entry
    // with a drawn rectangle, as getChangedRegions asks. The three lists
    // below are then known, in target pixels.
    bool hasLayeredFrame() const { return layeredFrame; }
    // Where the entries below the pieces' entry changed, merged, sharing no
    // pixel: the copy is drawn again there.
    const std::vector<core::recti>& getUnderlayRegions() const { return underlayRegions; }
    // The pieces of the last frame drawn and of this one, when the pieces'
    // entry changed: put back from the copy, then the entry is drawn whole.
    // Empty when it did not change.
    const std::vector<core::recti>& getMovedPieces() const { return movedPieces; }
    // Where the frame is put back from the copy and drawn again above it,
    // merged: the changed regions, and the pieces' places where an entry
    // above the pieces lies.
    const std::vector<core::recti>& getLayerRegions() const { return layerRegions; }
    // Where the pieces may show: the target less what opaque entries above
    // them cover. The moved pieces lie inside; the pieces' entry, when it
    // moved, is drawn there alone.
    const std::vector<core::recti>& getPiecesArea() const { return piecesArea; }
    // Whether a piece of the prepared layered frame lies in region: else the
    // pieces' entry draws nothing there.
    bool hasPiecesIn(const core::recti& region) const;
    // Draws the entries of one layer of the prepared frame that meet region
    // (null: all of the layer's); the caller limits the drawing to it. EL_ALL
    // is renderRegion's drawing. overBackdrop as for renderRegion.
    void renderLayer(video::IVideoDriver* driver, const core::recti* region, ELayer layer, bool overBackdrop = false);
    // How many frames have become the last frame drawn (commitFrame).
    u64 getCommittedFrameCount() const { return committedFrames; }
    // Whether this manager's frames may be drawn in layers (on when made).
    // Off where every frame is drawn whole (a headless run): the entries are
    // not asked for their pieces, which costs as much as the rest of the
    // frame where the pieces are many; nested managers follow it.
    void setLayeredFrames(bool layered) { layeredFrames = layered; }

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
    void raiseMark(bool byNode);
    // Marks the entries not drawn: wholly outside the target, or inside an
    // opaque rectangle of an entry drawn after them.
    void cullEntries();
    // prepareFrame's work; without compare the frame is not set against the
    // last one (answers false, no changed regions): render draws it whole.
    // Without piecesWanted no entry is asked for its pieces (a frame that
    // draws them is no backdrop, nor drawn in layers).
    bool buildFrame(video::IVideoDriver* driver, bool compare, bool piecesWanted);
    // Fills changedRegions for a frame found to differ from the last drawn.
    void findChangedRegions();
    // Appends the unmerged regions; false when the frame must be whole.
    bool collectChangedRegions();
    // Which entries drawEntries draws of those the region and layer let
    // through: all, all but the backdrop, the backdrop alone.
    enum EBackdrop {
        EB_WITH,
        EB_WITHOUT,
        EB_ONLY,
    };
    void drawEntries(video::IVideoDriver* driver, const core::recti* region, ELayer layer = EL_ALL,
                     EBackdrop backdrop = EB_WITH);
    // Whether the frame's first entry drawn is its backdrop (hasBackdrop).
    void findBackdrop();
    // The frame's entry of drawn pieces, or the nested manager's entry that
    // holds it (index among frameEntries), with the pieces' places.
    void findPiecesEntry();
    // A changed entry's pixels (entry among the frame's or the last frame's
    // entries, whose pieces' entry is split) into the layer below or above.
    void sortChangeByLayer(s32 entry, s32 split, const core::recti& pixels);
    // A shared entry (entry among the frame's, drawnAt among the last
    // frame's) must stay on its side of the pieces' entry.
    void keepLayerSide(s32 entry, s32 drawnAt);
    // How the pieces' entry changed since the last frame drawn (drawnAt: the
    // last frame's entry of its node, -1 for none).
    void sortSplitChange(s32 drawnAt);
    // The layered frame's lists, for the manager at the top.
    void findLayerRegions();
    // The manager whose own entry draws the pieces.
    const SceneManager* piecesManager() const;
    // The pixels of every drawn entry above the pieces' entry.
    void collectAbovePixels(std::vector<core::recti>& pixels) const;
    // The frames of the nested managers among the entries, built and, with
    // compare, set against their own last frames; their entries' drawn versions.
    void prepareNestedFrames(video::IVideoDriver* driver, bool compare, bool piecesWanted);
    // The nested manager of an entry; null for other nodes.
    SceneManager* nestedOf(u32 entry) const;

    // What an entry drawn in a frame looked like; compared field by field,
    // the floats bit for bit.
    struct SDrawnEntry {
        const BaseNode* node;
        u64 version;
        f32 transform[7]; // the 2D part of the absolute transform, and its depth
        u32 color;
        u32 batchKey;
        // The node drew its texels one per pixel (drawsTexelsOnePerPixel).
        bool wholeTexels;
        // Not compared: the pixels the entry may write (clipped to the target),
        // when it has a drawn rectangle.
        core::recti pixels;
        bool hasPixels;
    };
    static bool sameDrawing(const SDrawnEntry& now, const SDrawnEntry& before);
    // The leaf entry of the prepared frame's backdrop; null for none.
    const SDrawnEntry* backdropEntry() const;
    // A nested manager's entry that differs from before only in its frame,
    // which knows where it changed.
    static bool changedWithin(const SDrawnEntry& now, const SDrawnEntry& before);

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
    RenderList renderList;
    IRenderBatch* renderBatch;
    bool changeMark;
    // The frame prepareFrame built: whether there is one, which of its
    // entries are drawn, what they look like, and whether all are tracked.
    bool framePrepared;
    std::vector<bool> entryDrawn;
    std::vector<SDrawnEntry> frameEntries;
    // Each render-list entry's drawn rectangle, where it has one.
    std::vector<core::rectf> entryRects;
    std::vector<bool> entryHasRect;
    // What the prepared frame's opaque entries hide for sure (the first
    // entry's among them), in target pixels.
    std::vector<core::rectf> frameCovers;
    // The render-list entry each cover is of.
    std::vector<u32> frameCoverEntries;
    core::dimension2du frameTargetSize;
    bool frameTracked;
    std::vector<core::recti> changedRegions;
    bool changesHidden;
    u32 changedEntryCount = 0;
    // The region search's own, kept across frames: each entry of the last
    // frame drawn by node, and which of them the new frame shares.
    std::unordered_map<const BaseNode*, u32> drawnIndex;
    std::vector<bool> drawnShared;
    // The last frame drawn; lastDrawnValid false before the first.
    std::vector<SDrawnEntry> drawnEntries;
    core::dimension2du drawnTargetSize;
    bool drawnTracked;
    bool lastDrawnValid;
    // The entry of drawn pieces (or the nested manager holding it) among
    // frameEntries and among drawnEntries, -1 for none; the leaf node and the
    // pieces' pixels where this manager holds the leaf.
    s32 frameSplit = -1;
    s32 drawnSplit = -1;
    // The pieces' entry among the render list's.
    u32 frameSplitEntry = 0;
    const BaseNode* frameScatter = nullptr;
    const BaseNode* drawnScatter = nullptr;
    std::vector<core::recti> framePieces;
    std::vector<core::recti> drawnPieces;
    // The changed places of the last comparison by layer, whether they are
    // known and whether the pieces' entry changed.
    bool layerKnown = false;
    bool piecesChanged = false;
    std::vector<core::recti> changedBelow;
    std::vector<core::recti> changedAbove;
    // The top manager's layered frame.
    bool layeredFrame = false;
    bool layeredFrames = true;
    std::vector<core::recti> underlayRegions;
    std::vector<core::recti> movedPieces;
    std::vector<core::recti> layerRegions;
    std::vector<core::recti> piecesArea;
    std::vector<core::rectf> pieceRects;
    std::vector<core::recti> abovePixels;
    u64 committedFrames = 0;
    // The prepared frame's first entry drawn is its backdrop; the backdrop
    // the caller's copy holds (no node: none).
    bool frameBackdrop = false;
    SDrawnEntry copiedBackdrop{};
    core::dimension2du copiedBackdropSize;
    // As a nested manager: the version of its frame, new whenever the frame
    // built differs from the last one drawn, and whether it could tell where.
    u64 nestedVersion;
    bool nestedRegionsKnown;
};

} // namespace corvado

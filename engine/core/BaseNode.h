#pragma once
// The root class of every scene element: texts, sprites, controls, scenes, the
// SceneManager and the game's nodes. A node owns a tree (parent link, ordered
// children holding one reference each), a 2D transform and a tint with cached
// absolute values, visibility and hit flags, a name, named states, an attached
// user object and links to its SceneManager and its scene. It is a message
// receiver and a content item of type 'snod'. Main thread only.
//
// A node class derives through TNodeClass (below), which gives it its type id,
// its class name, the is-kind-of chain and clone:
//
//   class SpriteNode : public TNodeClass<SpriteNode, BaseNode, ENT_SPRITE_NODE> {
//   public:
//       static const wchar_t* staticClassName() { return L"SpriteNode"; }
//       SpriteNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
//           : TNodeClass(key, parentNode, manager) {}
//   };
//
// A class with a message map of its own follows the CMessageMap pattern,
// starting from its parent class's map; its handleWithMap call reaches
// BaseNode's, which runs the handling as a callback of the node (see removeChild).
#include "engine/core/IContent.h"
#include "engine/core/IPropertiesProvider.h"
#include "engine/core/IPropertyTableOwner.h"
#include "engine/core/RenderList.h"

#include <irrlicht/matrix4.h>

#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace irr {
namespace video {
class IVideoDriver;
} // namespace video
} // namespace irr

namespace corvado {

class CAnimationEvent;
class CEventNodeChildStateEnded;
class CEventNodeChildrenStateEnded;
class CEventSceneActivated;
class CEventStateEnded;
class CEventStateStarted;
class CEventTemplatesChanged;
class CTimersManager;
class ControlNode;
class SceneManager;
class SceneNode;
class State;

// The type ids that getType answers and isKindOf tests. Ids 1 and 21 belong
// to no class; the game's classes use ids from ENT_GAME upwards.
enum ENodeType : s32 {
    ENT_BASE_NODE = 0,
    ENT_TEXT_NODE = 2,
    ENT_SPRITE_NODE = 3,
    ENT_NINE_GRID_SPRITE_NODE = 4,
    ENT_CONTROL_NODE = 5,
    ENT_SCENE_NODE = 6,
    ENT_MESSAGE_BOX_NODE = 7,
    ENT_TAB_SCENE_NODE = 8,
    ENT_BUTTON_NODE = 9,
    ENT_BACK_BUTTON_NODE = 10,
    ENT_CHECK_BOX_NODE = 11,
    ENT_EDIT_NODE = 12,
    ENT_LIST_NODE = 13,
    ENT_BASE_PROGRESS_BAR_NODE = 14,
    ENT_PROGRESS_BAR_NODE = 15,
    ENT_SLIDER_NODE = 16,
    ENT_PARTICLE_SYSTEM_NODE = 17,
    ENT_SOUND_NODE = 18,
    ENT_SPAWNER_NODE = 19,
    ENT_TEMPLATE_COLLECTION_NODE = 20,
    ENT_SCENE_MANAGER = 22,
    ENT_GAME = 1000,
};

// The content type of nodes and scene documents.
constexpr u32 sceneNodeContentType = makeContentType("snod");

class BaseNode : public IPropertyTableOwner, public IContent, public IPropertiesProvider {
public:
    static constexpr s32 typeId = ENT_BASE_NODE;
    // The class typeId names: a class that is no node class of its own (a
    // base its kinds share) answers its parent's id (PropertyBinding.h).
    using TypeIdClass = BaseNode;
    static const wchar_t* staticClassName() { return L"BaseNode"; }

    // With a parent, the node is added to it (parent->addChild): the parent then
    // holds a reference besides the caller's creation reference.
    explicit BaseNode(const CContentKey& key, BaseNode* parentNode = nullptr, SceneManager* manager = nullptr);
    ~BaseNode() override;

    // ---- Class identity -------------------------------------------------

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }
    // The order documents hold the declared entries in, as indices into the
    // table (DeclaredProperties.h): BaseNode's as getProperties says, then
    // each class's own in table order, unless the class gives an order of
    // its own (documentOrder).
    static const std::vector<size_t>& getClassDocumentOrder();
    virtual const std::vector<size_t>& getDocumentOrder() const { return getClassDocumentOrder(); }
    // The order setProperties reads them in: the document order, unless a
    // class reads in another.
    virtual const std::vector<size_t>& getReadOrder() const { return getDocumentOrder(); }

    // A node of the same class with this node's content key and a copy of its
    // properties, children and states, then onLoaded. manager null: this node's
    // SceneManager. With a parent the parent holds the clone and the pointer is
    // lent; without one the caller owns it and drops it.
    virtual BaseNode* clone(BaseNode* parentNode, SceneManager* manager) const;
    // The IContent copy: no parent, this node's SceneManager; the caller drops it.
    IContent* clone() override;

    // The class name, written as the "Type" of saved nodes and used by the node factory.
    virtual const wchar_t* getTypeName() const;
    virtual const wchar_t* getClassName() const;
    virtual s32 getType() const;
    // True for the class's own id, its ancestors' ids and 0.
    virtual bool isKindOf(s32 id) const;

    u32 getContentType() const override { return sceneNodeContentType; }

    // ---- Tree -----------------------------------------------------------

    // Grabs child, takes it from its old parent, appends it (an internal child
    // gets the parent link and is held, but not listed) and attaches it to this
    // node's SceneManager and scene. False, nothing changed, for null, for this
    // node itself and for an ancestor of this node (no cycles).
    bool addChild(BaseNode* child);
    // As addChild, placed at the front when after is null, right behind after
    // when it is a child, at the end when it is not.
    bool insertChild(BaseNode* child, BaseNode* after);
    // False when child is not in the list. Otherwise the child loses its parent,
    // its SceneManager and its scene (its whole subtree its SceneManager and
    // scene), leaves the list and is dropped. A child that is inside one of its
    // own callbacks (a message handler) is detached when the outermost one
    // returns; until then it stays in the list, and the answer is true.
    bool removeChild(BaseNode* child);
    // Every child loses its parent, SceneManager and scene (for its subtree
    // too) and is dropped; the list is emptied. Acts at once, also on children
    // inside a callback: their delivery holds them until it returns.
    void removeAllChildren();
    // Leaves the old parent's list and joins newParent's (null: none). An
    // internal node gets its parent link this way without being listed.
    // Nothing changes when newParent is this node or one of its descendants.
    void setParent(BaseNode* newParent);
    // Stores both links and enters the DefaultState when scene is set; then the
    // same for every child, in order. A SceneManager keeps its own children's
    // links: they belong to its scenes.
    void attachToScene(SceneManager* manager, SceneNode* newScene);

    BaseNode* getParent() const { return parent; }
    const core::array<BaseNode*>& getChildren() const { return children; }
    u32 getChildCount() const { return children.size(); }
    // Null past the end.
    BaseNode* getChild(u32 index) const { return index < children.size() ? children[index] : nullptr; }
    // True when this node is met walking node's parent links upward (node itself excluded).
    bool isAncestorOf(const BaseNode* node) const;

    // The first node named name: depth 1 searches the direct children only,
    // depth 2 also the grandchildren, and so on; 0 and -1 search the whole
    // subtree. At every level a node's direct children are compared before the
    // subtrees below them, each in child order.
    BaseNode* findChild(CStringId childName, s32 depth = -1) const;

    // The node (this or a descendant, children first to last) that isHit
    // answers for point; null when this node is invisible or cannot be hit.
    BaseNode* hitTest(const core::vector3df& point);

    SceneManager* getSceneManager() const { return sceneManager; }
    // Tells the node's SceneManager that what it draws may have changed (the
    // setters of the drawn values here do it themselves); nothing without one.
    // Also gives the node, and its ancestors that draw their children
    // (ChildrenClipped), a new drawn version.
    void markChanged() const;
    // Changes whenever markChanged is called on the node or, for a node with
    // ChildrenClipped, on a descendant; never repeats within a process, so a
    // new node never takes an old one's. A new position, rotation, scale or
    // pivot changes the versions of the clipping ancestors (and a clipping
    // node's own) only: every entry carries its absolute transform.
    u64 getDrawnVersion() const { return drawnVersion; }
    // A drawn version no node has had yet.
    static u64 newDrawnVersion();
    SceneNode* getScene() const { return scene; }

    // An internal node (a control's template root) is kept out of its parent's
    // list and never saved.
    bool isInternal() const { return internal; }
    void setInternal(bool on) { internal = on; }

    // A caller's object attached to the node; one reference held.
    void setUserData(IReferenceCounted* data);
    IReferenceCounted* getUserData() const { return userData; }

    // ---- Names and flags --------------------------------------------------

    CStringId getName() const { return name; }
    void setName(CStringId newName) { name = newName; }
    bool isVisible() const { return visible; }
    void setVisible(bool on)
    {
        if (on != visible)
            markChanged();
        visible = on;
    }
    bool getCanBeHit() const { return canBeHit; }
    void setCanBeHit(bool on) { canBeHit = on; }
    bool getChildrenClipped() const { return childrenClipped; }
    void setChildrenClipped(bool on)
    {
        childrenClipped = on;
        markChanged();
    }

    // ---- Transform and colour --------------------------------------------

    // Position (z is the depth that orders drawing), Rotation in degrees,
    // Scale: each marks the transform dirty.
    void setPosition(const core::vector3df& value);
    void setRotation(const core::vector3df& value);
    void setScale(const core::vector3df& value);
    const core::vector3df& getPosition() const { return position; }
    const core::vector3df& getRotation() const { return rotation; }
    const core::vector3df& getScale() const { return scale; }
    // The node's rectangle size: negative X or Y become 0, Z becomes 0.
    // Marks nothing dirty.
    void setBounds(const core::vector3df& value);
    const core::vector3df& getBounds() const { return bounds; }
    // The point of the node, in node units, that sits at Position and about
    // which it rotates and scales. Marks the transform dirty.
    void setPivotPoint(const core::vector2df& value);
    const core::vector2df& getPivotPoint() const { return pivot; }
    // Marks the colour dirty.
    void setTintColor(video::SColor value);
    video::SColor getTintColor() const { return tint; }

    // Node space to parent space: Position + R(S(p - PivotPoint)).
    core::matrix4 getRelativeTransform() const;
    // The cached values, fresh after the last update (render registration).
    const core::matrix4& getAbsoluteTransform() const { return absoluteTransform; }
    // The z of the absolute translation: the node's drawing depth.
    f32 getAbsoluteDepth() const { return absoluteTransform[14]; }
    video::SColor getAbsoluteColor() const { return absoluteColor; }
    bool isTransformDirty() const { return transformDirty; }
    bool isColorDirty() const { return colorDirty; }

    // Parent's absolute transform times the relative one (a 2D product; depths
    // add), then every child's; clears the dirty mark.
    virtual void updateAbsoluteTransform();
    // Parent's absolute colour modulated by the tint (the tint alone without a
    // parent), then every child's; clears the dirty mark.
    virtual void updateAbsoluteColor();

    // ---- Drawing and hit tests -------------------------------------------

    // Visible nodes refresh their dirty absolute values and register their
    // subtree. BaseNode adds no entry for itself, except with ChildrenClipped
    // and children: one entry, and render then draws the children.
    virtual void registerForRender(RenderList* list);
    // With ChildrenClipped: registers the children into a local list (in tree
    // order, unsorted) and renders each entry clipped to this node's absolute
    // rectangle: the scene manager's quad batch cuts everything drawn in
    // between to it, and is flushed before and after. Otherwise nothing.
    virtual void render(video::IVideoDriver* driver, const core::recti* clip);
    // The screen rectangle (absolute units) that this node's own render-list
    // entry draws into, when it knows it: an entry wholly outside the screen
    // is not drawn. False (here) for unknown: always drawn.
    // With ChildrenClipped: the clip rectangle.
    virtual bool getDrawnRect(core::rectf& rect) const;
    // A screen rectangle that this node's own entry paints over with opaque
    // pixels wholly, when it knows one: the entries drawn before it that lie
    // inside it (less a unit's margin where it does not reach the edge of the
    // target) are not drawn. False (here) for none.
    virtual bool getOpaqueRect(core::rectf& rect) const { return false; }
    // Whether this node's own entry paints every pixel of pixels (screen
    // units, a unit inside its drawn rectangle where that does not reach the
    // target's edge) opaquely, though it may not paint all of its own
    // rectangle so. False (here) for unknown.
    virtual bool paintsOpaquely(const core::rectf& pixels) const { return false; }
    // For an entry that draws many small pieces scattered over its drawn
    // rectangle (particles): appends the screen rectangle (absolute units)
    // of each piece and answers true; nothing of the entry is drawn outside
    // them. The scene manager then redraws only the pieces' places when they
    // move, over a copy of what lies below. False (here) for one piece.
    virtual bool getDrawnPieces(std::vector<core::rectf>& pieces) const { return false; }
    // Whether this node's own entry, moved by a translation alone, draws the
    // same pixels while each axis's translation t keeps ceil(t - 1/8): its
    // quad is axis-aligned and unscaled on whole units of its own, each
    // texel on one pixel, drawn through the driver's 2D path (which samples
    // the nearest texel and offsets the geometry by 3/8 of a pixel), its
    // depth ordering it and nothing more. The scene manager then takes a move
    // within those bounds, or a new depth that keeps the order, for no change.
    // False (here) for unknown.
    virtual bool drawsTexelsOnePerPixel() const { return false; }
    // Whether what this node's own entry draws follows from nothing but its
    // drawn version and its absolute values (transform, colour, depth), so
    // that a frame whose entries all match the last frame drawn looks the
    // same. False here, except with ChildrenClipped when every entry its
    // children registered at its last registration is tracked: a frame with
    // an untracked entry is drawn whenever marked.
    virtual bool isDrawingTracked() const;
    // True when point, mapped into node space, is strictly inside (0,0)-Bounds.
    // A node whose absolute transform cannot be inverted (a scale of 0) holds no point.
    virtual bool isPointInside(const core::vector3df& point) const;
    // Whether point hits this node itself; drawing and control nodes answer.
    virtual bool isHit(const core::vector3df& point) const;

    // ---- Properties ------------------------------------------------------

    // Only values that differ from the defaults, appended in the order Name,
    // Position, Rotation, Scale, Bounds, PivotPoint, TintColor, Visible,
    // CanBeHit, ChildrenClipped.
    void getProperties(CProperties* bag) const override;
    // The same keys, each only when present; a value of another type counts as zero.
    void setProperties(CProperties* bag) override;

    // Copies the name, the absolute transform, Position, Rotation, Scale,
    // Bounds, PivotPoint, TintColor, Visible, CanBeHit and ChildrenClipped
    // (not the internal and dirty flags), then source's children and states
    // (copyChildrenAndStatesTo). This node's own children and states stay.
    virtual void copyFrom(const BaseNode* source, SceneManager* manager);
    // Clones every listed child under target (with target's SceneManager),
    // then the states, and copies the DefaultState. Nothing for target null or
    // this node; no children are copied into this node's own subtree.
    void copyChildrenAndStatesTo(BaseNode* target) const;
    // After loading and after cloning; nothing here.
    virtual void onLoaded() {}

    // ---- Messages --------------------------------------------------------

    static const CMessageMap& getMessageMap();
    bool handleMessage(CEvent* msg) override { return handleWithMap(getMessageMap(), msg); }
    // To the parent, when its mask accepts the message's category.
    bool sendToParent(s32 mode, CEvent* msg) override;
    // To the children, last to first, each whose mask accepts the category,
    // until one consumes it. Children that leave the list meanwhile are skipped.
    bool sendToChildren(s32 mode, CEvent* msg) override;

    // Whether msg, offered to this node by its parent's walk of the children
    // (modes 0 to 2), may have any effect in this node or its subtree. False
    // only where that is certain: the node's handling is its class's message
    // map and nothing more (getRoutingMap), the map has no entry for the
    // message's id, the node has no watchers and no removal pending, and its
    // walk of the children (walksChildrenOnly) would find no listed child
    // whose mask takes the category and which would take the message. Kept
    // per id and category while getRoutingGeneration stays the same.
    bool takesWalkedMessage(CEvent* msg);
    // Whether a walk of the children with mode may pass child over for msg:
    // dispatchTo would do nothing (mask) or, in modes 0 to 2, nothing that
    // shows (takesWalkedMessage false). The bubbling modes come back up from
    // every child and pass none over.
    static bool passesOver(BaseNode* child, s32 mode, CEvent* msg)
    {
        if (!child->acceptsCategory(msg->category))
            return true;
        return mode != EDM_SELF_THEN_PARENTS && mode != EDM_PARENTS_THEN_SELF && !child->takesWalkedMessage(msg);
    }

    // The map this node's handleMessage consults, when that is all it does
    // for now; null when its handling may do anything else. TNodeClass
    // answers from the class that declares Self's handleMessage.
    virtual const CMessageMap* getRoutingMap() const;
    // Whether sendToChildren with msg does nothing but offer it to some of the
    // listed children whose masks take it, through dispatch.
    virtual bool walksChildrenOnly(const CEvent* msg) const;

    // Hands {receiver, mode, msg} to this node's SceneManager queue, which
    // delivers it on its next step; the queue takes its own references to the
    // message and the receiver. Nothing is queued without a SceneManager, a
    // receiver or a receiver mask that accepts the message's category: the
    // caller still owns msg and drops it either way.
    void postMessage(IContent* receiver, s32 mode, CEvent* msg);
    // postMessage to the parent.
    void postToParent(s32 mode, CEvent* msg);

    // BaseNode's map entries; all answer false (not consumed) here.
    virtual bool onSceneActivated(CEventSceneActivated* msg);
    virtual bool onTemplatesChanged(CEventTemplatesChanged* msg);
    virtual bool onRebuild(CEvent* msg);
    virtual bool onAnimatorNotify(CEvent* msg);
    virtual bool onAnimationEvent(CAnimationEvent* msg);
    virtual bool onStateStarted(CEventStateStarted* msg);
    virtual bool onStateEnded(CEventStateEnded* msg);
    virtual bool onChildStateEnded(CEventNodeChildStateEnded* msg);
    virtual bool onChildrenStateEnded(CEventNodeChildrenStateEnded* msg);

    // ---- States ------------------------------------------------------------
    //
    // A node enters one of its named States with setState; the State reports
    // its start (EET_STATE_STARTED) and end (EET_STATE_ENDED) to the node,
    // which tells its parent (EET_NODE_CHILD_STATE_ENDED) and then enters the
    // State's NextState. setChildrenState plays a state on every child and
    // tells the node itself (EET_NODE_CHILDREN_STATE_ENDED) when all have
    // reported. All of it is sent, not posted: a state that ends at once does
    // so inside the call that started it.

    // Maps a state a node lacks to a replacement, or to the empty name for
    // none (ControlNode's resolveFallbackState is one).
    using StateResolver = CStringId (*)(CStringId state);

    // Enters state on every listed child, first to last, after
    // EET_NODE_CHILDREN_STATE_BEGIN {this, state} to this node's own handling
    // and an open count of the children; when the last child has reported,
    // EET_NODE_CHILDREN_STATE_ENDED {this, state} goes to this node's handling,
    // and on to the parent when that does not consume it. Without children the
    // two arrive at once.
    virtual void setChildrenState(CStringId state, StateResolver resolver);
    // Enters state: the current State is stopped (not jumping) and the named
    // one started on getStateClock(), its messages carrying reported (empty:
    // state). A state the node lacks goes to resolver, whose answer is entered
    // instead with the same reported id; without one, EET_NODE_STATE_MISSING
    // and EET_NODE_CHILD_STATE_ENDED {this, reported} go to the parent. Nothing
    // for the empty name. Chains of replacements are cut (logged) after a few
    // steps, and a replacement equal to the state asked for is refused.
    virtual void setState(CStringId state, StateResolver resolver, CStringId reported = CStringId());
    // toSelf: EET_NODE_CHILDREN_STATE_BEGIN then EET_NODE_CHILDREN_STATE_ENDED
    // {this, id} to this node's own handling; else EET_NODE_STATE_MISSING then
    // EET_NODE_CHILD_STATE_ENDED {this, id} to the parent (mode 0).
    void reportStateEnd(CStringId id, bool toSelf);

    // Null when the node has no state of that name.
    State* findState(CStringId stateName) const;
    // State::stop (jump) on the named state, when there is one.
    void stopState(CStringId stateName, bool jump);
    // State::stop (jump) on every state, in the map's order.
    void stopAllStates(bool jump);
    // Drops every State without stopping it (each first lets go of this node,
    // so a State someone else still holds no longer touches it), empties the
    // map, clears the DefaultState and the current State. Before loading states.
    void clearStates();
    // Adds state under its name: the map holds a reference and the node
    // becomes its owner. False, nothing changed, for null or a name the node
    // has already (the first State of a name stays). Every State enters the
    // map this way, so that the states keep the order in which they came.
    bool addState(State* state);
    u32 getStateCount() const { return stateOrder.size(); }
    // The states in the order they were added (a document's order); null past the end.
    State* getStateAt(u32 index) const { return index < stateOrder.size() ? stateOrder[index] : nullptr; }
    // The State started last by setState, while it is current; not counted.
    State* getCurrentState() const { return currentState; }
    // Entered when the node is attached to a scene and after a copy; empty for none.
    CStringId getDefaultState() const { return defaultState; }
    void setDefaultState(CStringId state) { defaultState = state; }

    // The clock this node's States run on: the timers manager of its scene
    // (the nearest node from this one upwards whose getOwnTimersManager
    // answers one, looked for only while the node has a scene), else the
    // nearest clock given with setStateClock from this node upwards, else
    // none (States then end at once).
    CTimersManager* getStateClock() const;
    // A clock for this node's subtree to use where no scene provides one
    // (null: none). Not counted: it must outlive the States running on it.
    void setStateClock(CTimersManager* clock) { stateClock = clock; }
    // The timers manager this node owns for the nodes of its scene; a scene
    // answers its own while it is current, other nodes none.
    virtual CTimersManager* getOwnTimersManager() const { return nullptr; }

    // Marks a call into the node's own code: a message handler, a timer or a
    // state callback. Holds a reference for the scope; removeChild of the node
    // meanwhile detaches it when the outermost scope ends (which may release it).
    class CCallbackScope {
    public:
        explicit CCallbackScope(BaseNode* node);
        ~CCallbackScope();
        CCallbackScope(const CCallbackScope&) = delete;
        CCallbackScope& operator=(const CCallbackScope&) = delete;

    private:
        BaseNode* held;
    };

protected:
    // IEventHandler's handling by map, run inside a CCallbackScope.
    bool handleWithMap(const CMessageMap& map, CEvent* msg);

    // Recomputes the absolute transform and colour when they are marked dirty.
    void refreshAbsoluteValues();

    // The second half of clone: copies this node into made, runs its onLoaded,
    // and gives the creation reference to the parent when there is one.
    BaseNode* finishClone(BaseNode* made, BaseNode* parentNode, SceneManager* manager) const;
    // Called on the parent and every node above it before leaving (or a node
    // under it) leaves the parent: lets go of any link held to it.
    virtual void forgetLinksTo(const BaseNode* leaving) {}

    // The manager a clone is made with: the argument, else this node's.
    SceneManager* cloneManager(SceneManager* manager) const { return manager ? manager : sceneManager; }

    // Named states, each holding one reference; the current one (not an extra
    // reference); the state entered on attaching to a scene; open counts of
    // children that have not yet reported the end of a state.
    std::map<CStringId, State*> states;
    CStringId defaultState;
    State* currentState;
    std::map<CStringId, u32> pendingChildStates;
    // The States of the map in the order addState took them (no references).
    core::array<State*> stateOrder;

private:
    // markChanged for a new transform: the new frame sees the node's entries
    // moved; their drawn versions stay.
    void markMoved() const;
    // Checks, grabs, takes child from its old parent and places it: at the end,
    // or behind after (front for null) when placeAfter.
    bool adopt(BaseNode* child, bool placeAfter, const BaseNode* after);
    // False for null, for this node and for an ancestor of it (logged).
    bool acceptsAsChild(const BaseNode* child) const;
    // Takes child out of the list at once, clears its links and drops it.
    bool detachChild(BaseNode* child);
    // Clears the links of a node leaving its parent: parent, SceneManager and
    // scene of the node, SceneManager and scene of its subtree.
    void clearLinks();
    // After every change of the children list: the walked copy is made again.
    void childrenChanged();
    // forgetLinksTo (leaving) on this node and every node above it.
    void forgetLinksAbove(const BaseNode* leaving);
    void finishPendingDetach();
    s32 indexOfChild(const BaseNode* child) const;

    // State hooks: entering the DefaultState, copying states into target,
    // and stopping and detaching them when the node dies.
    void enterDefaultState();
    void cloneStatesTo(BaseNode* target) const;
    void releaseStates();
    // After a State's report was sent up: whether a holder besides the
    // report's own temporary ones still keeps this node (heldBefore: the
    // count before the report).
    bool isStillHeldAfterReport(s32 heldBefore) const;

    // Nesting of NextState entries and of resolver replacements inside one
    // another, each cut at a limit so that looping data cannot recurse without end.
    u32 stateChainDepth = 0;
    u32 resolverDepth = 0;
    CTimersManager* stateClock = nullptr;

    CStringId name;
    mutable u64 drawnVersion;
    // The children as sendToChildren walks them, copied again after each
    // change of the list (counted by the generation); a walk keeps the copy
    // it started with.
    std::shared_ptr<const std::vector<BaseNode*>> walkedChildren;
    u64 childrenGeneration = 0;
    // What takesWalkedMessage found, per message id and category, at
    // walkVerdictsGeneration.
    struct SWalkVerdict {
        s32 type;
        u32 category;
        bool takes;
    };
    static constexpr u32 walkVerdictSlots = 4;
    bool findTakes(CEvent* msg);
    SWalkVerdict walkVerdicts[walkVerdictSlots];
    u64 walkVerdictsGeneration = 0;
    u8 walkVerdictCount = 0;
    u8 nextWalkVerdict = 0;
    // With ChildrenClipped: whether the entries of the children were all
    // tracked at the last registration.
    bool clippedTracked = false;
    core::matrix4 absoluteTransform;
    core::vector3df position;
    core::vector3df rotation;
    core::vector3df scale;
    core::vector3df bounds;
    core::vector2df pivot;
    video::SColor absoluteColor;
    video::SColor tint;
    bool transformDirty;
    bool colorDirty;
    BaseNode* parent;
    core::array<BaseNode*> children;
    SceneManager* sceneManager;
    SceneNode* scene;
    bool visible;
    bool canBeHit;
    bool internal;
    bool childrenClipped;
    IReferenceCounted* userData;
    // Nesting of CCallbackScopes on this node, and a removal waiting for the
    // outermost one to end.
    u32 callbackDepth;
    bool detachPending;
};

namespace detail {

// The class C of a member function pointer R (C::*)(A...): for &Self::f, the
// class whose declaration of f Self uses.
template <class Method>
struct SMethodOwner;

template <class C, class R, class... A>
struct SMethodOwner<R (C::*)(A...)> {
    using type = C;
};

} // namespace detail

// Gives a node class its type id, its class name, its place in the is-kind-of
// chain and a clone that makes its own class. Self needs a public constructor
// (const CContentKey&, BaseNode* parent, SceneManager*). Every node class goes
// through it: the walks learn from it which handleMessage and sendToChildren
// Self really has, so a class that changed either without it would be taken
// for its parent class and could be passed over.
template <class Self, class Parent, s32 Id>
class TNodeClass : public Parent {
public:
    static constexpr s32 typeId = Id;
    using TypeIdClass = Self;

    // Known only where Self's handleMessage is BaseNode's or ControlNode's
    // (both just their map); any other class's may do more.
    const CMessageMap* getRoutingMap() const override
    {
        using Handler = typename detail::SMethodOwner<decltype(&Self::handleMessage)>::type;
        if constexpr (std::is_same<Handler, BaseNode>::value)
            return &BaseNode::getMessageMap();
        else if constexpr (std::is_same<Handler, ControlNode>::value)
            return static_cast<const Self*>(this)->getControlRoutingMap();
        else
            return nullptr;
    }
    // BaseNode's and ControlNode's walks (the latter only holds input back
    // from a disabled control); a SceneManager's for all but input.
    bool walksChildrenOnly(const CEvent* msg) const override
    {
        using Walker = typename detail::SMethodOwner<decltype(&Self::sendToChildren)>::type;
        if constexpr (std::is_same<Walker, BaseNode>::value || std::is_same<Walker, ControlNode>::value)
            return true;
        else if constexpr (std::is_same<Walker, SceneManager>::value)
            return !msg->isKindOf(EET_INPUT);
        else
            return false;
    }

    using Parent::clone;
    BaseNode* clone(BaseNode* parentNode, SceneManager* manager) const override
    {
        SceneManager* used = this->cloneManager(manager);
        return this->finishClone(new Self(this->getContentKey(), parentNode, used), parentNode, used);
    }
    const wchar_t* getTypeName() const override { return Self::staticClassName(); }
    const wchar_t* getClassName() const override { return Self::staticClassName(); }
    s32 getType() const override { return Id; }
    bool isKindOf(s32 id) const override { return id == Id || Parent::isKindOf(id); }

protected:
    using Parent::Parent;
};

// The axis-aligned rectangle holding local (in node units) placed by m in 2D.
core::rectf placedRect(const core::matrix4& m, const core::rectf& local);

// node as T when it is one (by isKindOf of T's type id), else null.
template <class T>
T* nodeCast(BaseNode* node)
{
    return node && node->isKindOf(T::typeId) ? static_cast<T*>(node) : nullptr;
}

template <class T>
const T* nodeCast(const BaseNode* node)
{
    return node && node->isKindOf(T::typeId) ? static_cast<const T*>(node) : nullptr;
}

} // namespace corvado

/*
 * Exercises BaseNode through its public calls: tree edits and ownership, message dispatch,
 * transforms and colours, hit tests, render registration, named properties, copies and casts.
 * Reference counts carry much of the proof. A new node has one reference, which a CSharedRef takes
 * over, and a parent adds its own, so a count of 1 or 2 tells who still holds it. What happens
 * inside a call is seen through Watcher callbacks, a flag set on destruction, a Log of drawn lines
 * or a captured engine log. Setters leave the absolute values stale, so tests refresh them before
 * reading positions, depths or colours.
 */
#include "engine/core/BaseNode.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataBool.h"
#include "engine/core/CPropertyDataColor.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/CPropertyDataVector2d.h"
#include "engine/core/CPropertyDataVector3d.h"
#include "engine/core/SceneManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace corvado;

namespace {

using Log = std::vector<std::string>;
using NodeRef = CSharedRef<BaseNode>;

// The scene link is never followed by BaseNode itself: any distinct address
// stands for a scene. The manager is told of every change, so a real one
// stands in for it (made at first use, after the name tables it needs).
int sceneToken;
SceneNode* const fakeScene = reinterpret_cast<SceneNode*>(&sceneToken);

SceneManager* standInManager()
{
    // Every call returns the same manager, so a test can attach with it and later compare it with
    // getSceneManager().
    static const CSharedRef<SceneManager> manager(new SceneManager(CContentKey()));
    return manager.get();
}

// With a parent the node has two references, the returned one and the parent's. A caller may drop
// the result at once and leave the node owned by the tree alone.
NodeRef makeNode(const char* name, BaseNode* parent = nullptr)
{
    NodeRef made(new BaseNode(CContentKey(), parent));
    made->setName(CStringId(name));
    return made;
}

std::string nameOf(const BaseNode* node)
{
    // The text is copied into the returned string, so it outlives the node. Null gives "(null)",
    // which keeps a failed expectation readable.
    return node ? node->getName().getString().c_str() : "(null)";
}

// Goes through getChild, so it shows the listed children in order. An internal child does not
// appear.
std::vector<std::string> childNames(const BaseNode* node)
{
    std::vector<std::string> names;
    for (u32 i = 0; i < node->getChildCount(); ++i)
        names.push_back(nameOf(node->getChild(i)));
    return names;
}

// A game message (category EEC_GAME), which every BaseNode accepts.
class TestGameEvent : public TEventClass<TestGameEvent, CEvent, EET_GAME> {
public:
    static const wchar_t* staticClassName() { return L"TestGameEvent"; }
    // The category is what a node's event mask is tested against. A node whose mask is set to 0
    // refuses this message, which the dispatch table uses to mute one.
    TestGameEvent() { category = EEC_GAME; }
};

// A pre-handler: runs inside the watched node's handleMessage.
class Watcher : public IEventHandler {
public:
    explicit Watcher(std::function<bool()> onMessage) : action(std::move(onMessage)) {}
    bool handleMessage(CEvent* msg) override { return action(); }

private:
    std::function<bool()> action;
};

// Tells when it is destroyed.
class TrackedNode : public TNodeClass<TrackedNode, BaseNode, ENT_GAME + 1> {
public:
    static const wchar_t* staticClassName() { return L"TrackedNode"; }
    TrackedNode(const CContentKey& key, BaseNode* parent, SceneManager* manager)
        : TNodeClass(key, parent, manager)
    {
    }
    ~TrackedNode() override
    {
        // The flag belongs to the test and must outlive the node. Nodes made without one leave it
        // null and report nothing.
        if (destroyed)
            *destroyed = true;
    }
    bool* destroyed = nullptr;
};

// A derived class of a derived class, for the is-kind-of chain and clone.
class DerivedTrackedNode : public TNodeClass<DerivedTrackedNode, TrackedNode, ENT_GAME + 2> {
public:
    static const wchar_t* staticClassName() { return L"DerivedTrackedNode"; }
    DerivedTrackedNode(const CContentKey& key, BaseNode* parent, SceneManager* manager)
        : TNodeClass(key, parent, manager)
    {
    }
};

// A drawing node as the widgets will be: hit inside its rectangle, one render
// entry for itself, and a record of what it would draw.
class DrawNode : public TNodeClass<DrawNode, BaseNode, ENT_GAME + 3> {
public:
    static const wchar_t* staticClassName() { return L"DrawNode"; }
    DrawNode(const CContentKey& key, BaseNode* parent, SceneManager* manager) : TNodeClass(key, parent, manager) {}

    // Makes the node visible to hitTest, which a plain BaseNode never is.
    bool isHit(const core::vector3df& point) const override { return isPointInside(point); }
    void registerForRender(RenderList* list) override
    {
        // Returning before the base call leaves out the whole subtree, not just this node.
        if (!isVisible())
            return;
        // Has to come before getAbsoluteDepth, or the entry would carry the depth from before the
        // last move.
        refreshAbsoluteValues();
        list->add(this, getAbsoluteDepth(), 0);
        // The base call registers the children, so they follow their parent in the list.
        BaseNode::registerForRender(list);
    }
    void render(video::IVideoDriver* driver, const core::recti* clip) override
    {
        std::string line = nameOf(this);
        // With a clip the line reads "first clip 10,20-110,70", upper left corner then lower
        // right; without one it is the name alone. The driver is not touched, so tests may pass
        // null.
        if (clip) {
            line += " clip " + std::to_string(clip->UpperLeftCorner.X) + "," + std::to_string(clip->UpperLeftCorner.Y) +
                    "-" + std::to_string(clip->LowerRightCorner.X) + "," + std::to_string(clip->LowerRightCorner.Y);
        }
        drawn->push_back(line);
    }

    // Borrowed from the test and written by render without a check. It must be set before the node
    // is drawn, which makeDrawNode does.
    Log* drawn = nullptr;
};

CSharedRef<DrawNode> makeDrawNode(const char* name, BaseNode* parent, Log* drawn)
{
    CSharedRef<DrawNode> made(new DrawNode(CContentKey(), parent, nullptr));
    made->setName(CStringId(name));
    made->drawn = drawn;
    return made;
}

// Collects engine log lines for as long as it lives. The log is shared by the whole process and
// has one sink, so two captures must not overlap: the later would take over the lines, and the
// first to end would clear the sink.
class BaseNodeLogCapture {
public:
    BaseNodeLogCapture()
    {
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            // A line is the level, a space and the text, as in "1 Refused to add ...". The hint is
            // dropped.
            lines.push_back(std::to_string(level) + " " + text);
        });
    }
    // The sink holds this object's address, so it must be replaced by an empty one before the
    // object goes.
    ~BaseNodeLogCapture() { CEngineLog::Instance().setSink(CEngineLog::Sink()); }
    Log lines;
};

} // namespace

// ---- Tree -----------------------------------------------------------------

TEST(BaseNode, ConstructedWithParentIsAppendedAndHeldByIt)
{
    NodeRef root = makeNode("root");
    NodeRef a = makeNode("a", root.get());
    NodeRef b = makeNode("b", root.get());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), childNames(root.get()));
    EXPECT_EQ(root.get(), a->getParent());
    // One reference is the test's and one is the parent's.
    EXPECT_EQ(2, a->getReferenceCount());
    EXPECT_EQ(u32(EEC_SYSTEM | EEC_FLOW | EEC_NODE | EEC_GAME), a->getEventMask());
    EXPECT_EQ(makeContentType("snod"), a->getContentType());
}

TEST(BaseNode, ReparentingMovesTheChildAndKeepsItAlive)
{
    NodeRef first = makeNode("first");
    NodeRef second = makeNode("second");
    BaseNode* child = new BaseNode(CContentKey(), first.get());
    child->setName(CStringId("child"));
    child->drop(); // only the parent holds it now

    // The old parent held the only reference, so the move has to keep the child alive between
    // leaving one list and joining the other.
    ASSERT_TRUE(second->addChild(child));
    EXPECT_EQ(0u, first->getChildCount());
    EXPECT_EQ((std::vector<std::string>{"child"}), childNames(second.get()));
    EXPECT_EQ(second.get(), child->getParent());
    EXPECT_EQ(1, child->getReferenceCount());

    // Adding a child again moves it to the end.
    NodeRef other = makeNode("other", second.get());
    second->addChild(child);
    EXPECT_EQ((std::vector<std::string>{"other", "child"}), childNames(second.get()));
    // Moving within the same parent must neither add a hold nor lose the one there is.
    EXPECT_EQ(1, child->getReferenceCount());

    // setParent moves as well, and to null detaches.
    child->setParent(first.get());
    EXPECT_EQ((std::vector<std::string>{"other"}), childNames(second.get()));
    EXPECT_EQ((std::vector<std::string>{"child"}), childNames(first.get()));
    // Takes a second reference. Detaching releases the parent's, which was the only one, and
    // without this the lines after it would read a destroyed node.
    NodeRef keep = CSharedRef<BaseNode>::share(child);
    child->setParent(nullptr);
    EXPECT_EQ(0u, first->getChildCount());
    EXPECT_EQ(nullptr, child->getParent());
    EXPECT_EQ(1, child->getReferenceCount());
}

TEST(BaseNode, InsertChildPlacesByItsNeighbour)
{
    NodeRef stranger = makeNode("stranger");
    const struct {
        // Null puts the new node first, a child puts it right behind that child, and a node that
        // is no child puts it last.
        const char* after; // null: none; "stranger": not a child
        std::vector<std::string> order;
    } cases[] = {
        {nullptr, {"new", "a", "b", "c"}},
        {"a", {"a", "new", "b", "c"}},
        {"c", {"a", "b", "c", "new"}},
        {"stranger", {"a", "b", "c", "new"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after ? c.after : "null");
        NodeRef root = makeNode("root");
        // The returned reference is dropped at once, so root alone owns these three.
        makeNode("a", root.get());
        makeNode("b", root.get());
        makeNode("c", root.get());
        NodeRef added = makeNode("new");
        BaseNode* after = nullptr;
        if (c.after)
            after = std::string(c.after) == "stranger" ? stranger.get() : root->findChild(CStringId(c.after), 1);
        // "new" has no parent before this call, so the order shows the insertion alone.
        ASSERT_TRUE(root->insertChild(added.get(), after));
        EXPECT_EQ(c.order, childNames(root.get()));
    }
}

TEST(BaseNode, RemoveChildOnlyRemovesItsOwnChildren)
{
    NodeRef root = makeNode("root");
    NodeRef a = makeNode("a", root.get());
    NodeRef b = makeNode("b", root.get());
    NodeRef grandChild = makeNode("g", a.get());

    // A grandchild is not a direct child, so nothing is removed. Null is answered with false in
    // the same way.
    EXPECT_FALSE(root->removeChild(grandChild.get()));
    EXPECT_FALSE(root->removeChild(nullptr));
    EXPECT_EQ(2u, root->getChildCount());

    EXPECT_TRUE(root->removeChild(a.get()));
    EXPECT_EQ((std::vector<std::string>{"b"}), childNames(root.get()));
    EXPECT_EQ(nullptr, a->getParent());
    EXPECT_EQ(1, a->getReferenceCount());
    EXPECT_EQ(a.get(), grandChild->getParent()); // the subtree stays whole
    // The first removal already took it out of the list, so the second finds nothing.
    EXPECT_FALSE(root->removeChild(a.get()));
}

TEST(BaseNode, RemovedSubtreesLoseTheirSceneLinks)
{
    // Both ways of removing must leave the same state behind, so one body checks them.
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "removeAllChildren" : "removeChild");
        NodeRef root = makeNode("root");
        NodeRef a = makeNode("a", root.get());
        NodeRef grandChild = makeNode("g", a.get());
        // Attaching the root reaches the whole subtree; the two asserts below make sure there are
        // links to lose.
        root->attachToScene(standInManager(), fakeScene);
        ASSERT_EQ(fakeScene, grandChild->getScene());
        ASSERT_EQ(standInManager(), grandChild->getSceneManager());

        if (all)
            root->removeAllChildren();
        else
            root->removeChild(a.get());

        EXPECT_EQ(0u, root->getChildCount());
        // The grandchild was not removed itself, yet its links must go too, or it would point at a
        // scene it is no longer part of.
        for (BaseNode* node : {a.get(), grandChild.get()}) {
            SCOPED_TRACE(nameOf(node));
            EXPECT_EQ(nullptr, node->getScene());
            EXPECT_EQ(nullptr, node->getSceneManager());
        }
        EXPECT_EQ(nullptr, a->getParent());
        EXPECT_EQ(1, a->getReferenceCount());
    }
}

TEST(BaseNode, AddedChildrenJoinTheParentsScene)
{
    NodeRef root = makeNode("root");
    root->attachToScene(standInManager(), fakeScene);
    NodeRef a = makeNode("a");
    // The grandchild is in place before its parent joins the scene, so the links have to travel
    // down through an existing subtree.
    NodeRef grandChild = makeNode("g", a.get());
    root->addChild(a.get());
    EXPECT_EQ(fakeScene, grandChild->getScene());
    EXPECT_EQ(standInManager(), grandChild->getSceneManager());
}

TEST(BaseNode, CyclesAreRefused)
{
    BaseNodeLogCapture log;
    NodeRef root = makeNode("root");
    NodeRef a = makeNode("a", root.get());
    NodeRef grandChild = makeNode("g", a.get());

    // Each refused call would make a node its own ancestor, at a distance of two, one or zero
    // levels. All three ways in are tried: addChild, insertChild and setParent.
    EXPECT_FALSE(grandChild->addChild(root.get()));
    EXPECT_FALSE(grandChild->addChild(a.get()));
    EXPECT_FALSE(a->addChild(a.get()));
    EXPECT_FALSE(grandChild->insertChild(root.get(), nullptr));
    // setParent returns nothing, so its refusal shows in the unchanged links and the log lines.
    root->setParent(grandChild.get());
    a->setParent(a.get());

    // Nothing moved.
    EXPECT_EQ(nullptr, root->getParent());
    EXPECT_EQ(root.get(), a->getParent());
    EXPECT_EQ(a.get(), grandChild->getParent());
    EXPECT_EQ((std::vector<std::string>{"a"}), childNames(root.get()));
    EXPECT_EQ((std::vector<std::string>{"g"}), childNames(a.get()));
    EXPECT_EQ(0u, grandChild->getChildCount());
    // One line for each refused call: three addChild, one insertChild and two setParent.
    EXPECT_EQ(6u, log.lines.size());
    EXPECT_EQ("1 Refused to add a node under itself or its own subtree", log.lines.front());
}

TEST(BaseNode, InternalChildHasAParentButIsNotListed)
{
    NodeRef control = makeNode("control");
    NodeRef templateRoot = makeNode("TemplateRoot");
    // Must be set before setParent, so that the node is internal by the time it gets its parent
    // and stays off the list.
    templateRoot->setInternal(true);
    templateRoot->setParent(control.get());

    EXPECT_EQ(control.get(), templateRoot->getParent());
    EXPECT_EQ(0u, control->getChildCount());
    EXPECT_EQ(2, templateRoot->getReferenceCount()); // the control's hold
    EXPECT_EQ(nullptr, control->findChild(CStringId("TemplateRoot")));
    templateRoot->drop(); // what the owning control does when it lets go
}

TEST(BaseNode, DestructionReleasesTheChildren)
{
    NodeRef survivor = makeNode("survivor");
    bool destroyed = false;
    {
        NodeRef root = makeNode("root");
        // Attached first, so the children join the scene as they are added and the survivor has
        // links to lose.
        root->attachToScene(standInManager(), fakeScene);
        root->addChild(survivor.get());
        auto* tracked = new TrackedNode(CContentKey(), root.get(), nullptr);
        tracked->destroyed = &destroyed;
        // The root now holds the only reference, so the node's end proves that the root let go of
        // it.
        tracked->drop();
        ASSERT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
    // A child that outlives its parent must not keep a pointer to it, nor to the scene it was in.
    EXPECT_EQ(nullptr, survivor->getParent());
    EXPECT_EQ(nullptr, survivor->getScene());
    EXPECT_EQ(1, survivor->getReferenceCount());
}

TEST(BaseNode, UserDataIsHeldUntilReplaced)
{
    NodeRef node = makeNode("node");
    NodeRef data = makeNode("data");
    node->setUserData(data.get());
    EXPECT_EQ(2, data->getReferenceCount());
    // Setting the same object again must leave the count at 2. Releasing the old value before
    // holding the new one would be fatal if this were its last reference.
    node->setUserData(data.get());
    EXPECT_EQ(2, data->getReferenceCount());
    node->setUserData(nullptr);
    EXPECT_EQ(1, data->getReferenceCount());
    node->setUserData(data.get());
    // Destroys the node, which must give its hold on the data back.
    node.reset();
    EXPECT_EQ(1, data->getReferenceCount());
}

// root
//  +- a
//  |   +- b
//  |   |   +- y      (depth 3, in the first subtree)
//  |   +- x          (depth 2)
//  +- x  (first)     (depth 1)
//  +- x  (second)
//  +- d
//      +- y          (depth 2, in the last subtree)
TEST(BaseNode, FindChildFollowsItsDepthRules)
{
    NodeRef root = makeNode("root");
    NodeRef a = makeNode("a", root.get());
    NodeRef b = makeNode("b", a.get());
    NodeRef deepY = makeNode("y", b.get());
    NodeRef nestedX = makeNode("x", a.get());
    NodeRef firstX = makeNode("x", root.get());
    NodeRef secondX = makeNode("x", root.get());
    NodeRef d = makeNode("d", root.get());
    NodeRef shallowY = makeNode("y", d.get());

    // The name "root" finds nothing because the search starts below the node it is called on.
    const struct {
        const char* name;
        // How many levels below root are searched. 0 and -1 both mean no limit. With depth 2, "y"
        // gives the one under d, because the other lies at level 3; with depth 3 the one under b
        // wins, because a's subtree is searched before d's.
        s32 depth;
        BaseNode* expected;
    } cases[] = {
        {"a", 1, a.get()},
        {"b", 1, nullptr},
        {"b", 2, b.get()},
        {"b", 0, b.get()},
        {"b", -1, b.get()},
        {"b", -2, nullptr}, // below -1 other than -1: direct children only
        {"x", 1, firstX.get()},
        {"x", -1, firstX.get()}, // direct children before any grandchild
        {"y", 2, shallowY.get()},
        {"y", 3, deepY.get()}, // each subtree in child order, whole
        {"y", -1, deepY.get()},
        {"y", 0, deepY.get()},
        {"root", -1, nullptr},
        {"missing", -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " depth " + std::to_string(c.depth));
        EXPECT_EQ(c.expected, root->findChild(CStringId(c.name), c.depth));
    }
}

// ---- Dispatch -------------------------------------------------------------

// root
//  +- A
//  |   +- A1
//  |   +- A2
//  +- B
//      +- B1
TEST(BaseNode, DispatchModesVisitTheTreeInOrder)
{
    // Children are visited from last to first, so B and B1 come before A, and A2 before A1. A mode
    // that is not known, here 7, visits nobody and returns false.
    const struct {
        s32 mode;
        const char* start;
        const char* consumer; // null: nobody consumes
        // A refusing node cuts the walk rather than being stepped over: muting B also loses B1,
        // and muting A on the way up from A1 means root is not reached.
        const char* muted;    // a node whose mask refuses the message
        std::vector<std::string> visits;
    } cases[] = {
        {EDM_SELF, "A", nullptr, nullptr, {"A"}},
        {EDM_SELF_THEN_CHILDREN, "root", nullptr, nullptr, {"root", "B", "B1", "A", "A2", "A1"}},
        {EDM_SELF_THEN_CHILDREN, "root", "A", nullptr, {"root", "B", "B1", "A"}},
        {EDM_SELF_THEN_CHILDREN, "root", nullptr, "B", {"root", "A", "A2", "A1"}},
        {EDM_CHILDREN_THEN_SELF, "root", nullptr, nullptr, {"B1", "B", "A2", "A1", "A", "root"}},
        {EDM_CHILDREN_THEN_SELF, "root", "A2", nullptr, {"B1", "B", "A2"}},
        {EDM_SELF_THEN_PARENTS, "A1", nullptr, nullptr, {"A1", "A", "root"}},
        {EDM_SELF_THEN_PARENTS, "A1", "A", nullptr, {"A1", "A"}},
        {EDM_SELF_THEN_PARENTS, "A1", nullptr, "A", {"A1"}},
        {EDM_PARENTS_THEN_SELF, "A1", nullptr, nullptr, {"root", "A", "A1"}},
        {EDM_PARENTS_THEN_SELF, "A1", "root", nullptr, {"root"}},
        {7, "root", nullptr, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " from " + c.start);
        Log visits;
        // Declared before the nodes, as visits is, so both outlive the nodes and the handlers
        // attached to them.
        std::vector<CSharedRef<Watcher>> watchers;
        NodeRef root = makeNode("root");
        NodeRef a = makeNode("A", root.get());
        NodeRef a1 = makeNode("A1", a.get());
        NodeRef a2 = makeNode("A2", a.get());
        NodeRef b = makeNode("B", root.get());
        NodeRef b1 = makeNode("B1", b.get());
        for (BaseNode* node : {root.get(), a.get(), a1.get(), a2.get(), b.get(), b1.get()}) {
            const std::string label = nameOf(node);
            const bool consumes = c.consumer && label == c.consumer;
            // The label and the flag are locals of this loop and are copied into the action;
            // visits lives for the whole case and is taken by reference.
            watchers.emplace_back(new Watcher([&visits, label, consumes] {
                visits.push_back(label);
                return consumes;
            }));
            node->addPreHandler(watchers.back().get());
            if (c.muted && label == c.muted)
                node->setEventMask(0);
        }
        // findChild does not match the node it is called on, so root is picked by hand.
        BaseNode* start = std::string(c.start) == "root" ? root.get() : root->findChild(CStringId(c.start));
        CSharedRef<TestGameEvent> msg(new TestGameEvent());
        // The result must be true exactly when some node consumed the message.
        EXPECT_EQ(c.consumer != nullptr, start->dispatch(c.mode, msg.get()));
        EXPECT_EQ(c.visits, visits);
    }
}

TEST(BaseNode, NodeThatRemovesItselfInItsCallbackLeavesAfterItReturns)
{
    NodeRef root = makeNode("root");
    NodeRef a = makeNode("a", root.get());
    bool destroyed = false;
    auto* leaving = new TrackedNode(CContentKey(), root.get(), nullptr);
    leaving->setName(CStringId("leaving"));
    leaving->destroyed = &destroyed;
    // Once the list lets go of the node it would be destroyed, and here that is asked for while
    // its own handler is still running.
    leaving->drop(); // the list holds the only reference
    leaving->attachToScene(standInManager(), fakeScene);
    NodeRef c = makeNode("c", root.get());

    Log seen;
    bool stillLinked = false;
    CSharedRef<Watcher> selfRemover(new Watcher([&] {
        seen.push_back("leaving");
        // The removal is accepted at once, but the detaching and the release wait until the node's
        // handleMessage has returned. Otherwise the node would be destroyed under the code that
        // runs in it.
        EXPECT_TRUE(root->removeChild(leaving));
        // Its own code runs on with its links in place.
        stillLinked = leaving->getParent() == root.get() && leaving->getScene() == fakeScene;
        EXPECT_FALSE(destroyed);
        return false;
    }));
    leaving->addPreHandler(selfRemover.get());
    CSharedRef<Watcher> watchA(new Watcher([&] {
        seen.push_back("a");
        return false;
    }));
    a->addPreHandler(watchA.get());
    CSharedRef<Watcher> watchC(new Watcher([&] {
        seen.push_back("c");
        return false;
    }));
    c->addPreHandler(watchC.get());

    CSharedRef<TestGameEvent> msg(new TestGameEvent());
    // The walk goes from last to first: c, then leaving, then a. The removal falls in the middle,
    // so a shows that the walk survived it.
    EXPECT_FALSE(root->dispatch(EDM_CHILDREN_THEN_SELF, msg.get()));

    EXPECT_TRUE(stillLinked);
    EXPECT_EQ((Log{"c", "leaving", "a"}), seen); // the walk went on to its sibling
    EXPECT_TRUE(destroyed);
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), childNames(root.get()));
}

TEST(BaseNode, NodeHeldElsewhereIsDetachedAfterItsCallback)
{
    NodeRef root = makeNode("root");
    NodeRef child = makeNode("child", root.get());
    CSharedRef<Watcher> selfRemover(new Watcher([&] {
        root->removeChild(child.get());
        // The message is consumed this time, and the pending removal must still be carried out.
        return true;
    }));
    child->addPreHandler(selfRemover.get());
    CSharedRef<TestGameEvent> msg(new TestGameEvent());
    // Called directly, without dispatch, so it is handleMessage itself that has to finish the
    // removal before it returns.
    EXPECT_TRUE(child->handleMessage(msg.get()));
    EXPECT_EQ(nullptr, child->getParent());
    EXPECT_EQ(0u, root->getChildCount());
    // The list's reference is gone and the test's remains, so the node is detached but alive.
    EXPECT_EQ(1, child->getReferenceCount());
}

// ---- Transforms, colours and hit tests ----------------------------------

TEST(BaseNode, IsPointInsideIsStrictAtTheEdgesWithRotationAndScale)
{
    // Edges do not count as inside. Scaled by 2 from x 100, the right edge is 100 + 40 x 2 = 180:
    // 180 is out and 179.9 is in. Turned by 90 degrees the node covers x 80 to 100 and y 50 to 90.
    // The turned cases keep clear of the exact edge, where rounding in the sine and cosine could
    // tip the answer either way.
    const struct {
        const char* what;
        core::vector3df position;
        // In degrees, about the axis that points out of the screen.
        f32 rotationZ;
        f32 scale;
        // In the node's own units. A pivot of (20, 10) on a 40 x 20 node at (100, 50) makes it
        // cover x 80 to 120 and y 40 to 60.
        core::vector2df pivot;
        core::vector3df point;
        bool inside;
    } cases[] = {
        // Bounds 40 x 20 throughout.
        {"plain centre", {0, 0, 0}, 0, 1, {0, 0}, {20, 10, 0}, true},
        {"plain left edge", {0, 0, 0}, 0, 1, {0, 0}, {0, 10, 0}, false},
        {"plain right edge", {0, 0, 0}, 0, 1, {0, 0}, {40, 10, 0}, false},
        {"plain top edge", {0, 0, 0}, 0, 1, {0, 0}, {20, 0, 0}, false},
        {"plain bottom edge", {0, 0, 0}, 0, 1, {0, 0}, {20, 20, 0}, false},
        {"plain just inside the corner", {0, 0, 0}, 0, 1, {0, 0}, {39.99f, 19.99f, 0}, true},
        {"moved left edge", {100, 50, 0}, 0, 1, {0, 0}, {100, 60, 0}, false},
        {"moved just inside", {100, 50, 0}, 0, 1, {0, 0}, {100.01f, 60, 0}, true},
        {"moved right edge", {100, 50, 0}, 0, 1, {0, 0}, {140, 60, 0}, false},
        {"scaled right edge", {100, 50, 0}, 0, 2, {0, 0}, {180, 70, 0}, false},
        {"scaled just inside right", {100, 50, 0}, 0, 2, {0, 0}, {179.9f, 70, 0}, true},
        {"scaled bottom edge", {100, 50, 0}, 0, 2, {0, 0}, {140, 90, 0}, false},
        {"scaled just inside bottom", {100, 50, 0}, 0, 2, {0, 0}, {140, 89.9f, 0}, true},
        // 90 degrees: node x runs down the screen, node y to the left.
        {"rotated centre", {100, 50, 0}, 90, 1, {0, 0}, {90, 70, 0}, true},
        {"rotated inside left", {100, 50, 0}, 90, 1, {0, 0}, {80.1f, 70, 0}, true},
        {"rotated outside left", {100, 50, 0}, 90, 1, {0, 0}, {79.9f, 70, 0}, false},
        {"rotated inside right", {100, 50, 0}, 90, 1, {0, 0}, {99.9f, 70, 0}, true},
        {"rotated outside right", {100, 50, 0}, 90, 1, {0, 0}, {100.1f, 70, 0}, false},
        {"rotated inside bottom", {100, 50, 0}, 90, 1, {0, 0}, {90, 89.9f, 0}, true},
        {"rotated outside bottom", {100, 50, 0}, 90, 1, {0, 0}, {90, 90.1f, 0}, false},
        {"rotated where it was unrotated", {100, 50, 0}, 90, 1, {0, 0}, {120, 60, 0}, false},
        {"rotated and scaled inside", {100, 50, 0}, 90, 2, {0, 0}, {61, 129, 0}, true},
        {"rotated and scaled outside left", {100, 50, 0}, 90, 2, {0, 0}, {59, 100, 0}, false},
        {"rotated and scaled outside bottom", {100, 50, 0}, 90, 2, {0, 0}, {90, 131, 0}, false},
        {"half turn inside", {100, 50, 0}, 180, 1, {0, 0}, {61, 31, 0}, true},
        {"half turn outside", {100, 50, 0}, 180, 1, {0, 0}, {101, 40, 0}, false},
        // The pivot point sits at Position.
        {"pivot left edge", {100, 50, 0}, 0, 1, {20, 10}, {80, 50, 0}, false},
        {"pivot just inside left", {100, 50, 0}, 0, 1, {20, 10}, {80.01f, 50, 0}, true},
        {"pivot just inside corner", {100, 50, 0}, 0, 1, {20, 10}, {119.99f, 59.99f, 0}, true},
        {"pivot right edge", {100, 50, 0}, 0, 1, {20, 10}, {120, 50, 0}, false},
        {"pivot rotated about its centre", {100, 50, 0}, 90, 1, {20, 10}, {109.9f, 69.9f, 0}, true},
        {"pivot rotated outside", {100, 50, 0}, 90, 1, {20, 10}, {110.1f, 50, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NodeRef node = makeNode("node");
        node->setBounds({40, 20, 0});
        node->setPosition(c.position);
        node->setRotation({0, 0, c.rotationZ});
        node->setScale({c.scale, c.scale, 1});
        node->setPivotPoint(c.pivot);
        // Comes after the setters, which mark the transform dirty without working it out.
        node->updateAbsoluteTransform();
        EXPECT_EQ(c.inside, node->isPointInside(c.point));
    }
}

TEST(BaseNode, NodeThatCannotBeInvertedIsNeverHit)
{
    // A zero scale in x or y flattens the node to a line or a point, so its transform has no
    // inverse to carry a screen point back into the node.
    const core::vector3df scales[] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {0, 0, 0}};
    for (const auto& s : scales) {
        SCOPED_TRACE(std::to_string(s.X) + "," + std::to_string(s.Y) + "," + std::to_string(s.Z));
        Log drawn;
        // A DrawNode is used because a plain BaseNode is never hit, so a null from its hitTest
        // would prove nothing.
        CSharedRef<DrawNode> node = makeDrawNode("node", nullptr, &drawn);
        node->setBounds({200, 200, 0});
        node->setPosition({10, 10, 0});
        node->setScale(s);
        node->updateAbsoluteTransform();
        // Untransformed, (50, 50) would lie inside the bounds.
        EXPECT_FALSE(node->isPointInside({50, 50, 0}));
        EXPECT_FALSE(node->isPointInside({10, 10, 0}));
        EXPECT_EQ(nullptr, node->hitTest({50, 50, 0}));
    }
    // A flat z scale does not matter in the plane.
    NodeRef flat = makeNode("flat");
    flat->setScale({1, 1, 0});
    flat->updateAbsoluteTransform();
    // No bounds were set, so this also relies on the default bounds reaching past 50 in both
    // directions.
    EXPECT_TRUE(flat->isPointInside({50, 50, 0}));
}

TEST(BaseNode, ChildTransformComposesWithItsParent)
{
    NodeRef parent = makeNode("parent");
    parent->setPosition({100, 50, -10});
    parent->setScale({2, 2, 1});
    NodeRef child = makeNode("child", parent.get());
    child->setPosition({10, 10, 3});
    child->setBounds({40, 20, 0});
    // Called on the parent alone. The child must come out clean as well, so the update runs down
    // the tree.
    parent->updateAbsoluteTransform();

    EXPECT_FALSE(child->isTransformDirty());
    EXPECT_FLOAT_EQ(-7.f, child->getAbsoluteDepth()); // depths add
    // Child space (0..40, 0..20) lands on (120..200, 70..110).
    EXPECT_TRUE(child->isPointInside({121, 71, 0}));
    EXPECT_TRUE(child->isPointInside({199, 109, 0}));
    EXPECT_FALSE(child->isPointInside({119, 80, 0}));
    EXPECT_FALSE(child->isPointInside({150, 111, 0}));
}

TEST(BaseNode, TransformSettersMarkDirtyButBoundsDoNot)
{
    NodeRef node = makeNode("node");
    // A new node starts dirty in both respects, so its first refresh works everything out.
    EXPECT_TRUE(node->isTransformDirty());
    EXPECT_TRUE(node->isColorDirty());
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"position", [&] { node->setPosition({1, 0, 0}); }},
        {"rotation", [&] { node->setRotation({0, 0, 5}); }},
        {"scale", [&] { node->setScale({2, 2, 1}); }},
        {"pivot", [&] { node->setPivotPoint({3, 4}); }},
        {"pivot by name", [&] { node->setProperty("PivotPoint", CPropertyDataVector2d::create({5, 6})); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.first);
        // Cleans the mark left by the change before, so that each one is shown to set it by
        // itself.
        node->updateAbsoluteTransform();
        ASSERT_FALSE(node->isTransformDirty());
        change.second();
        EXPECT_TRUE(node->isTransformDirty());
    }
    node->updateAbsoluteTransform();
    // Bounds are a size in the node's own space and take no part in the transform, so neither the
    // setter nor the property by name may mark it dirty.
    node->setBounds({5, 5, 0});
    node->setProperty("Bounds", CPropertyDataVector3d::create({6, 6, 0}));
    EXPECT_FALSE(node->isTransformDirty());
}

TEST(BaseNode, AbsoluteColourModulatesThroughTheTree)
{
    NodeRef parent = makeNode("parent");
    parent->setTintColor(video::SColor(128, 255, 100, 0));
    NodeRef child = makeNode("child", parent.get());
    child->setTintColor(video::SColor(128, 255, 255, 51));
    // The update runs down to the child, whose colour is each of its channels times the parent's,
    // over 255.
    parent->updateAbsoluteColor();

    EXPECT_EQ(video::SColor(128, 255, 100, 0), parent->getAbsoluteColor());
    const video::SColor absolute = child->getAbsoluteColor();
    // 128 x 128 / 255 is 64.25. Green is 100 x 255 / 255 = 100, and blue stays 0 because the
    // parent has none.
    EXPECT_EQ(64u, absolute.getAlpha()); // 128 x 128 / 255, truncated
    EXPECT_EQ(255u, absolute.getRed());
    EXPECT_EQ(100u, absolute.getGreen());
    EXPECT_EQ(0u, absolute.getBlue());
    EXPECT_FALSE(child->isColorDirty());
}

TEST(BaseNode, HitTestFindsTheFirstHitNodeOfAVisibleHittableTree)
{
    Log drawn;
    NodeRef root = makeNode("root");
    root->setBounds({1000, 1000, 0});
    CSharedRef<DrawNode> first = makeDrawNode("first", root.get(), &drawn);
    CSharedRef<DrawNode> second = makeDrawNode("second", root.get(), &drawn);
    CSharedRef<DrawNode> inner = makeDrawNode("inner", second.get(), &drawn);
    // first covers 0 to 50 and second 0 to 100, so they overlap at (10, 10). inner covers 60 to
    // 80, wholly within second.
    first->setBounds({50, 50, 0});
    second->setBounds({100, 100, 0});
    inner->setPosition({60, 60, 0});
    inner->setBounds({20, 20, 0});
    root->updateAbsoluteTransform();

    EXPECT_EQ(first.get(), root->hitTest({10, 10, 0})); // first child wins
    // inner also covers this point, but a node is tested before its children.
    EXPECT_EQ(second.get(), root->hitTest({70, 70, 0}));
    EXPECT_EQ(nullptr, root->hitTest({500, 500, 0})); // BaseNode itself is never hit

    second->setCanBeHit(false);
    // inner is still hittable and lies under the point, so the null shows that the flag shuts off
    // the whole subtree. The same goes for visibility below.
    EXPECT_EQ(nullptr, root->hitTest({70, 70, 0})); // nor its subtree
    second->setCanBeHit(true);
    second->setVisible(false);
    EXPECT_EQ(nullptr, root->hitTest({70, 70, 0}));
    second->setVisible(true);
    // With no area second can no longer be hit itself, yet its children are still tried. The
    // transform needs no new update, since bounds are not part of it.
    second->setBounds({0, 0, 0});
    EXPECT_EQ(inner.get(), root->hitTest({70, 70, 0}));
}

// ---- Render registration ------------------------------------------------

TEST(BaseNode, RegistrationWalksTheVisibleTreeInOrder)
{
    Log drawn;
    NodeRef root = makeNode("root");
    root->setPosition({0, 0, 10});
    CSharedRef<DrawNode> a = makeDrawNode("a", root.get(), &drawn);
    a->setPosition({0, 0, 5});
    CSharedRef<DrawNode> hidden = makeDrawNode("hidden", root.get(), &drawn);
    makeDrawNode("underHidden", hidden.get(), &drawn);
    hidden->setVisible(false);
    CSharedRef<DrawNode> b = makeDrawNode("b", root.get(), &drawn);
    makeDrawNode("underB", b.get(), &drawn);

    RenderList list;
    // No update is called beforehand: registration has to refresh the absolute values as it goes.
    root->registerForRender(&list);
    // The plain root adds no entry for itself, and neither hidden nor the node under it is listed.
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ("a", nameOf(list[0].node));
    EXPECT_EQ("b", nameOf(list[1].node));
    EXPECT_EQ("underB", nameOf(list[2].node));
    // The root's 10 plus a's own 5.
    EXPECT_FLOAT_EQ(15.f, list[0].depth); // refreshed on the way
    EXPECT_FALSE(root->isTransformDirty());
    EXPECT_FALSE(a->isColorDirty());
    // Registering only collects entries in tree order and leaves the sorting for later.
    EXPECT_FALSE(list.isSorted());
}

TEST(BaseNode, ClippedNodeDrawsItsChildrenInsideItsRectangle)
{
    Log drawn;
    NodeRef root = makeNode("root");
    NodeRef clipper = makeNode("clipper", root.get());
    clipper->setChildrenClipped(true);
    clipper->setPosition({10, 20, 4});
    clipper->setBounds({100, 50, 0});
    // The returned reference ends with the statement, and the clipper keeps the node. The two
    // depths, 9 and -9, would change the drawing order if the children were sorted.
    makeDrawNode("first", clipper.get(), &drawn)->setPosition({0, 0, 9});
    makeDrawNode("second", clipper.get(), &drawn)->setPosition({0, 0, -9});
    makeDrawNode("beside", root.get(), &drawn);

    RenderList list;
    root->registerForRender(&list);
    // The clipper stands in the list as one entry in place of its children, at its own depth of 4.
    // The other entry is the node beside it.
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(clipper.get(), list[0].node);
    EXPECT_FLOAT_EQ(4.f, list[0].depth);
    EXPECT_EQ(0u, list[0].batchKey);
    EXPECT_EQ("beside", nameOf(list[1].node));

    // Rendering that entry draws the children, each with the clipper's rectangle: 10 + 100 = 110
    // and 20 + 50 = 70. The null driver is passed on to DrawNode, which does not use it.
    list[0].node->render(nullptr, nullptr);
    // In registration order, not by depth.
    EXPECT_EQ((Log{"first clip 10,20-110,70", "second clip 10,20-110,70"}), drawn);
}

TEST(BaseNode, ClippedNodeWithoutChildrenRegistersAndDrawsNothing)
{
    Log drawn;
    NodeRef clipper = makeNode("clipper");
    clipper->setChildrenClipped(true);
    RenderList list;
    clipper->registerForRender(&list);
    // An entry that would draw nothing is not added at all.
    EXPECT_TRUE(list.empty());
    // Render must cope with an empty clipper even when it is called directly.
    clipper->render(nullptr, nullptr);

    // A hidden child registers nothing either, so nothing is drawn.
    makeDrawNode("hidden", clipper.get(), &drawn)->setVisible(false);
    clipper->render(nullptr, nullptr);
    EXPECT_TRUE(drawn.empty());
}

// ---- Properties -------------------------------------------------------------

TEST(BaseNode, PropertiesByNameRoundTrip)
{
    // The rows stand in the order of the node's property table, since the loop compares names by
    // index. A property added to the table needs a row at the same place.
    const struct {
        const char* name;
        CPropertyRef value;
    } cases[] = {
        {"Name", CPropertyDataString::create("hero")},
        {"Visible", CPropertyDataBool::create(false)},
        {"Position", CPropertyDataVector3d::create({1, 2, 3})},
        {"Rotation", CPropertyDataVector3d::create({0, 0, 45})},
        {"Scale", CPropertyDataVector3d::create({2, 3, 1})},
        {"Bounds", CPropertyDataVector3d::create({-5, 10, 3})}, // stored unchanged
        {"PivotPoint", CPropertyDataVector2d::create({4, 5})},
        {"TintColor", CPropertyDataColor::create(video::SColor(0x80FF0000))},
        {"CanBeHit", CPropertyDataBool::create(false)},
        {"ChildrenClipped", CPropertyDataBool::create(true)},
    };
    NodeRef node = makeNode("node");
    const CPropertyTable& table = node->getPropertyTable();
    // Stops the test if the counts differ, because the loop runs to the table's size and indexes
    // cases with it.
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), table.size());
    for (u32 i = 0; i < table.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::stringc(c.name), table[i].name);
        EXPECT_TRUE(node->setProperty(c.name, c.value));
        CPropertyRef read = node->getProperty(c.name);
        ASSERT_TRUE(read);
        EXPECT_EQ(c.value->getType(), read->getType());
        // Compared as text after the type, which serves every kind of value with one line.
        EXPECT_EQ(c.value->toString(), read->toString());
    }
    // Read through the plain getters, so the properties are shown to reach the node's own fields.
    EXPECT_EQ(CStringId("hero"), node->getName());
    EXPECT_EQ(core::vector3df(-5, 10, 3), node->getBounds());
}

TEST(BaseNode, PropertyByNameOfAnotherTypeCountsAsZero)
{
    NodeRef node = makeNode("node");
    // Starts away from zero, so the zero read further down must come from the refused value.
    node->setPosition({1, 2, 3});
    const CPropertyRef wrong = CPropertyDataInt::create(7);
    for (const char* name : {"Name", "Visible", "Position", "Scale", "PivotPoint", "TintColor", "CanBeHit"})
        EXPECT_TRUE(node->setProperty(name, wrong)) << name;
    // An empty reference is treated like a value of the wrong type.
    EXPECT_TRUE(node->setProperty("Rotation", CPropertyRef()));

    // The result of setProperty says that the name is known, not that the value fitted: an int
    // empties the name, makes the flags false and zeroes the vectors and the colour.
    EXPECT_TRUE(node->getName().isEmpty());
    EXPECT_FALSE(node->isVisible());
    EXPECT_FALSE(node->getCanBeHit());
    EXPECT_EQ(core::vector3df(0, 0, 0), node->getPosition());
    EXPECT_EQ(core::vector3df(0, 0, 0), node->getScale());
    EXPECT_EQ(core::vector3df(0, 0, 0), node->getRotation());
    EXPECT_EQ(core::vector2df(0, 0), node->getPivotPoint());
    EXPECT_EQ(video::SColor(0), node->getTintColor());

    EXPECT_FALSE(node->setProperty("NoSuchProperty", wrong));
    EXPECT_FALSE(node->setProperty("visible", CPropertyDataBool::create(true))); // exact names
    EXPECT_FALSE(node->getProperty("NoSuchProperty"));
}

TEST(BaseNode, GetPropertiesWritesOnlyNonDefaults)
{
    // An empty name is the default, so a node made this way has nothing to write.
    NodeRef fresh = makeNode("");
    CSharedRef<CProperties> bag(new CProperties());
    fresh->getProperties(bag.get());
    EXPECT_EQ(0u, bag->getCount());

    fresh->setVisible(false);
    // The same bag is used again. It was still empty, so the count of 1 is the changed flag alone.
    fresh->getProperties(bag.get());
    ASSERT_EQ(1u, bag->getCount());
    EXPECT_EQ(core::stringc("Visible"), bag->getNameAt(0));
    EXPECT_FALSE(bag->getBool("Visible"));

    // Within the tolerance a value still counts as its default.
    NodeRef nearDefault = makeNode("");
    nearDefault->setScale({1.0000001f, 1, 1});
    nearDefault->setPosition({0, 0.0000001f, 0});
    CSharedRef<CProperties> nearBag(new CProperties());
    nearDefault->getProperties(nearBag.get());
    EXPECT_EQ(0u, nearBag->getCount());

    NodeRef changed = makeNode("hero");
    changed->setChildrenClipped(true);
    changed->setCanBeHit(false);
    changed->setVisible(false);
    changed->setTintColor(video::SColor(0x80FFFFFF));
    changed->setPivotPoint({0, 1});
    changed->setBounds({10, 100, 0});
    changed->setScale({1, 1, 2});
    changed->setRotation({0, 0, 1});
    changed->setPosition({0, 0, -1});
    CSharedRef<CProperties> full(new CProperties());
    changed->getProperties(full.get());
    // The order in which the bag is written, which is not that of the property table, where
    // Visible comes second. The setters above are called in another order, so the result cannot
    // simply follow the calls.
    const char* order[] = {"Name",       "Position",  "Rotation", "Scale",    "Bounds",
                           "PivotPoint", "TintColor", "Visible",  "CanBeHit", "ChildrenClipped"};
    ASSERT_EQ(10u, full->getCount());
    for (u32 i = 0; i < 10; ++i)
        EXPECT_EQ(core::stringc(order[i]), full->getNameAt(i));
    EXPECT_EQ(core::stringc("hero"), full->getString("Name"));
    EXPECT_EQ(EPT_VECTOR3D, full->get("Bounds")->getType());
    EXPECT_EQ(EPT_VECTOR2D, full->get("PivotPoint")->getType());
    EXPECT_EQ(EPT_COLOR, full->get("TintColor")->getType());
}

TEST(BaseNode, SetPropertiesReadsPresentKeysOnly)
{
    NodeRef node = makeNode("keep");
    node->setRotation({0, 0, 30});
    node->setTintColor(video::SColor(0xFF00FF00));
    // Both marks are cleaned here, so the checks further down show what the bag itself made dirty.
    node->updateAbsoluteTransform();
    node->updateAbsoluteColor();

    CSharedRef<CProperties> bag(new CProperties());
    bag->addVector3d("Position", {5, 6, 7});
    // A negative size becomes 0 and z is dropped, so {-4, 8, 9} is stored as {0, 8, 0}. Set by
    // name, the same kind of value is kept as it is.
    bag->addVector3d("Bounds", {-4, 8, 9}); // clamped through the bag
    bag->addBool("Visible", false);
    node->setProperties(bag.get());

    // Keys missing from the bag leave the name, rotation and tint as they were.
    EXPECT_EQ(CStringId("keep"), node->getName());
    EXPECT_EQ(core::vector3df(5, 6, 7), node->getPosition());
    EXPECT_EQ(core::vector3df(0, 0, 30), node->getRotation());
    EXPECT_EQ(core::vector3df(0, 8, 0), node->getBounds());
    EXPECT_EQ(video::SColor(0xFF00FF00), node->getTintColor());
    EXPECT_FALSE(node->isVisible());
    EXPECT_TRUE(node->isTransformDirty());
    // There was no TintColor in the bag, so the colour is not touched and stays clean.
    EXPECT_FALSE(node->isColorDirty());

    // Values of another type count as zero; the name takes any value's text.
    CSharedRef<CProperties> wrong(new CProperties());
    wrong->addInt("Name", 12);
    // Text is not parsed into a vector, even when it looks like one, so the rotation becomes zero.
    wrong->addString("Rotation", "1;2;3");
    wrong->addString("PivotPoint", "1;2");
    wrong->addInt("TintColor", 0x7FFFFFFF);
    // A nonzero int does not stand in for true.
    wrong->addInt("CanBeHit", 1);
    node->setProperties(wrong.get());
    EXPECT_EQ(CStringId("12"), node->getName());
    EXPECT_EQ(core::vector3df(0, 0, 0), node->getRotation());
    EXPECT_EQ(core::vector2df(0, 0), node->getPivotPoint());
    EXPECT_EQ(video::SColor(0), node->getTintColor());
    EXPECT_TRUE(node->isColorDirty());
    EXPECT_FALSE(node->getCanBeHit());
    EXPECT_EQ(core::vector3df(5, 6, 7), node->getPosition());

    // What getProperties writes, setProperties reads back.
    CSharedRef<CProperties> saved(new CProperties());
    node->getProperties(saved.get());
    // Defaults are left out of the saved bag, so the copy must start with default values to end up
    // equal.
    NodeRef copy = makeNode("");
    copy->setProperties(saved.get());
    CSharedRef<CProperties> again(new CProperties());
    copy->getProperties(again.get());
    ASSERT_EQ(saved->getCount(), again->getCount());
    for (u32 i = 0; i < saved->getCount(); ++i) {
        EXPECT_EQ(saved->getNameAt(i), again->getNameAt(i));
        EXPECT_EQ(saved->getAt(i)->toString(), again->getAt(i)->toString());
    }
}

// ---- Copies and casts -------------------------------------------------------

TEST(BaseNode, CloneCopiesPropertiesAndTheListedSubtree)
{
    NodeRef source = makeNode("source");
    source->setPosition({5, 6, 7});
    source->setBounds({30, 40, 0});
    source->setTintColor(video::SColor(0x80112233));
    source->setCanBeHit(false);
    // Works out the absolute values and cleans the marks, so the clone can be seen to take the one
    // without the other.
    source->updateAbsoluteTransform();
    // A derived type with a key of its own, to show that children are copied as what they are and
    // not as plain nodes.
    CSharedRef<DerivedTrackedNode> derived(new DerivedTrackedNode(CContentKey(nullptr, "doc.qscn"), source.get(), nullptr));
    derived->setName(CStringId("derived"));
    NodeRef grandChild = makeNode("grandChild", derived.get());
    NodeRef internalChild = makeNode("internal");
    internalChild->setInternal(true);
    internalChild->setParent(source.get());

    // With no parent given, the caller owns the single reference that comes back.
    NodeRef copy(source->clone(nullptr, nullptr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(1, copy->getReferenceCount());
    EXPECT_EQ(nullptr, copy->getParent());
    EXPECT_EQ(CStringId("source"), copy->getName());
    EXPECT_EQ(core::vector3df(5, 6, 7), copy->getPosition());
    EXPECT_EQ(core::vector3df(30, 40, 0), copy->getBounds());
    EXPECT_EQ(video::SColor(0x80112233), copy->getTintColor());
    EXPECT_FALSE(copy->getCanBeHit());
    EXPECT_FLOAT_EQ(7.f, copy->getAbsoluteDepth()); // the cached transform comes along
    // The source is clean at this point, so the copy's mark is its own: it will be worked out anew
    // for the place it ends up in.
    EXPECT_TRUE(copy->isTransformDirty());          // the dirty marks do not

    ASSERT_EQ(1u, copy->getChildCount()); // the internal child stays behind
    BaseNode* copiedDerived = copy->getChild(0);
    EXPECT_NE(derived.get(), copiedDerived);
    // The copy was started on a plain BaseNode, so each child must make its own copy to keep its
    // type.
    EXPECT_EQ(s32(ENT_GAME + 2), copiedDerived->getType());
    EXPECT_STREQ(L"DerivedTrackedNode", copiedDerived->getTypeName());
    EXPECT_EQ(derived->getContentKey().nameId, copiedDerived->getContentKey().nameId);
    EXPECT_EQ(1, copiedDerived->getReferenceCount()); // held by its parent only
    EXPECT_EQ(CStringId("grandChild"), copy->findChild(CStringId("grandChild"))->getName());
    EXPECT_NE(grandChild.get(), copy->findChild(CStringId("grandChild")));
    // Gives back the hold that setParent took for an internal child. The parent does not list such
    // a child, so the test releases it.
    internalChild->drop();
}

TEST(BaseNode, CloneUnderAParentIsHeldByIt)
{
    NodeRef source = makeNode("source");
    NodeRef parent = makeNode("parent");
    parent->attachToScene(standInManager(), fakeScene);
    // With a parent given the returned pointer is borrowed: the parent holds the only reference
    // and the caller must not drop it.
    BaseNode* copy = source->clone(parent.get(), nullptr);
    EXPECT_EQ(parent.get(), copy->getParent());
    EXPECT_EQ(1, copy->getReferenceCount());
    // No manager was passed, so the scene link comes from joining the parent.
    EXPECT_EQ(fakeScene, copy->getScene());
    EXPECT_EQ(copy, parent->getChild(0));

    // Called through the content interface, clone takes no parent and the caller owns the result,
    // hence the drop below.
    IContent* content = static_cast<IContent*>(source.get())->clone();
    ASSERT_NE(nullptr, content);
    EXPECT_EQ(makeContentType("snod"), content->getContentType());
    content->drop();
}

TEST(BaseNode, CopyFromKeepsTheTargetsOwnChildren)
{
    NodeRef source = makeNode("source");
    makeNode("copied", source.get());
    NodeRef target = makeNode("target");
    makeNode("own", target.get());

    // The name is overwritten, while the copied children are added behind those already there.
    target->copyFrom(source.get(), nullptr);
    EXPECT_EQ(CStringId("source"), target->getName());
    EXPECT_EQ((std::vector<std::string>{"own", "copied"}), childNames(target.get()));

    // Copying into itself or into its own subtree adds nothing.
    BaseNodeLogCapture log;
    target->copyFrom(target.get(), nullptr);
    EXPECT_EQ(2u, target->getChildCount());
    BaseNode* own = target->findChild(CStringId("own"));
    // own is itself one of the nodes that would be copied. The attempt must leave both lists as
    // they are, and the two calls leave one log line between them.
    own->copyFrom(target.get(), nullptr);
    EXPECT_EQ(2u, target->getChildCount());
    EXPECT_EQ(0u, own->getChildCount());
    EXPECT_EQ(1u, log.lines.size());
}

TEST(BaseNode, TypeIdsAndCastsNeedNoRtti)
{
    CSharedRef<DerivedTrackedNode> derived(new DerivedTrackedNode(CContentKey(), nullptr, nullptr));
    NodeRef plain = makeNode("plain");
    BaseNode* asBase = derived.get();

    EXPECT_EQ(0, plain->getType());
    // The id 0 belongs to BaseNode, so every node is a kind of it.
    EXPECT_TRUE(plain->isKindOf(0));
    EXPECT_FALSE(plain->isKindOf(ENT_GAME + 1));
    EXPECT_STREQ(L"BaseNode", plain->getTypeName());
    EXPECT_STREQ(L"BaseNode", plain->getClassName());

    // The ids of the class itself and of each class above it, down to BaseNode's 0.
    for (s32 id : {0, ENT_GAME + 1, ENT_GAME + 2})
        EXPECT_TRUE(asBase->isKindOf(id)) << id;
    EXPECT_FALSE(asBase->isKindOf(ENT_CONTROL_NODE));

    EXPECT_EQ(derived.get(), nodeCast<DerivedTrackedNode>(asBase));
    EXPECT_EQ(static_cast<TrackedNode*>(derived.get()), nodeCast<TrackedNode>(asBase));
    // A plain node is not a TrackedNode, so the cast gives null instead of a wrong pointer. A null
    // pointer passes through as null.
    EXPECT_EQ(nullptr, nodeCast<TrackedNode>(plain.get()));
    EXPECT_EQ(nullptr, nodeCast<TrackedNode>(static_cast<BaseNode*>(nullptr)));
    const BaseNode* constBase = asBase;
    // A const node can be cast too, and still gives the same address.
    EXPECT_EQ(derived.get(), nodeCast<DerivedTrackedNode>(constBase));
}

/*
 * Tests how a message finds its handler, first inside one receiver and then across a tree of them.
 * Within a receiver, pre-handlers run first, then the entry of the class's message map, then the
 * post-handlers, and the first one to return true ends the message. Across a tree, a dispatch mode
 * fixes the order of the visits, and each step to another node depends on that node's event mask.
 * Receivers, watchers and tree nodes write their names to a shared log, so most tests compare one
 * exact call sequence. Callbacks run in the middle of a call let the tests attach, detach or
 * release objects while a message is under way.
 */
#include "engine/core/CMessageMap.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CRefSnapshot.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/IEventHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace corvado;

namespace {

using Log = std::vector<std::string>;

// A receiver class with a map: EET_CONTROL_PRESS_ON and EET_CONTROL_CLICKED by
// class, EET_REBUILD (no class) by explicit id.
class ParentReceiver : public IEventHandler {
public:
    // The log is borrowed and has to outlive the receiver.
    explicit ParentReceiver(Log* record) : log(record) {}

    static const CMessageMap& getMessageMap()
    {
        // The function-local static is built on the first call, starting from the base class's
        // entries. The first two handlers get their id from the event class in their signature;
        // onRebuild takes a plain CEvent, which names no particular id, so the id is passed
        // explicitly.
        static const CMessageMap& map = CMessageMap::derive(IEventHandler::getMessageMap())
                                            .on<&ParentReceiver::onPressOn>()
                                            .on<&ParentReceiver::onClicked>()
                                            .on<&ParentReceiver::onRebuild>(EET_REBUILD);
        return map;
    }
    // getMessageMap is static, so the call here is bound to this class's map. A derived class with
    // its own map must override handleMessage too, or its added entries are never consulted.
    bool handleMessage(CEvent* msg) override { return handleWithMap(getMessageMap(), msg); }

    // The handlers are virtual so that an entry registered for the parent's member reaches a
    // derived override without being registered again. The result tells whether the message is
    // consumed.
    virtual bool onPressOn(CEventControlPressOn* msg) { return note("parent.pressOn"); }
    virtual bool onClicked(CEventControlClicked* msg) { return note("parent.clicked"); }
    virtual bool onRebuild(CEvent* msg) { return note("parent.rebuild"); }

    bool consume = true;
    // Runs inside the map's handler, before it answers.
    std::function<void()> whileHandling;

protected:
    // Logs first, then runs the callback, and reads consume only afterwards. A callback may
    // therefore change the answer, and the receiver has to stay alive until this function has
    // returned even if the callback releases it.
    bool note(const char* what)
    {
        log->push_back(what);
        if (whileHandling)
            whileHandling();
        return consume;
    }

    Log* log;
};

// Copies the parent's map, replaces EET_CONTROL_CLICKED and adds
// EET_CONTROL_PRESS_ON_NOTIFY; overrides a parent handler.
class ChildReceiver : public ParentReceiver {
public:
    using ParentReceiver::ParentReceiver;

    static const CMessageMap& getMessageMap()
    {
        // onOwnClicked handles the same event class as the parent's onClicked, so it takes over
        // that entry. onPressOnNotify brings a new id and adds one.
        static const CMessageMap& map = CMessageMap::derive(ParentReceiver::getMessageMap())
                                            .on<&ChildReceiver::onPressOnNotify>()
                                            .on<&ChildReceiver::onOwnClicked>();
        return map;
    }
    bool handleMessage(CEvent* msg) override { return handleWithMap(getMessageMap(), msg); }

    // Not registered in the child's map; it is reached through the entry copied from the parent.
    bool onPressOn(CEventControlPressOn* msg) override { return note("child.pressOn"); }
    virtual bool onPressOnNotify(CEventControlPressOnNotify* msg) { return note("child.pressOnNotify"); }
    virtual bool onOwnClicked(CEventControlClicked* msg) { return note("child.clicked"); }
};

// No map of its own: routes through ChildReceiver's.
class GrandChildReceiver : public ChildReceiver {
public:
    using ChildReceiver::ChildReceiver;
};

// A watcher that records what it is offered and answers as told.
class MessageMapWatcher : public IEventHandler {
public:
    MessageMapWatcher(const char* watcherName, Log* record, bool consumes = false)
        : name(watcherName), log(record), consume(consumes)
    {
    }
    // Reports destruction to a test that asked for it. The flag must outlive the watcher.
    ~MessageMapWatcher() override
    {
        if (destroyed)
            *destroyed = true;
    }
    // consume is read after the callback, so a watcher that releases itself there must still be
    // held by the caller.
    bool handleMessage(CEvent* msg) override
    {
        log->push_back(name);
        if (whileHandling)
            whileHandling();
        return consume;
    }

    std::string name;
    Log* log;
    bool consume;
    bool* destroyed = nullptr;
    std::function<void()> whileHandling;
};

// Returned by value: in a call such as handleMessage(pressOn().get()) the temporary keeps the
// event alive until the full expression ends.
CSharedRef<CEvent> pressOn()
{
    return CSharedRef<CEvent>(new CEventControlPressOn(nullptr, nullptr));
}

} // namespace

TEST(CMessageMap, RoutesByExactIdOnly)
{
    Log log;
    CSharedRef<ParentReceiver> parent(new ParentReceiver(&log));
    // EET_CONTROL_PRESS_ON_NOTIFY derives from EET_CONTROL_PRESS_ON, but the
    // parent's entry for the latter does not take it.
    EXPECT_FALSE(parent->handleMessage(CSharedRef<CEvent>(new CEventControlPressOnNotify(nullptr, nullptr)).get()));
    // The same rule for a second pair: the notify event is a kind of the clicked event by
    // isKindOf, yet the map compares ids only and finds no entry.
    EXPECT_FALSE(parent->handleMessage(CSharedRef<CEvent>(new CEventControlClickedNotify(nullptr)).get()));
    EXPECT_TRUE(log.empty());

    EXPECT_TRUE(parent->handleMessage(pressOn().get()));
    EXPECT_EQ(Log{"parent.pressOn"}, log);
}

TEST(CMessageMap, DerivedMapCopiesItsParentAndOverridesEntries)
{
    // A null handler means that no entry exists, so both receivers must return false and log
    // nothing.
    const struct {
        std::function<CEvent*()> make;
        const char* handler;
    } cases[] = {
        // Parent's entry, calling the child's override of the virtual handler.
        {[] { return new CEventControlPressOn(nullptr, nullptr); }, "child.pressOn"},
        {[] { return new CEventControlPressOnNotify(nullptr, nullptr); }, "child.pressOnNotify"},
        // The child's own entry replaces the copied one for
        // EET_CONTROL_CLICKED.
        {[] { return new CEventControlClicked(nullptr); }, "child.clicked"},
        // Copied as is.
        {[]() -> CEvent* { return new CEventTimeElapsed(0); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler ? c.handler : "none");
        Log childLog;
        Log grandChildLog;
        CSharedRef<ChildReceiver> child(new ChildReceiver(&childLog));
        // The class without a map must behave exactly like its base, because it inherits
        // handleMessage and with it the base's map.
        CSharedRef<GrandChildReceiver> grandChild(new GrandChildReceiver(&grandChildLog));
        CSharedRef<CEvent> msg(c.make());
        EXPECT_EQ(c.handler != nullptr, child->handleMessage(msg.get()));
        EXPECT_EQ(c.handler != nullptr, grandChild->handleMessage(msg.get()));
        // The null case is split off because a std::string must not be built from a null pointer.
        const Log expected = c.handler ? Log{c.handler} : Log{};
        EXPECT_EQ(expected, childLog);
        EXPECT_EQ(expected, grandChildLog);
    }
}

TEST(CMessageMap, IdWithoutClassReachesItsExplicitEntry)
{
    // EET_REBUILD has no engine class; a caller's own class with that id is
    // routed.
    class CRebuild : public TEventClass<CRebuild, CEventNode, EET_REBUILD> {
    public:
        static const wchar_t* staticClassName() { return L"CRebuild"; }
    };
    Log log;
    CSharedRef<ChildReceiver> child(new ChildReceiver(&log));
    // The receiver knows nothing of CRebuild. The id alone selects the entry, which the child's
    // map holds as a copy of the parent's.
    EXPECT_TRUE(child->handleMessage(CSharedRef<CEvent>(new CRebuild()).get()));
    EXPECT_EQ(Log{"parent.rebuild"}, log);
}

TEST(CMessageMap, EachMapIsBuiltOnceFromItsParent)
{
    // Asked for the child first: the parent's map is built on the way.
    const CMessageMap& child = ChildReceiver::getMessageMap();
    // Addresses are compared, since a map rebuilt on every call could have equal contents and
    // still be another object.
    EXPECT_EQ(&child, &ChildReceiver::getMessageMap());
    EXPECT_EQ(&ParentReceiver::getMessageMap(), &ParentReceiver::getMessageMap());
    EXPECT_EQ(0u, IEventHandler::getMessageMap().size());
    EXPECT_EQ(3u, ParentReceiver::getMessageMap().size());
    // Three entries are copied, the clicked one is replaced and the press-on notification is
    // added, which gives 4 and not 5.
    EXPECT_EQ(4u, child.size());
    EXPECT_EQ(nullptr, child.find(EET_TIME_ELAPSED));
}

TEST(CMessageMap, SetReplacesAnEntryForTheSameId)
{
    CMessageMap map;
    auto yes = [](IEventHandler*, CEvent*) { return true; };
    auto no = [](IEventHandler*, CEvent*) { return false; };
    // The ids arrive unsorted and 60 comes twice. The second call for 60 replaces the handler,
    // leaving three entries with yes as the one for 60.
    map.set(60, no).set(5, no).set(4096, no).set(60, yes);
    EXPECT_EQ(3u, map.size());
    ASSERT_NE(nullptr, map.find(60));
    // Null arguments work here because both lambdas ignore them.
    EXPECT_TRUE(map.find(60)(nullptr, nullptr));
    // 59 falls between the stored 5 and 60, so a lookup that settled for the nearest entry would
    // be caught.
    EXPECT_EQ(nullptr, map.find(59));
    EXPECT_NE(nullptr, map.find(4096));
}

// Pre- and post-handlers.

class IEventHandlerWatchers : public ::testing::Test {
protected:
    IEventHandlerWatchers() : receiver(new ParentReceiver(&log)) {}

    // All watchers write to the fixture's log, so their entries interleave with the receiver's in
    // true call order.
    CSharedRef<MessageMapWatcher> watcher(const char* name, bool consumes = false)
    {
        return CSharedRef<MessageMapWatcher>(new MessageMapWatcher(name, &log, consumes));
    }

    // Declared before the receiver, so it is destroyed after it and the receiver's pointer stays
    // valid for its whole life.
    Log log;
    CSharedRef<ParentReceiver> receiver;
};

TEST_F(IEventHandlerWatchers, PreHandlersComeFirstAndCanStopTheMessage)
{
    auto first = watcher("pre1");
    auto second = watcher("pre2", true);
    auto third = watcher("pre3");
    auto post = watcher("post");
    receiver->addPreHandler(first.get());
    receiver->addPreHandler(second.get());
    receiver->addPreHandler(third.get());
    receiver->addPostHandler(post.get());

    EXPECT_TRUE(receiver->handleMessage(pressOn().get()));
    // pre1 returns false and lets the message go on; pre2 returns true, so pre3, the map and the
    // post-handler are never reached.
    EXPECT_EQ((Log{"pre1", "pre2"}), log);
}

TEST_F(IEventHandlerWatchers, PostHandlersSeeOnlyWhatTheMapLeft)
{
    auto post1 = watcher("post1");
    auto post2 = watcher("post2", true);
    receiver->addPostHandler(post1.get());
    receiver->addPostHandler(post2.get());

    receiver->consume = true;
    EXPECT_TRUE(receiver->handleMessage(pressOn().get()));
    EXPECT_EQ(Log{"parent.pressOn"}, log);

    log.clear();
    receiver->consume = false;
    // The map's handler declines and post1 declines, so the true comes from post2.
    EXPECT_TRUE(receiver->handleMessage(pressOn().get()));
    EXPECT_EQ((Log{"parent.pressOn", "post1", "post2"}), log);

    // No entry at all: straight to the post-handlers.
    log.clear();
    EXPECT_TRUE(receiver->handleMessage(CSharedRef<CEvent>(new CEventTimeElapsed(1)).get()));
    EXPECT_EQ((Log{"post1", "post2"}), log);
}

TEST_F(IEventHandlerWatchers, PostListIsSampledBeforeTheMap)
{
    auto late = watcher("late", true);
    receiver->consume = false;
    // The handler attaches a watcher that would consume the message. Since the post list was taken
    // before the map ran, the current call still returns false.
    receiver->whileHandling = [&] { receiver->addPostHandler(late.get()); };
    EXPECT_FALSE(receiver->handleMessage(pressOn().get()));
    EXPECT_EQ(Log{"parent.pressOn"}, log);

    // From the next message on it is there.
    receiver->whileHandling = nullptr;
    // The callback was cleared above; otherwise each further message would attach the same watcher
    // once more.
    log.clear();
    EXPECT_TRUE(receiver->handleMessage(pressOn().get()));
    EXPECT_EQ((Log{"parent.pressOn", "late"}), log);
}

TEST_F(IEventHandlerWatchers, WatchersIgnoreMasks)
{
    auto pre = watcher("pre");
    receiver->addPreHandler(pre.get());
    // Both masks are zero and the message is still delivered: handleMessage does not consult them.
    // Only steps between nodes through dispatchTo do.
    ASSERT_EQ(0u, pre->getEventMask());
    ASSERT_EQ(0u, receiver->getEventMask());
    receiver->handleMessage(pressOn().get());
    EXPECT_EQ((Log{"pre", "parent.pressOn"}), log);
}

TEST_F(IEventHandlerWatchers, RemoveTakesTheFirstOccurrenceOnly)
{
    auto a = watcher("a");
    auto b = watcher("b");
    auto absent = watcher("absent");
    // The lists become a, b, a, as duplicates are kept. Removing a then takes the one at the front
    // and leaves b, a, while removing an absent watcher changes nothing.
    for (MessageMapWatcher* w : {a.get(), b.get(), a.get()}) {
        receiver->addPreHandler(w);
        receiver->addPostHandler(w);
    }
    receiver->removePostHandler(absent.get());
    receiver->removePreHandler(absent.get());
    EXPECT_EQ(3u, receiver->getPostHandlers().size());

    receiver->removePostHandler(a.get());
    receiver->removePreHandler(a.get());
    for (const auto* list : {&receiver->getPreHandlers(), &receiver->getPostHandlers()}) {
        ASSERT_EQ(2u, list->size());
        EXPECT_EQ(b.get(), (*list)[0]);
        EXPECT_EQ(a.get(), (*list)[1]);
    }
}

TEST_F(IEventHandlerWatchers, AReceiverCannotWatchItself)
{
    // Attaching the receiver to itself would make handleMessage call itself without end, so such a
    // request is ignored, as is null.
    receiver->addPreHandler(receiver.get());
    receiver->addPostHandler(receiver.get());
    receiver->addPreHandler(nullptr);
    EXPECT_EQ(0u, receiver->getPreHandlers().size());
    EXPECT_EQ(0u, receiver->getPostHandlers().size());
}

TEST_F(IEventHandlerWatchers, AWatcherMayDetachItselfDuringDelivery)
{
    auto leaving = watcher("leaving");
    auto next = watcher("next");
    receiver->consume = false;
    // Removal shifts the following entries down by one. A walk by index over the live list would
    // then step past next.
    leaving->whileHandling = [&] { receiver->removePostHandler(leaving.get()); };
    receiver->addPostHandler(leaving.get());
    receiver->addPostHandler(next.get());

    EXPECT_FALSE(receiver->handleMessage(pressOn().get()));
    // The one after it is not skipped.
    EXPECT_EQ((Log{"parent.pressOn", "leaving", "next"}), log);
    ASSERT_EQ(1u, receiver->getPostHandlers().size());
    EXPECT_EQ(next.get(), receiver->getPostHandlers()[0]);
}

TEST_F(IEventHandlerWatchers, AWatcherDetachedByAnotherIsNotCalledAnyMore)
{
    auto first = watcher("first");
    auto second = watcher("second");
    // A removal counts at once, even for a watcher whose turn in the current walk is still to
    // come.
    first->whileHandling = [&] { receiver->removePreHandler(second.get()); };
    receiver->addPreHandler(first.get());
    receiver->addPreHandler(second.get());
    receiver->handleMessage(pressOn().get());
    EXPECT_EQ((Log{"first", "parent.pressOn"}), log);
}

TEST_F(IEventHandlerWatchers, AWatcherReleasedDuringItsCallLivesUntilTheWalkEnds)
{
    bool destroyed = false;
    // Held by a raw pointer because a CSharedRef would keep a second reference, and the drop below
    // has to be the last one the test owns.
    MessageMapWatcher* leaving = new MessageMapWatcher("leaving", &log);
    leaving->destroyed = &destroyed;
    auto next = watcher("next");
    receiver->consume = false;
    // Detaches and releases its last reference from inside its own call.
    leaving->whileHandling = [&] {
        receiver->removePostHandler(leaving);
        leaving->drop();
        EXPECT_FALSE(destroyed);
    };
    receiver->addPostHandler(leaving);
    receiver->addPostHandler(next.get());

    receiver->handleMessage(pressOn().get());
    // The walk's own hold must be gone by the time handleMessage returns, so the watcher is
    // neither destroyed early nor leaked.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ((Log{"parent.pressOn", "leaving", "next"}), log);
}

TEST_F(IEventHandlerWatchers, AReceiverReleasedByItsOwnHandlerFinishesTheMessage)
{
    auto post = watcher("post");
    ParentReceiver* alone = new ParentReceiver(&log);
    alone->consume = false;
    // Named alone because this creation reference is the only one; after the call the pointer must
    // not be used again.
    alone->addPostHandler(post.get());
    // The map's handler drops the last reference; the post-handlers still run.
    alone->whileHandling = [alone] { alone->drop(); };
    EXPECT_FALSE(alone->handleMessage(pressOn().get()));
    EXPECT_EQ((Log{"parent.pressOn", "post"}), log);
}

// Dispatch modes on a three-level tree:
//
//   root
//   |- a
//   |  |- a1
//   |  `- a2
//   `- b
//      `- b1
//
// The test tree plugs in the walk the way a node does: sendToParent and
// sendToChildren over dispatchTo, the children last to first over a snapshot.

namespace {

// A node owns one reference to each child, while the parent link is a plain pointer. The mask is
// set to node messages so that dispatchTo lets the test's events through by default.
class TreeNode : public IEventHandler {
public:
    TreeNode(const char* nodeName, Log* record) : name(nodeName), log(record) { mask = EEC_NODE; }
    ~TreeNode() override
    {
        for (TreeNode* child : children) {
            // Someone else may still hold the child, so its link is cleared before the drop and
            // cannot point to a destroyed parent.
            child->parent = nullptr;
            child->drop();
        }
    }

    // Takes over the creation reference.
    TreeNode* adopt(TreeNode* child)
    {
        child->parent = this;
        children.push_back(child);
        return child;
    }
    void detach()
    {
        // The node must have a parent and be in its list, as neither is checked. The drop comes
        // last because it may destroy this node, after which no member can be touched.
        TreeNode* from = parent;
        auto at = std::find(from->children.begin(), from->children.end(), this);
        from->children.erase(at);
        parent = nullptr;
        drop();
    }

    bool handleMessage(CEvent* msg) override
    {
        log->push_back(name);
        if (whileHandling)
            whileHandling();
        return consume;
    }
    // At the root the parent is null, and dispatchTo answers false for that, which ends the climb.
    // The mode is passed on so that the parent continues in the same way.
    bool sendToParent(s32 mode, CEvent* msg) override { return dispatchTo(parent, mode, msg); }
    bool sendToChildren(s32 mode, CEvent* msg) override
    {
        // The walk uses the snapshot, so a child that erases itself from the live list cannot
        // shift the positions still to be visited.
        CRefSnapshot<TreeNode> held(children);
        // The unsigned index is tested before it is decremented: with two children the body sees 1
        // and then 0.
        for (u32 i = held.size(); i-- > 0;) {
            TreeNode* child = held[i];
            // The parent test skips a child that left this node earlier in the same walk.
            if (child && child->parent == this && dispatchTo(child, mode, msg))
                return true;
        }
        return false;
    }

    std::string name;
    Log* log;
    TreeNode* parent = nullptr;
    std::vector<TreeNode*> children;
    bool consume = false;
    std::function<void()> whileHandling;
};

} // namespace

class IEventHandlerDispatch : public ::testing::Test {
protected:
    // Only root is held by the fixture. The other pointers are borrowed from the tree and stay
    // valid only as long as their nodes remain in it.
    IEventHandlerDispatch() : root(new TreeNode("root", &log))
    {
        a = root->adopt(new TreeNode("a", &log));
        b = root->adopt(new TreeNode("b", &log));
        a1 = a->adopt(new TreeNode("a1", &log));
        a2 = a->adopt(new TreeNode("a2", &log));
        b1 = b->adopt(new TreeNode("b1", &log));
    }

    TreeNode* find(const std::string& name)
    {
        for (TreeNode* node : {root.get(), a, b, a1, a2, b1}) {
            if (node->name == name)
                return node;
        }
        return nullptr;
    }

    Log log;
    CSharedRef<TreeNode> root;
    TreeNode* a;
    TreeNode* b;
    TreeNode* a1;
    TreeNode* a2;
    TreeNode* b1;
};

TEST_F(IEventHandlerDispatch, VisitOrderOfEachMode)
{
    // Children are visited last to first, so b comes before a and a2 before a1. A closed node cuts
    // off whatever lies behind it: closing b also hides b1, and closing a keeps a1's message from
    // reaching root. The unknown modes 5 and -1 visit nobody and return false.
    const struct {
        const char* start;
        s32 mode;
        const char* consumer; // null: nobody consumes
        const char* closed;   // null: every mask accepts node messages
        Log visits;
        bool consumed;
    } cases[] = {
        {"a", EDM_SELF, nullptr, nullptr, {"a"}, false},
        {"a", EDM_SELF, "a", nullptr, {"a"}, true},
        {"root", EDM_SELF_THEN_CHILDREN, nullptr, nullptr, {"root", "b", "b1", "a", "a2", "a1"}, false},
        {"root", EDM_SELF_THEN_CHILDREN, "b", nullptr, {"root", "b"}, true},
        {"root", EDM_SELF_THEN_CHILDREN, "a2", nullptr, {"root", "b", "b1", "a", "a2"}, true},
        {"root", EDM_SELF_THEN_CHILDREN, nullptr, "b", {"root", "a", "a2", "a1"}, false},
        {"root", EDM_CHILDREN_THEN_SELF, nullptr, nullptr, {"b1", "b", "a2", "a1", "a", "root"}, false},
        {"root", EDM_CHILDREN_THEN_SELF, "a2", nullptr, {"b1", "b", "a2"}, true},
        {"root", EDM_CHILDREN_THEN_SELF, "a", nullptr, {"b1", "b", "a2", "a1", "a"}, true},
        {"a1", EDM_SELF_THEN_PARENTS, nullptr, nullptr, {"a1", "a", "root"}, false},
        {"a1", EDM_SELF_THEN_PARENTS, "a", nullptr, {"a1", "a"}, true},
        {"a1", EDM_SELF_THEN_PARENTS, nullptr, "a", {"a1"}, false},
        {"a1", EDM_PARENTS_THEN_SELF, nullptr, nullptr, {"root", "a", "a1"}, false},
        {"a1", EDM_PARENTS_THEN_SELF, "root", nullptr, {"root"}, true},
        {"a1", EDM_PARENTS_THEN_SELF, "a", nullptr, {"root", "a"}, true},
        {"root", 5, nullptr, nullptr, {}, false},
        {"root", -1, nullptr, nullptr, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " mode " + std::to_string(c.mode) + " consumer " +
                     (c.consumer ? c.consumer : "-") + " closed " + (c.closed ? c.closed : "-"));
        for (TreeNode* node : {root.get(), a, b, a1, a2, b1}) {
            // The tree is shared by all cases, so every node's answer and mask is set anew to keep
            // one case from affecting the next.
            node->consume = c.consumer && node->name == c.consumer;
            node->setEventMask(c.closed && node->name == c.closed ? EEC_FLOW : EEC_NODE);
        }
        log.clear();
        CSharedRef<CEvent> msg(new CEventControlClicked(nullptr));
        EXPECT_EQ(c.consumed, find(c.start)->dispatch(c.mode, msg.get()));
        EXPECT_EQ(c.visits, log);
    }
}

TEST_F(IEventHandlerDispatch, DispatchToTestsOnlyTheTargetsMask)
{
    // The start of a dispatch is not filtered; each step to another node is.
    a->setEventMask(EEC_FLOW);
    CSharedRef<CEvent> msg(new CEventControlClicked(nullptr));
    EXPECT_FALSE(a->dispatch(EDM_SELF, msg.get()));
    EXPECT_FALSE(IEventHandler::dispatchTo(a, EDM_SELF, msg.get()));
    EXPECT_FALSE(IEventHandler::dispatchTo(nullptr, EDM_SELF, msg.get()));
    EXPECT_FALSE(a->dispatch(EDM_SELF, nullptr));
    // Of the four calls only the first visits the node; a closed target, a null target and a null
    // message each return false without a visit.
    EXPECT_EQ(Log{"a"}, log);
}

TEST_F(IEventHandlerDispatch, ANodeThatDetachesItselfDuringABroadcast)
{
    // b leaves the tree from inside its own handler; it was the tree's only
    // holder. The broadcast still reaches b's own child and then b's sibling.
    b->whileHandling = [this] { b->detach(); };
    CSharedRef<CEvent> msg(new CEventControlClicked(nullptr));
    EXPECT_FALSE(root->dispatch(EDM_SELF_THEN_CHILDREN, msg.get()));
    EXPECT_EQ((Log{"root", "b", "b1", "a", "a2", "a1"}), log);
    // Only a is looked at from here on, since b may already be destroyed.
    ASSERT_EQ(1u, root->children.size());
    EXPECT_EQ(a, root->children[0]);
}

// The walks of a message through the children pass over the subtrees where it
// can have no effect; what the handlers see must stay exactly as without that.
#include "engine/core/BaseNode.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace corvado;

namespace {

using WalkLog = std::vector<std::string>;

// The frame loop's two messages: no engine node class handles either.
using WalkTickEvent = CEventTimeElapsed;
using WalkIdleEvent = CEventRepaint;

std::string walkName(const BaseNode* node)
{
    return node->getName().getString().c_str();
}

// Handles the step through a map of its own, as the game's classes do;
// consumes it when told to.
class WalkTickNode : public TNodeClass<WalkTickNode, BaseNode, ENT_GAME + 40> {
public:
    static const wchar_t* staticClassName() { return L"WalkTickNode"; }
    WalkTickNode(const CContentKey& key, BaseNode* parent, SceneManager* manager) : TNodeClass(key, parent, manager) {}
    static const CMessageMap& getMessageMap()
    {
        static const CMessageMap& map = CMessageMap::derive(BaseNode::getMessageMap()).on<&WalkTickNode::onTick>();
        return map;
    }
    bool handleMessage(CEvent* msg) override { return handleWithMap(getMessageMap(), msg); }
    virtual bool onTick(CEventTimeElapsed* msg)
    {
        log->push_back(walkName(this));
        if (onMessage)
            onMessage();
        return consumes;
    }

    WalkLog* log = nullptr;
    bool consumes = false;
    std::function<void()> onMessage;
};

// Handling of its own: it must see every message offered to it.
class WalkOwnHandlingNode : public TNodeClass<WalkOwnHandlingNode, BaseNode, ENT_GAME + 41> {
public:
    static const wchar_t* staticClassName() { return L"WalkOwnHandlingNode"; }
    WalkOwnHandlingNode(const CContentKey& key, BaseNode* parent, SceneManager* manager)
        : TNodeClass(key, parent, manager)
    {
    }
    bool handleMessage(CEvent* msg) override
    {
        log->push_back(walkName(this) + " " + std::to_string(msg->getType()));
        return BaseNode::handleMessage(msg);
    }

    WalkLog* log = nullptr;
};

// Hands what its walk is given to another node: whatever that leads to, it
// is offered every message too.
class WalkForwardingNode : public TNodeClass<WalkForwardingNode, BaseNode, ENT_GAME + 42> {
public:
    static const wchar_t* staticClassName() { return L"WalkForwardingNode"; }
    WalkForwardingNode(const CContentKey& key, BaseNode* parent, SceneManager* manager)
        : TNodeClass(key, parent, manager)
    {
    }
    bool sendToChildren(s32 mode, CEvent* msg) override { return target && target->dispatch(mode, msg); }

    BaseNode* target = nullptr;
};

// A derived class of a handling one keeps what it inherits.
class WalkDerivedTickNode : public TNodeClass<WalkDerivedTickNode, WalkTickNode, ENT_GAME + 43> {
public:
    static const wchar_t* staticClassName() { return L"WalkDerivedTickNode"; }
    WalkDerivedTickNode(const CContentKey& key, BaseNode* parent, SceneManager* manager)
        : TNodeClass(key, parent, manager)
    {
    }
};

template <class T = BaseNode>
CSharedRef<T> walkNode(const char* name, BaseNode* parent)
{
    CSharedRef<T> made(new T(CContentKey(), parent, nullptr));
    made->setName(CStringId(name));
    return made;
}

template <class T = WalkTickNode>
CSharedRef<T> walkHandler(const char* name, BaseNode* parent, WalkLog* log)
{
    CSharedRef<T> made = walkNode<T>(name, parent);
    made->log = log;
    return made;
}

bool walkTick(BaseNode* from, s32 mode)
{
    CSharedRef<WalkTickEvent> msg(new WalkTickEvent(10));
    return from->dispatch(mode, msg.get());
}

bool takesTick(BaseNode* node)
{
    CSharedRef<WalkTickEvent> msg(new WalkTickEvent(10));
    return node->takesWalkedMessage(msg.get());
}

bool takesIdle(BaseNode* node)
{
    CSharedRef<WalkIdleEvent> msg(new WalkIdleEvent());
    return node->takesWalkedMessage(msg.get());
}

bool takesRebuild(BaseNode* node)
{
    // An id with an entry in BaseNode's map: every node of a known class takes it.
    CSharedRef<CEventTemplatesChanged> msg(new CEventTemplatesChanged(nullptr));
    return node->takesWalkedMessage(msg.get());
}

// root
//  +- a
//  |   +- a1
//  |   |   +- deep (handles the step)
//  |   +- a2
//  +- b (handles the step)
//  +- c
//      +- c1
struct SWalkTree {
    WalkLog log;
    CSharedRef<BaseNode> root = walkNode("root", nullptr);
    CSharedRef<BaseNode> a = walkNode("a", root.get());
    CSharedRef<BaseNode> a1 = walkNode("a1", a.get());
    CSharedRef<WalkTickNode> deep = walkHandler("deep", a1.get(), &log);
    CSharedRef<BaseNode> a2 = walkNode("a2", a.get());
    CSharedRef<WalkTickNode> b = walkHandler("b", root.get(), &log);
    CSharedRef<BaseNode> c = walkNode("c", root.get());
    CSharedRef<BaseNode> c1 = walkNode("c1", c.get());
    // Made before any walk, outside the tree.
    CSharedRef<BaseNode> spare = walkNode("spare", nullptr);
    CSharedRef<WalkTickNode> spareHandler = walkHandler("inner", spare.get(), &log);
};

using WalkChange = std::function<void(SWalkTree&, std::vector<CSharedRef<BaseNode>>&)>;

TEST(MessageWalk, OnlySubtreesThatMayHandleAMessageTakeIt)
{
    SWalkTree tree;
    const struct {
        BaseNode* node;
        bool takes; // the step, and the repaint alike: the handlers' class is one of its own
    } cases[] = {
        {tree.root.get(), true}, {tree.a.get(), true},  {tree.a1.get(), true}, {tree.deep.get(), true},
        {tree.a2.get(), false},  {tree.b.get(), true},  {tree.c.get(), false}, {tree.c1.get(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(walkName(c.node));
        EXPECT_EQ(c.takes, takesTick(c.node));
        EXPECT_EQ(c.takes, takesIdle(c.node));
        EXPECT_TRUE(takesRebuild(c.node));
    }
}

TEST(MessageWalk, HandlersAreReachedInTheWalksOrderUntilOneConsumes)
{
    const struct {
        s32 mode;
        const char* consumer; // null: none
        WalkLog seen;
        bool consumed;
    } cases[] = {
        // Children last to first: b, then the a branch, a2 before a1.
        {EDM_SELF_THEN_CHILDREN, nullptr, {"b", "second", "deep"}, false},
        {EDM_CHILDREN_THEN_SELF, nullptr, {"b", "second", "deep"}, false},
        {EDM_SELF_THEN_CHILDREN, "b", {"b"}, true},
        {EDM_SELF_THEN_CHILDREN, "second", {"b", "second"}, true},
        {EDM_CHILDREN_THEN_SELF, "deep", {"b", "second", "deep"}, true},
        {EDM_SELF, nullptr, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + (c.consumer ? c.consumer : "-"));
        SWalkTree tree;
        CSharedRef<WalkTickNode> second = walkHandler("second", tree.a2.get(), &tree.log);
        for (WalkTickNode* node : {tree.deep.get(), tree.b.get(), second.get()})
            node->consumes = c.consumer && walkName(node) == c.consumer;
        EXPECT_EQ(c.consumed, walkTick(tree.root.get(), c.mode));
        EXPECT_EQ(c.seen, tree.log);
    }
}

TEST(MessageWalk, ChangesAfterAWalkAreSeenByTheNextOne)
{
    const struct {
        const char* change;
        WalkChange apply;
        WalkLog seen;
    } cases[] = {
        {"handler added deep in an idle branch",
         [](SWalkTree& t, auto& kept) { kept.push_back(walkHandler("new", t.c1.get(), &t.log)); },
         {"new", "b", "deep"}},
        {"subtree holding a handler moved under an idle node", [](SWalkTree& t, auto&) { t.c1->addChild(t.spare.get()); },
         {"inner", "b", "deep"}},
        {"handler moved from a walked branch to an idle one",
         [](SWalkTree& t, auto&) { t.c1->addChild(t.deep.get()); }, {"deep", "b"}},
        {"derived handler class inserted first",
         [](SWalkTree& t, auto& kept) {
             CSharedRef<WalkDerivedTickNode> made = walkHandler<WalkDerivedTickNode>("derived", nullptr, &t.log);
             t.c->insertChild(made.get(), nullptr);
             kept.push_back(made);
         },
         {"derived", "b", "deep"}},
        {"handler removed", [](SWalkTree& t, auto&) { t.a1->removeChild(t.deep.get()); }, {"b"}},
        {"mask of a handler closed", [](SWalkTree& t, auto&) { t.deep->setEventMask(EEC_NODE); }, {"b"}},
        {"mask of the branch above a handler closed", [](SWalkTree& t, auto&) { t.a->setEventMask(EEC_NONE); },
         {"b"}},
        // Any node serves as the watcher: it sees the message through its own handling.
        {"watcher on an idle leaf", [](SWalkTree& t, auto&) { t.c1->addPreHandler(t.deep.get()); },
         {"deep", "b", "deep"}},
        {"watcher after the map of an idle node", [](SWalkTree& t, auto&) { t.a2->addPostHandler(t.b.get()); },
         {"b", "b", "deep"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        SWalkTree tree;
        std::vector<CSharedRef<BaseNode>> kept;
        walkTick(tree.root.get(), EDM_SELF_THEN_CHILDREN);
        EXPECT_EQ((WalkLog{"b", "deep"}), tree.log);
        tree.log.clear();
        c.apply(tree, kept);
        walkTick(tree.root.get(), EDM_SELF_THEN_CHILDREN);
        EXPECT_EQ(c.seen, tree.log);
        tree.c1->removePreHandler(tree.deep.get());
        tree.a2->removePostHandler(tree.b.get());
    }
}

TEST(MessageWalk, MaskOpenedAgainAfterAWalkTakesTheMessageAgain)
{
    SWalkTree tree;
    tree.deep->setEventMask(EEC_NONE);
    walkTick(tree.root.get(), EDM_SELF_THEN_CHILDREN);
    EXPECT_EQ((WalkLog{"b"}), tree.log);
    tree.deep->setEventMask(EEC_FLOW);
    walkTick(tree.root.get(), EDM_SELF_THEN_CHILDREN);
    EXPECT_EQ((WalkLog{"b", "b", "deep"}), tree.log);
}

TEST(MessageWalk, ChildrenChangedByAHandlerDuringTheWalk)
{
    // b runs first: what it does to the a branch, not walked yet, decides
    // what the walk finds there.
    const struct {
        const char* change;
        WalkChange apply;
        WalkLog seen;
    } cases[] = {
        {"the branch holding a handler removed", [](SWalkTree& t, auto&) { t.root->removeChild(t.a.get()); }, {"b"}},
        {"a handler added to an idle branch",
         [](SWalkTree& t, auto& kept) { kept.push_back(walkHandler("late", t.a2.get(), &t.log)); },
         {"b", "late", "deep"}},
        // Joins the list behind the walk's copy: this walk does not reach it.
        {"a new child of the walked node",
         [](SWalkTree& t, auto& kept) { kept.push_back(walkHandler("sibling", t.root.get(), &t.log)); },
         {"b", "deep"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        SWalkTree tree;
        std::vector<CSharedRef<BaseNode>> kept;
        // The walk has learnt the tree before.
        walkTick(tree.root.get(), EDM_SELF_THEN_CHILDREN);
        tree.log.clear();
        SWalkTree* held = &tree;
        const WalkChange& apply = c.apply;
        tree.b->onMessage = [held, &kept, &apply] { apply(*held, kept); };
        walkTick(tree.root.get(), EDM_SELF_THEN_CHILDREN);
        EXPECT_EQ(c.seen, tree.log);
    }
}

TEST(MessageWalk, NodesOfTheirOwnHandlingSeeEveryMessage)
{
    SWalkTree tree;
    CSharedRef<WalkOwnHandlingNode> own = walkHandler<WalkOwnHandlingNode>("own", tree.c1.get(), &tree.log);
    CSharedRef<BaseNode> elsewhere = walkNode("elsewhere", nullptr);
    CSharedRef<WalkOwnHandlingNode> reached = walkHandler<WalkOwnHandlingNode>("reached", elsewhere.get(), &tree.log);
    CSharedRef<WalkForwardingNode> forwarding = walkNode<WalkForwardingNode>("forwarding", tree.a2.get());
    forwarding->target = elsewhere.get();

    CSharedRef<WalkIdleEvent> msg(new WalkIdleEvent());
    EXPECT_FALSE(tree.root->dispatch(EDM_SELF_THEN_CHILDREN, msg.get()));
    const std::string repaint = std::to_string(EET_REPAINT);
    EXPECT_EQ((WalkLog{"own " + repaint, "reached " + repaint}), tree.log);
    EXPECT_TRUE(takesIdle(tree.c.get()));
    EXPECT_TRUE(takesIdle(tree.a2.get()));
}

TEST(MessageWalk, BubblingModesOfferTheMessageToEveryChild)
{
    // A child's mode 3 rises back to its parent: nothing may be passed over.
    SWalkTree tree;
    CSharedRef<WalkOwnHandlingNode> top = walkHandler<WalkOwnHandlingNode>("top", nullptr, &tree.log);
    top->addChild(tree.root.get());
    CSharedRef<WalkIdleEvent> msg(new WalkIdleEvent());
    EXPECT_FALSE(tree.root->sendToChildren(EDM_SELF_THEN_PARENTS, msg.get()));
    EXPECT_EQ(WalkLog(3, "top " + std::to_string(EET_REPAINT)), tree.log); // from c, b and a
}

TEST(MessageWalk, SceneManagerPassesIdleScenesOver)
{
    WalkLog log;
    CSharedRef<SceneManager> manager(new SceneManager(CContentKey()));
    CSharedRef<SceneNode> idle(new SceneNode(CContentKey(), manager.get(), manager.get()));
    CSharedRef<SceneNode> busy(new SceneNode(CContentKey(), manager.get(), manager.get()));
    CSharedRef<BaseNode> holder = walkNode("holder", busy.get());
    CSharedRef<WalkTickNode> handler = walkHandler("handler", holder.get(), &log);
    EXPECT_FALSE(takesTick(idle.get()));
    EXPECT_TRUE(takesTick(busy.get()));
    EXPECT_TRUE(takesTick(manager.get()));
    EXPECT_FALSE(walkTick(manager.get(), EDM_SELF_THEN_CHILDREN));
    EXPECT_EQ((WalkLog{"handler"}), log);
    handler->consumes = true;
    EXPECT_TRUE(walkTick(manager.get(), EDM_SELF_THEN_CHILDREN));
    holder->removeChild(handler.get());
    EXPECT_FALSE(takesTick(manager.get()));
}

} // namespace

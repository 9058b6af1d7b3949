#pragma once
// A message receiver: its own handling (handleMessage), the way to its parent
// and children (sendToParent, sendToChildren) and the five dispatch modes that
// combine them. Pre- and post-handlers let outside objects watch it. Main thread.
//
// The tree walk is plugged in by overriding sendToParent and sendToChildren;
// the base versions answer false, so a plain handler is a tree of one. A tree
// node implements them by offering the message through dispatchTo:
//
//   bool Node::sendToParent(s32 mode, CEvent* msg)
//   { return dispatchTo(parent, mode, msg); }
//
//   bool Node::sendToChildren(s32 mode, CEvent* msg)
//   {
//       CRefSnapshot<Node> held(children);           // children may detach meanwhile
//       for (u32 i = held.size(); i-- > 0;)          // last child first
//           if (held[i] && held[i]->parent == this && dispatchTo(held[i], mode, msg))
//               return true;
//       return false;
//   }
#include "engine/core/CEvent.h"

namespace corvado {

class CMessageMap;

enum EDispatchMode : s32 {
    // handleMessage only.
    EDM_SELF = 0,
    // handleMessage, else sendToChildren: each node before its children.
    EDM_SELF_THEN_CHILDREN = 1,
    // sendToChildren, else handleMessage: children before the node.
    EDM_CHILDREN_THEN_SELF = 2,
    // handleMessage, else sendToParent: bubbling up.
    EDM_SELF_THEN_PARENTS = 3,
    // sendToParent, else handleMessage: ancestors first.
    EDM_PARENTS_THEN_SELF = 4,
};

// The bits of a receiver's event mask. Every change counts as a change of
// routing (IEventHandler::routingChanged), so that a derived class may write
// it directly and the walks still see it.
class CEventMaskBits {
public:
    CEventMaskBits(u32 value) : bits(value) {}
    operator u32() const { return bits; }
    CEventMaskBits& operator=(u32 value)
    {
        change(value);
        return *this;
    }
    CEventMaskBits& operator|=(u32 value)
    {
        change(bits | value);
        return *this;
    }
    CEventMaskBits& operator&=(u32 value)
    {
        change(bits & value);
        return *this;
    }

private:
    void change(u32 value);

    u32 bits;
};

class IEventHandler : public virtual IReferenceCounted {
public:
    IEventHandler() : mask(EEC_NONE) {}
    ~IEventHandler() override = default;
    // Watchers attach to one object; a copy would silently lose or share them.
    IEventHandler(const IEventHandler&) = delete;
    IEventHandler& operator=(const IEventHandler&) = delete;

    // True when consumed. Classes with a message map override this with
    // handleWithMap(getMessageMap(), msg).
    virtual bool handleMessage(CEvent* msg);
    virtual bool sendToParent(s32 mode, CEvent* msg);
    virtual bool sendToChildren(s32 mode, CEvent* msg);

    // Combines the three operations by EDispatchMode; any other mode and a null
    // message deliver nothing and answer false. Every delivery through a tree or
    // the queue goes through here. The receiver is held for the call.
    bool dispatch(s32 mode, CEvent* msg);

    // dispatch on target when it exists and its mask accepts the message's
    // category; else false. The step from a node to its parent or a child.
    static bool dispatchTo(IEventHandler* target, s32 mode, CEvent* msg);

    // The categories this receiver takes through a tree or the queue (0 at first).
    u32 getEventMask() const { return mask; }
    void setEventMask(u32 newMask) { mask = newMask; }
    bool acceptsCategory(u32 category) const { return (mask & category) != 0; }

    // Watchers, kept in insertion order and not owned: a watcher attaches
    // itself and must detach itself before it is destroyed. No mask is tested
    // for them. Adding this receiver to its own lists is refused (endless loop).
    void addPreHandler(IEventHandler* handler);
    void addPostHandler(IEventHandler* handler);
    // Remove the first occurrence, keeping the order of the rest; nothing when absent.
    void removePreHandler(IEventHandler* handler);
    void removePostHandler(IEventHandler* handler);
    const core::array<IEventHandler*>& getPreHandlers() const { return preHandlers; }
    const core::array<IEventHandler*>& getPostHandlers() const { return postHandlers; }

    // The root map, empty: the parent of every class's map.
    static const CMessageMap& getMessageMap();

    // Counts the changes that can alter where a message goes or what it does
    // there: masks, watcher lists, and (told by the node tree) children,
    // scene links and pending removals. Walks keep what they learnt about a
    // subtree only while it stands still. Main thread.
    static u64 getRoutingGeneration() { return routingGeneration; }
    static void routingChanged() { ++routingGeneration; }

protected:
    // The handling of a class with a message map:
    // 1. each pre-handler in order; the first that consumes the message ends it;
    // 2. the entry of map for the message's exact id (a derived message class
    //    does not reach its parent's entry);
    // 3. when the post-handler list was non-empty before step 2, each
    //    post-handler in order, until one consumes it.
    // The lists are walked over snapshots that hold a reference to each
    // handler; a handler removed during the walk is not called any more.
    bool handleWithMap(const CMessageMap& map, CEvent* msg);

    CEventMaskBits mask;

private:
    static u64 routingGeneration;

    static void removeFirst(core::array<IEventHandler*>& list, IEventHandler* handler);
    static bool offerToWatchers(const core::array<IEventHandler*>& list, CEvent* msg);

    core::array<IEventHandler*> preHandlers;
    core::array<IEventHandler*> postHandlers;
};

} // namespace corvado

#include "engine/core/IEventHandler.h"

#include "engine/core/CKeepAlive.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/CRefSnapshot.h"

namespace corvado {

namespace {

bool contains(const core::array<IEventHandler*>& list, const IEventHandler* handler)
{
    for (u32 i = 0; i < list.size(); ++i) {
        if (list[i] == handler)
            return true;
    }
    return false;
}

} // namespace

u64 IEventHandler::routingGeneration = 1;

void CEventMaskBits::change(u32 value)
{
    if (value != bits)
        IEventHandler::routingChanged();
    bits = value;
}

bool IEventHandler::handleMessage(CEvent* msg)
{
    return false;
}

bool IEventHandler::sendToParent(s32 mode, CEvent* msg)
{
    return false;
}

bool IEventHandler::sendToChildren(s32 mode, CEvent* msg)
{
    return false;
}

bool IEventHandler::dispatch(s32 mode, CEvent* msg)
{
    if (!msg)
        return false;
    // A handler may drop the last reference to this receiver (a node that
    // removes itself from its parent); the second half of a mode still runs on it.
    CKeepAlive self(this);
    switch (mode) {
    case EDM_SELF:
        return handleMessage(msg);
    case EDM_SELF_THEN_CHILDREN:
        return handleMessage(msg) || sendToChildren(mode, msg);
    case EDM_CHILDREN_THEN_SELF:
        return sendToChildren(mode, msg) || handleMessage(msg);
    case EDM_SELF_THEN_PARENTS:
        return handleMessage(msg) || sendToParent(mode, msg);
    case EDM_PARENTS_THEN_SELF:
        return sendToParent(mode, msg) || handleMessage(msg);
    default:
        return false;
    }
}

bool IEventHandler::dispatchTo(IEventHandler* target, s32 mode, CEvent* msg)
{
    if (!target || !msg || !target->acceptsCategory(msg->category))
        return false;
    return target->dispatch(mode, msg);
}

void IEventHandler::addPreHandler(IEventHandler* handler)
{
    if (handler && handler != this) {
        preHandlers.push_back(handler);
        routingChanged();
    }
}

void IEventHandler::addPostHandler(IEventHandler* handler)
{
    if (handler && handler != this) {
        postHandlers.push_back(handler);
        routingChanged();
    }
}

void IEventHandler::removePreHandler(IEventHandler* handler)
{
    removeFirst(preHandlers, handler);
}

void IEventHandler::removePostHandler(IEventHandler* handler)
{
    removeFirst(postHandlers, handler);
}

void IEventHandler::removeFirst(core::array<IEventHandler*>& list, IEventHandler* handler)
{
    for (u32 i = 0; i < list.size(); ++i) {
        if (list[i] == handler) {
            list.erase(i);
            routingChanged();
            return;
        }
    }
}

const CMessageMap& IEventHandler::getMessageMap()
{
    // Never freed: receivers may still handle messages while statics are
    // being destroyed at exit.
    static const CMessageMap& root = *new CMessageMap();
    return root;
}

bool IEventHandler::handleWithMap(const CMessageMap& map, CEvent* msg)
{
    if (!msg)
        return false;
    // The map's handler may release this receiver; the post-handler list is
    // read after it.
    CKeepAlive self(this);

    if (preHandlers.size() > 0 && offerToWatchers(preHandlers, msg))
        return true;

    // Sampled before the map: a post-handler attached by the map's own handler
    // does not see this message.
    const bool hadPostHandlers = postHandlers.size() > 0;

    if (CMessageMap::Thunk thunk = map.find(msg->getType())) {
        if (thunk(this, msg))
            return true;
    }

    return hadPostHandlers && offerToWatchers(postHandlers, msg);
}

bool IEventHandler::offerToWatchers(const core::array<IEventHandler*>& list, CEvent* msg)
{
    const CRefSnapshot<IEventHandler> held(list);
    for (u32 i = 0; i < held.size(); ++i) {
        IEventHandler* watcher = held[i];
        // Detached by an earlier watcher (or by itself) during this walk: it
        // asked not to be told any more.
        if (!watcher || !contains(list, watcher))
            continue;
        if (watcher->handleMessage(msg))
            return true;
    }
    return false;
}

} // namespace corvado

#pragma once
// One receiver class's routing table: message type id to a thunk that calls
// one of the class's handler methods. Built once per class, as a copy of the
// parent class's map plus the class's own entries, and kept until exit. Lookup
// is by exact id. Built and read on the main thread.
//
// Declaring a map (no macros; the whole pattern is these two members):
//
//   class CTimersManager : public IEventHandler {
//   public:
//       static const CMessageMap& getMessageMap();
//       bool handleMessage(CEvent* msg) override { return handleWithMap(getMessageMap(), msg); }
//       virtual bool onTimeElapsed(CEventTimeElapsed* msg);
//   };
//
//   const CMessageMap& CTimersManager::getMessageMap()
//   {
//       static const CMessageMap& map = CMessageMap::derive(IEventHandler::getMessageMap())
//           .on<&CTimersManager::onTimeElapsed>();         // id from CEventTimeElapsed::typeId
//       return map;
//   }
//
// A handler is `bool Class::method(MessageClass* msg)`; make it virtual so a
// derived class can change the behaviour for that id by overriding it. Ids
// without a message class take the id explicitly and a CEvent* handler:
// `.on<&BaseNode::onRebuild>(EET_REBUILD)`. A derived class without a map of
// its own inherits its parent's handleMessage and so its parent's map.
#include "engine/core/CEvent.h"

#include <type_traits>
#include <vector>

namespace corvado {

class IEventHandler;

namespace detail {

template <class Method>
struct SMessageHandlerTraits;

template <class Receiver_, class Message_>
struct SMessageHandlerTraits<bool (Receiver_::*)(Message_*)> {
    using Receiver = Receiver_;
    using Message = Message_;
};

template <class Receiver_, class Message_>
struct SMessageHandlerTraits<bool (Receiver_::*)(Message_*) noexcept> {
    using Receiver = Receiver_;
    using Message = Message_;
};

} // namespace detail

class CMessageMap {
public:
    // Converts the receiver back to the class that entered the thunk and calls
    // its handler. Only that class's handleMessage (or a derived one) uses the map.
    using Thunk = bool (*)(IEventHandler* receiver, CEvent* msg);

    // An empty map.
    CMessageMap() = default;

    // A new map holding every entry of parent; it is never freed, so a class's
    // function-local static can refer to it until the very end of the process.
    static CMessageMap& derive(const CMessageMap& parent);

    // Enters thunk for id, replacing an entry copied from the parent.
    CMessageMap& set(s32 id, Thunk thunk);

    // Enters Method for the id of its message class.
    template <auto Method>
    CMessageMap& on()
    {
        using Message = typename detail::SMessageHandlerTraits<decltype(Method)>::Message;
        static_assert(Message::typeId != EET_EVENT, "a CEvent* handler needs its id: on<Method>(id)");
        return set(Message::typeId, &call<Method>);
    }

    // Enters Method for id. Its message class must be the class of id or one
    // of that class's bases (CEvent for ids without a class).
    template <auto Method>
    CMessageMap& on(s32 id)
    {
        return set(id, &call<Method>);
    }

    // Null when id has no entry.
    Thunk find(s32 id) const;
    u32 size() const { return static_cast<u32>(entries.size()); }

private:
    struct SEntry {
        s32 id;
        Thunk thunk;
    };

    template <auto Method>
    static bool call(IEventHandler* receiver, CEvent* msg)
    {
        using Traits = detail::SMessageHandlerTraits<decltype(Method)>;
        using Receiver = typename Traits::Receiver;
        using Message = typename Traits::Message;
        static_assert(std::is_base_of<IEventHandler, Receiver>::value, "handlers belong to a receiver class");
        static_assert(std::is_base_of<CEvent, Message>::value, "handlers take a message class");
        return (static_cast<Receiver*>(receiver)->*Method)(static_cast<Message*>(msg));
    }

    // Sorted by id.
    std::vector<SEntry> entries;
};

} // namespace corvado

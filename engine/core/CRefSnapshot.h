#pragma once
// A copy of a list of counted objects that holds one reference to each, for
// walking a list that the walk itself may change (a handler that removes itself
// or others, a child that detaches). Lives on the stack for the walk; main thread.
#include "engine/core/IReferenceCounted.h"

#include <memory>

namespace corvado {

template <class T>
class CRefSnapshot {
public:
    // Container: anything with size() and operator[] giving T* (core::array,
    // std::vector). Null items stay null.
    template <class Container>
    explicit CRefSnapshot(const Container& items) : count(static_cast<u32>(items.size())), data(inlineItems)
    {
        if (count > inlineCapacity) {
            heapItems.reset(new T*[count]);
            data = heapItems.get();
        }
        for (u32 i = 0; i < count; ++i) {
            T* item = items[i];
            // A count of 0 means the object is inside its destructor: taking a
            // reference now would delete it a second time, so it is left out.
            if (item && item->getReferenceCount() <= 0)
                item = nullptr;
            if (item)
                item->grab();
            data[i] = item;
        }
    }

    ~CRefSnapshot()
    {
        for (u32 i = 0; i < count; ++i) {
            if (data[i])
                data[i]->drop();
        }
    }

    CRefSnapshot(const CRefSnapshot&) = delete;
    CRefSnapshot& operator=(const CRefSnapshot&) = delete;

    u32 size() const { return count; }
    // Null for an item that was null or being destroyed when the copy was made.
    T* operator[](u32 index) const { return data[index]; }

private:
    static constexpr u32 inlineCapacity = 16;

    u32 count;
    T** data;
    T* inlineItems[inlineCapacity];
    std::unique_ptr<T*[]> heapItems;
};

} // namespace corvado

#pragma once
// The virtual base of every engine object: one intrusive count, shared by all of
// an object's interfaces. Atomic, since the sound thread shares sounds.
#include "engine/core/Types.h"

#include <atomic>

namespace corvado {

class IReferenceCounted {
public:
    IReferenceCounted() : count(1) {}
    IReferenceCounted(const IReferenceCounted&) : count(1) {}
    IReferenceCounted& operator=(const IReferenceCounted&) { return *this; }
    virtual ~IReferenceCounted() = default;

    void grab() const { count.fetch_add(1, std::memory_order_relaxed); }

    // True when this was the last reference and the object is gone.
    bool drop() const
    {
        if (count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
            return true;
        }
        return false;
    }

    s32 getReferenceCount() const { return count.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<s32> count;
};

} // namespace corvado

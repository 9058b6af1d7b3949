#pragma once
// The live particles of one particle system: a fixed number of slots, chosen
// when the array is made and never grown, of which the first size() are in
// use. Owned by the particle system node; its emitter writes into it through a
// lent pointer. Main thread only.
#include "engine/core/BaseNode.h"
#include "engine/platform/particles/Particle.h"

#include <cassert>
#include <vector>

namespace corvado {

class CParticleArray {
public:
    explicit CParticleArray(u32 slotCount = 0) : slots(slotCount), count(0), owner(nullptr) {}
    // The emitter keeps a pointer to the array: it never moves or copies.
    CParticleArray(const CParticleArray&) = delete;
    CParticleArray& operator=(const CParticleArray&) = delete;

    u32 size() const { return count; }
    u32 capacity() const { return static_cast<u32>(slots.size()); }
    u32 room() const { return capacity() - count; }
    bool empty() const { return count == 0; }

    Particle& operator[](u32 index)
    {
        assert(index < count);
        return slots[index];
    }
    const Particle& operator[](u32 index) const
    {
        assert(index < count);
        return slots[index];
    }

    // Takes up to wanted slots after the used ones, as many as there is room
    // for; answers how many were taken. The new slots hold stale data.
    u32 append(u32 wanted)
    {
        const u32 taken = wanted < room() ? wanted : room();
        count += taken;
        if (taken && owner)
            owner->markChanged();
        return taken;
    }

    // Moves the last particle over index and shortens the array by one: the
    // order of the particles changes. Nothing for an index not in use.
    void removeAt(u32 index)
    {
        if (index >= count)
            return;
        --count;
        if (index != count)
            slots[index] = slots[count];
    }

    void clear() { count = 0; }

    // The node that draws the particles, told of every new one (lent; null: none).
    void setOwner(const BaseNode* node) { owner = node; }

private:
    std::vector<Particle> slots;
    u32 count;
    const BaseNode* owner;
};

} // namespace corvado

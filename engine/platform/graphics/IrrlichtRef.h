#pragma once
// Moves a slot that holds one Irrlicht reference (Irrlicht's own count, not the
// engine's) to another object, or to null. Main thread only.

namespace corvado {

template <class T>
void replaceIrrlichtRef(T*& slot, T* next)
{
    // Grab first: next may be the object held.
    if (next)
        next->grab();
    if (slot)
        slot->drop();
    slot = next;
}

} // namespace corvado

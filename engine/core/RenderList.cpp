#include "engine/core/RenderList.h"

namespace corvado {

void RenderList::add(BaseNode* node, f32 depth, u32 batchKey)
{
    entries.push_back(RenderEntry{node, depth, batchKey});
    sorted = false;
}

void RenderList::sort()
{
    if (!sorted && entries.size() >= 2) {
        // The array keeps a sorted mark of its own; ours is the one that counts.
        entries.set_sorted(false);
        entries.sort();
    }
    sorted = true;
}

void RenderList::clear()
{
    entries.set_used(0);
    sorted = true;
}

} // namespace corvado

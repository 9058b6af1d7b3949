#include "engine/core/RenderList.h"

#include <algorithm>

namespace corvado {

void RenderList::add(BaseNode* node, f32 depth, u32 batchKey)
{
    entries.push_back(RenderEntry{node, depth, batchKey});
    sorted = false;
}

void RenderList::sort()
{
    if (!sorted && entries.size() >= 2) {
        // Stable: entries equal in depth and batch key keep their registration
        // order, so siblings drawn at one depth never swap places.
        std::stable_sort(entries.pointer(), entries.pointer() + entries.size());
        entries.set_sorted(false);
    }
    sorted = true;
}

void RenderList::clear()
{
    entries.set_used(0);
    sorted = true;
}

} // namespace corvado

#pragma once
// What is drawn in one frame: every visible drawing node registers an entry,
// the list may be sorted by depth and is then drawn in order and emptied. The
// scene manager owns one and refills it each frame; a node that draws its
// children clipped fills a local one. Nodes in it are lent for the frame.
// Main thread.
#include "engine/core/Types.h"

namespace corvado {

class BaseNode;

struct RenderEntry {
    BaseNode* node;
    // The z of the node's absolute translation: lower depths are drawn first.
    f32 depth;
    // Groups entries of equal depth for the quad batch: the texture drawn
    // with, or 0 for nodes that draw no texture.
    u32 batchKey;

    // Depth ascending, then batch key ascending.
    bool operator<(const RenderEntry& other) const
    {
        return depth < other.depth || (!(other.depth < depth) && batchKey < other.batchKey);
    }
};

class RenderList {
public:
    RenderList() : sorted(true) {}

    // Appends an entry and clears the sorted mark.
    void add(BaseNode* node, f32 depth, u32 batchKey = 0);

    u32 size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    const RenderEntry& operator[](u32 index) const { return entries[index]; }

    // Sorts by depth, then batch key, unless the list is marked sorted; marks
    // it sorted. Stable: entries equal in both keys keep the order they were added in.
    void sort();
    bool isSorted() const { return sorted; }

    // Empties the list but keeps its storage for the next frame.
    void clear();

private:
    core::array<RenderEntry> entries;
    bool sorted;
};

} // namespace corvado

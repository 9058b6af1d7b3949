#pragma once
// A list that a clock step walks while the step's own work may add and remove
// entries: every entry present when the step starts is stepped exactly once,
// entries added meanwhile wait for the next step, and a removal moves the
// last entry into the freed slot (the order is not kept). The walk holds a
// copy of the entry it steps, so an entry with counted members stays alive
// over its own step. Main thread only.
#include "engine/core/Types.h"

#include <algorithm>
#include <vector>

namespace quorvane {

template <class Entry>
class TStepList {
public:
    // Joins at the next step.
    void add(const Entry& entry) { entries.push_back(SSlot{entry, stamp}); }

    // Removes the first entry that matches; false when none does.
    template <class Match>
    bool removeFirst(Match match)
    {
        for (corvado::u32 i = 0; i < entries.size(); ++i) {
            if (match(entries[i].entry)) {
                removeAt(i);
                return true;
            }
        }
        return false;
    }

    // One step: step(entry) for each entry present at the start; an entry for
    // which it answers false is removed (when it is still listed).
    template <class Step, class Match>
    void step(Step stepEntry, Match sameEntry)
    {
        ++stamp;
        cursor = 0;
        // A removal before the cursor lowers it: the slot it fills is looked at again.
        while (cursor < entries.size()) {
            SSlot& slot = entries[cursor];
            if (slot.stamp == stamp) {
                ++cursor;
                continue;
            }
            slot.stamp = stamp;
            const Entry held = slot.entry;
            if (!stepEntry(held))
                removeFirst([&](const Entry& entry) { return sameEntry(entry, held); });
        }
        cursor = 0;
    }

    void clear() { entries.clear(); }
    corvado::u32 size() const { return static_cast<corvado::u32>(entries.size()); }
    bool empty() const { return entries.empty(); }
    // index < size().
    const Entry& operator[](corvado::u32 index) const { return entries[index].entry; }

private:
    struct SSlot {
        Entry entry;
        // The step that last stepped the entry, or during which it was added.
        corvado::u32 stamp;
    };

    void removeAt(corvado::u32 index)
    {
        if (index + 1 < entries.size())
            entries[index] = entries.back();
        entries.pop_back();
        cursor = std::min(cursor, index);
    }

    std::vector<SSlot> entries;
    corvado::u32 stamp = 0;
    corvado::u32 cursor = 0;
};

} // namespace quorvane

#pragma once
// The active player's progress toward the twelve achievements: one counter
// and one fixed threshold each; an achievement is earned once its counter has
// reached its threshold. Stored in the player's profile value
// "AchievementsProgress" as the twelve counters joined by ';'. Counted; the
// application owns one. Main thread only.
#include "engine/core/IReferenceCounted.h"
#include "engine/core/Types.h"

#include <irrlicht/irrString.h>

namespace quorvane {

class GAchievements : public virtual corvado::IReferenceCounted {
public:
    static constexpr corvado::s32 count = 12;
    static constexpr const char* profileKey = "AchievementsProgress";

    // As after reset.
    GAchievements();

    // Counter 0 at 1 (the hotel list's first upgrade is owned from the start),
    // the others at 0; the thresholds of the table.
    void reset();
    // 0 for an index outside 0 to 11.
    corvado::s32 getThreshold(corvado::s32 index) const;
    corvado::s32 getCounter(corvado::s32 index) const;
    bool isEarned(corvado::s32 index) const;
    // Counters 7 to 9 (the highest money seen) are set to value, the others
    // grow by it. True exactly when this call took the counter from below its
    // threshold to at or above it. An index outside 0 to 11 changes nothing
    // and answers false.
    bool addProgress(corvado::s32 index, corvado::s32 value);
    // reset, then the first twelve numbers of the text into the counters in
    // order; counters without a number keep their reset values.
    void load(const corvado::core::stringc& text);
    // The counters joined by ';'.
    corvado::core::stringc toText() const;
    // toText into the active player's profile, which is then saved; nothing
    // without an active player. False when nothing was saved.
    bool save() const;

    // Dictionary references and the icon path of achievement index (shown as
    // index + 1).
    static corvado::core::stringw getName(corvado::s32 index);
    static corvado::core::stringw getDescriptionBefore(corvado::s32 index);
    static corvado::core::stringw getDescriptionAfter(corvado::s32 index);
    static corvado::core::stringc getIconPath(corvado::s32 index);

private:
    static bool isValid(corvado::s32 index) { return index >= 0 && index < count; }

    corvado::s32 counters[count];
    corvado::s32 thresholds[count];
};

} // namespace quorvane

/*
 * Keeps the achievement counters and turns them into text for the profile and back. Progress is
 * judged by comparing a counter with its threshold at the moment of asking; no earned flag is
 * stored, so loading the counters restores what was earned. Changing a counter does not write the
 * profile: that takes a separate call to save.
 */
#include "game/model/GAchievements.h"

#include "engine/core/TextUtils.h"
#include "engine/platform/profiles/CProfileManager.h"

#include <string>

namespace quorvane {

using namespace corvado;

namespace {

// Indexed like the counters, so the order ties each threshold to its saved number and its numbered
// texts and icon.
const s32 thresholdTable[GAchievements::count] = {6, 3, 3, 3, 50, 150, 250, 2500000, 7500000, 10000000, 35, 30};

// The money achievements hold the highest value seen rather than a sum.
bool isSetCounter(s32 index)
{
    return index >= 7 && index <= 9;
}

// Index 0 with "Name" gives "%Achievements_1Name%".
core::stringw textKey(s32 index, const char* suffix)
{
    const std::string key = "%Achievements_" + std::to_string(index + 1) + suffix + "%";
    return core::stringw(key.c_str());
}

} // namespace

GAchievements::GAchievements()
{
    reset();
}

void GAchievements::reset()
{
    for (s32 i = 0; i < count; ++i) {
        counters[i] = 0;
        thresholds[i] = thresholdTable[i];
    }
    counters[0] = 1;
}

s32 GAchievements::getThreshold(s32 index) const
{
    return isValid(index) ? thresholds[index] : 0;
}

s32 GAchievements::getCounter(s32 index) const
{
    return isValid(index) ? counters[index] : 0;
}

bool GAchievements::isEarned(s32 index) const
{
    return isValid(index) && counters[index] >= thresholds[index];
}

// Compares before and after, so the crossing is reported once. For index 0, with threshold 6 and
// counter 5, adding 1 answers true; adding 1 more answers false.
bool GAchievements::addProgress(s32 index, s32 value)
{
    if (!isValid(index))
        return false;
    const bool before = counters[index] >= thresholds[index];
    if (isSetCounter(index))
        counters[index] = value;
    else
        counters[index] = static_cast<s32>(static_cast<s64>(counters[index]) + value);
    return !before && counters[index] >= thresholds[index];
}

// The reset comes first so that a short text leaves no counter of an earlier player: "3;2" gives
// 3, 2 and then zeros.
void GAchievements::load(const core::stringc& text)
{
    reset();
    const core::array<s32> numbers = parseIntList(text);
    for (u32 i = 0; i < numbers.size() && i < static_cast<u32>(count); ++i)
        counters[i] = numbers[i];
}

core::stringc GAchievements::toText() const
{
    std::string text;
    for (s32 i = 0; i < count; ++i)
        text += (i ? ";" : "") + std::to_string(counters[i]);
    return core::stringc(text.c_str());
}

bool GAchievements::save() const
{
    CProfileProperties* player = CProfileManager::Instance().activeProfile;
    if (!player)
        return false;
    player->setString(profileKey, toText());
    return player->onChanged();
}

core::stringw GAchievements::getName(s32 index)
{
    return textKey(index, "Name");
}

core::stringw GAchievements::getDescriptionBefore(s32 index)
{
    return textKey(index, "DescBefore");
}

core::stringw GAchievements::getDescriptionAfter(s32 index)
{
    return textKey(index, "DescAfter");
}

core::stringc GAchievements::getIconPath(s32 index)
{
    const std::string path = "scenes/images/Achievements/Icon" + std::to_string(index + 1) + ".png";
    return core::stringc(path.c_str());
}

} // namespace quorvane
